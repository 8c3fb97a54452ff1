/*
 * Gives the mission functions their enemies: GameEnemies passes each request on to the AI task
 * while one exists, and a pointer set from outside can stand in its place. GetScriptEnemies
 * returns that pointer's object while it is set and the game's own otherwise;
 * SetScriptEnemies(nullptr) brings the game's back. Without an AI task, kind lookups fail, the
 * count is 0 and the other calls do nothing.
 */
#include "Game/Script/ScriptEnemies.h"

#include "AI/PAI.h"
#include "AI/PEnemyList.h"

namespace {

// The AI task's kinds and enemy list; nothing while there is no AI task.
class GameEnemies : public IPScriptEnemies {
 public:
  bool FindGiveUpDistance(const std::string& kind, float& distance) const override {
    // The kind's record holds what its enemies take: asking makes no model.
    const AI_Task* ai = AI_Task::GetInstance();
    const AIKind* record = ai != nullptr ? ai->FindKind(kind) : nullptr;
    if (record == nullptr) {
      return false;
    }
    distance = record->giveUpDistance;
    return true;
  }
  void PrepareKinds(const std::vector<std::string>& kinds) override {
    if (AI_Task* ai = AI_Task::GetInstance()) {
      ai->PrepareKinds(kinds);
    }
  }
  void AddEnemy(const std::string& kind, float x, float y) override {
    if (AI_Task* ai = AI_Task::GetInstance()) {
      ai->AddEnemy(kind, x, y);
    }
  }
  int GetCount() const override {
    const AI_Task* ai = AI_Task::GetInstance();
    const CPEnemyList* list = ai != nullptr ? ai->GetEnemyList() : nullptr;
    // The AI task may exist before its enemy list does; both missing give 0.
    return list != nullptr ? static_cast<int>(list->GetSize()) : 0;
  }
  void DumpAll() const override {
    const AI_Task* ai = AI_Task::GetInstance();
    if (const CPEnemyList* list = ai != nullptr ? ai->GetEnemyList() : nullptr) {
      list->DumpAll();
    }
  }
};

GameEnemies gameEnemies;
// Not owned here: whoever sets it must keep the object alive until it is replaced or reset to
// null.
IPScriptEnemies* currentEnemies = nullptr;

}  // namespace

IPScriptEnemies& GetScriptEnemies() { return currentEnemies != nullptr ? *currentEnemies : gameEnemies; }

void SetScriptEnemies(IPScriptEnemies* enemies) { currentEnemies = enemies; }
