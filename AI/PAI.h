#pragma once
// The AI task: the keeper of the enemy kinds and the per-frame step of the
// enemies.
//
// At the first level load it reads the kinds from "Data\ai.dat" and each
// kind's attack file from "Data\Ai"; the kinds stay for the rest of the run.
// A kind's model and its prototype enemy are made only when a level needs
// them: when the mission read for the level names the kind, or when an enemy
// of it is first asked for. Each level load lets go of the last level's
// prototypes (an enemy kind's animation frames are megabytes on the device,
// and a level sends only a few kinds). It makes new enemies as copies of the
// prototypes, counts the live enemies of each kind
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
#include <vector>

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

  // Reads the kinds and their attack files on the first call only, also
  // when the kinds cannot be read; every call lets go of the prototypes.
  void LoadLevelData();
  // Makes the prototypes of the named kinds that have none yet (a level's
  // kinds, before its first enemy); names that are no kind are passed over.
  void PrepareKinds(const std::vector<std::string>& kindNames);

  // An enemy of the kind standing at (x, y), its prototype made first when
  // it has none. A kind that was not read is refused (logged) and nothing
  // is made; so is any kind while MAX_ENEMIES are in the game (logged once
  // a frame). The second of a kind starts the
  // kind's group sound, looping. Returns the enemy, or null.
  CPRef<AI_Entity> AddEnemy(const std::string& kindName, float x, float y);
  // Far above the seven a mission has at once, and still a frame the game
  // can be played at: the frame's cost grows faster than their number (a
  // few thousand took a second a frame).
  static constexpr size_t MAX_ENEMIES = 64;
  // One enemy of the kind fewer; at 1 or less its group sound stops.
  void ReleaseKindCount(const std::string& kindName);
  // Forgets every count and stops every group sound (the level stopped).
  void ResetKindCounts();

  // Moves the target vehicle onto the player: position, radius (the largest
  // half size of the car's collision box), forward along the heading (z
  // cleared, normalised, turned round for a negative speed; the argument is
  // changed so), speed and maximum speed. Side and up keep what they had.
  void SetTarget(const CPRef<CPGameObject>& player, Vec3& heading, float speed);

  bool HasEnemyKind(const std::string& kindName) const override { return kinds.count(kindName) != 0; }

  CPEnemyList* GetEnemyList() const { return enemyList.get(); }
  const CPRef<SimpleVehicle>& GetTarget() const { return target; }
  // The kind's record; null for a kind that was not read.
  const AIKind* FindKind(const std::string& kindName) const;
  // The kind's prototype, made now when it has none; null for a kind that
  // was not read.
  CPRef<AI_Entity> GetPrototype(const std::string& kindName);
  // The prototype only if it is made already.
  CPRef<AI_Entity> FindPrototype(const std::string& kindName) const;
  // The number of the kind's enemies counted as alive.
  int32_t GetKindCount(const std::string& kindName) const;
  size_t GetKindTotal() const { return kinds.size(); }
  size_t GetPrototypeTotal() const { return prototypes.size(); }
  bool IsLoaded() const { return loaded; }

 private:
  void ReadKinds();
  // Null for a kind that was not read.
  CPRef<AI_Entity> BuildPrototype(const std::string& kindName);

  static AI_Task* instance;

  std::unique_ptr<CPEnemyList> enemyList;
  CPRef<SimpleVehicle> target;
  std::unordered_map<std::string, AIKind> kinds{100};
  std::unordered_map<std::string, CPRef<AI_Entity>> prototypes{100};
  std::unordered_map<std::string, std::string> kindSounds{100};
  std::unordered_map<std::string, int32_t> kindCounts{100};
  int32_t enemiesMade = 0;  // numbers the enemies of the run for the log
  int64_t lastRefusalFrame = -1;  // the frame of the last refusal said in the log
  bool loaded = false;
};
