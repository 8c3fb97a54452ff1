#include "AI/AIWorld.h"

namespace {

IPAIWorld* installedWorld = nullptr;

}  // namespace

IPAIWorld* GetAIWorld() { return installedWorld; }

void SetAIWorld(IPAIWorld* world) { installedWorld = world; }
