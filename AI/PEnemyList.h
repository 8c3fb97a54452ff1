#pragma once
// The enemies in the game, in the order they came: stepped once a frame,
// dropped when their behaviour asks for it, and all removed when a level
// stops. Its size is the enemy count the scripts read, dying enemies
// included until they leave.
#include <cstddef>
#include <vector>

#include "AI/AI_Entity.h"

class AI_Task;

class CPEnemyList {
 public:
  // The owner's kind counts and group sounds are reset with RemoveAll.
  explicit CPEnemyList(AI_Task* owner = nullptr);
  virtual ~CPEnemyList();
  CPEnemyList(const CPEnemyList&) = delete;
  CPEnemyList& operator=(const CPEnemyList&) = delete;

  static CPEnemyList* GetInstance() { return instance; }

  void Add(const CPRef<AI_Entity>& enemy);
  // Steps every enemy with the frame time; one whose remove flag is set
  // leaves the list and the level instead, and those after it are still
  // stepped in the same frame.
  void Update();
  // The super weapon: every enemy takes the amount from a random direction,
  // past its model (no weapon factor, no "damage" to its script).
  void DamageAll(float amount);
  // Takes every enemy out of the physics, the level and the drawing, empties
  // the list, and resets the kind counts and their group sounds.
  void RemoveAll();
  // Every enemy's debug description to the log.
  void DumpAll() const;

  size_t GetSize() const { return enemies.size(); }
  const std::vector<CPRef<AI_Entity>>& GetEnemies() const { return enemies; }

 private:
  static CPEnemyList* instance;

  AI_Task* owner = nullptr;
  std::vector<CPRef<AI_Entity>> enemies;
};
