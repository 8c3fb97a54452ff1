#pragma once
// The AI task: the keeper of the enemy kinds and the per-frame step of the
// enemies.
//
// At the first level load it reads the kinds from "Data\ai.dat" and each
// kind's attack file from "Data\Ai", loads each kind's model and builds one
// prototype enemy per kind; they stay for the rest of the run. It makes new
// enemies as copies of the prototypes, counts the live enemies of each kind
// and loops a kind's group sound while two or more of them are about. Each
// frame it steps the enemy list, and it keeps the vehicle that stands for
// the player's car in the enemies' steering.
//
// Made at start-up, added to the kernel (priority 100) by the level start
// and stopped with the level. While it lives it tells the game database
// which enemy kinds exist.
#include <memory>
#include <string>
#include <unordered_map>

#include "AI/AIKind.h"
#include "AI/AI_Entity.h"
#include "AI/SimpleVehicle.h"
#include "Core/Task.h"
#include "Game/Data/MissionLinks.h"

class CPEnemyList;

class AI_Task : public IPTask, public IPEnemyKindTable {
 public:
  AI_Task();
  ~AI_Task() override;

  static AI_Task* GetInstance() { return instance; }

  // Steps the enemy list, unless the global timer is stopped.
  void Update() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "AI_Task"; }

  // Loads the kinds, their attack files, models and prototypes; does its
  // work on the first call only, also when the kinds cannot be read.
  void LoadLevelData();

  // An enemy of the kind standing at (x, y). A kind without a prototype is
  // refused (logged) and nothing is made. The second of a kind starts the
  // kind's group sound, looping. Returns the enemy, or null.
  CPRef<AI_Entity> AddEnemy(const std::string& kindName, float x, float y);
  // One enemy of the kind fewer; at 1 or less its group sound stops.
  void ReleaseKindCount(const std::string& kindName);
  // Forgets every count and stops every group sound (the level stopped).
  void ResetKindCounts();

  // Moves the target vehicle onto the player: position, radius (the largest
  // half size of the car's collision box), forward along the heading (z
  // cleared, normalised, turned round for a negative speed; the argument is
  // changed so), speed and maximum speed. Side and up keep what they had.
  void SetTarget(const CPRef<CPGameObject>& player, Vec3& heading, float speed);

  bool HasEnemyKind(const std::string& kindName) const override { return prototypes.count(kindName) != 0; }

  CPEnemyList* GetEnemyList() const { return enemyList.get(); }
  const CPRef<SimpleVehicle>& GetTarget() const { return target; }
  // The kind's record and prototype; null for a kind that was not loaded.
  const AIKind* FindKind(const std::string& kindName) const;
  CPRef<AI_Entity> GetPrototype(const std::string& kindName) const;
  // The number of the kind's enemies counted as alive.
  int32_t GetKindCount(const std::string& kindName) const;
  size_t GetKindTotal() const { return prototypes.size(); }
  bool IsLoaded() const { return loaded; }

 private:
  void ReadKinds();
  void BuildPrototypes();

  static AI_Task* instance;

  std::unique_ptr<CPEnemyList> enemyList;
  CPRef<SimpleVehicle> target;
  std::unordered_map<std::string, AIKind> kinds{100};
  std::unordered_map<std::string, CPRef<AI_Entity>> prototypes{100};
  std::unordered_map<std::string, std::string> kindSounds{100};
  std::unordered_map<std::string, int32_t> kindCounts{100};
  int32_t enemiesMade = 0;  // numbers the enemies of the run for the log
  bool loaded = false;
};
