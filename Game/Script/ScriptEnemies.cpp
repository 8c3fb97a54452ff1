#include "Game/Script/ScriptEnemies.h"

namespace {

// The AI task builds no enemies yet: it knows no kinds and keeps none.
class GameEnemies : public IPScriptEnemies {
 public:
  bool FindGiveUpDistance(const std::string&, float&) const override { return false; }
  void AddEnemy(const std::string&, float, float) override {}
  int GetCount() const override { return 0; }
  void DumpAll() const override {}
};

GameEnemies gameEnemies;
IPScriptEnemies* currentEnemies = nullptr;

}  // namespace

IPScriptEnemies& GetScriptEnemies() { return currentEnemies != nullptr ? *currentEnemies : gameEnemies; }

void SetScriptEnemies(IPScriptEnemies* enemies) { currentEnemies = enemies; }
