#include "AI/PAI.h"

AI_Task* AI_Task::instance = nullptr;

AI_Task::AI_Task() { instance = this; }

AI_Task::~AI_Task() {
  if (instance == this) {
    instance = nullptr;
  }
}

void AI_Task::Update() {}
