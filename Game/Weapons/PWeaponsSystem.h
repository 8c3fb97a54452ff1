#pragma once
// The weapons system: the task that owns every shot of the game.
//
// At start it reads "Data\weapons.dat"; the prototype shots, one per line,
// are built when shots are first wanted (a level starts, a shot is fired or
// filed, a pool is asked for), so that the menu comes up without loading
// every shot's model and textures. Each name has a pool: the prototype first, never launched, then the
// finished copies waiting to be launched again. FireByName launches a shot
// of a name (the copy that finished last, or a new clone when there is none)
// and adds it to the live shots; each frame the live shots are updated, the
// running ones queued for drawing and the finished ones filed back into
// their pools. So a steady fire reuses the same objects.
//
// The live shots and the pools are bounded, since scripts fire shots too and
// may do so without end: past MAX_LIVE_SHOTS in the air a fire launches
// nothing (logged once a frame), and past MAX_IDLE_SHOTS waiting in all the
// pools together a finished shot is let go instead of pooled. Both lie far
// above what the game's own busiest scenes reach.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Game/Weapons/PShot.h"

class CPWeaponsSystem : public IPTask {
 public:
  CPWeaponsSystem();
  ~CPWeaponsSystem() override;

  static CPWeaponsSystem* GetInstance() { return instance; }

  // Reads "Data\weapons.dat"; false when it cannot be read. Its lines are
  // turned into prototypes by LoadPendingDefinitions.
  bool Start() override;
  void Update() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPWeaponsSystem"; }

  // Files one prototype per definition of the file's text; lines whose type
  // names no shot class or whose parameters the class refuses are logged and
  // left out. Answers the number of prototypes filed.
  int LoadDefinitions(const uint8_t* data, size_t size);
  // Builds the prototypes of the file read at start, once; a level calls it
  // while it loads, and every use of the pools calls it first.
  void LoadPendingDefinitions();
  // A new shot of the type word's class configured from the parameter text;
  // null (logged) for an unknown type word or refused parameters.
  CPRef<CPShot> CreateShot(const std::string& name, const std::string& type, const std::string& params);
  // Appends a prototype to the pool of its name: the first becomes the one
  // that is cloned, a later one waits like an idle copy.
  void FilePrototype(const CPRef<CPShot>& prototype);

  // Launches a shot of the name from the position along the direction.
  // damage -1 lets the shot use its own; owner is the object that fires (or
  // null) and launcherSpeed the firing car's speed (or null). A name that no
  // line defined fires nothing, and nothing is kept of it. A shot whose
  // launch fires others (an explosion throwing its pieces) may name itself,
  // directly or round a loop: launches nested deeper than MAX_LAUNCH_DEPTH,
  // or more than MAX_NESTED_LAUNCHES under one outermost launch, fire
  // nothing. Nor does any fire while MAX_LIVE_SHOTS are in the air, the
  // launches under way counted (logged once a frame).
  void FireByName(const std::string& name, const Vec3& position, const Vec3& direction, float damage,
                  const CPRef<CPGameObject>& owner, const float* launcherSpeed);
  // Drops every live shot without pooling it (a level ends), each told so
  // with OnDropped; pools stay.
  void ClearShots();

  const std::vector<CPRef<CPShot>>& GetLiveShots() const { return liveShots; }

  static constexpr int MAX_LAUNCH_DEPTH = 8;
  static constexpr int MAX_NESTED_LAUNCHES = 256;
  static constexpr size_t MAX_LIVE_SHOTS = 1024;
  static constexpr size_t MAX_IDLE_SHOTS = 1024;
  // The pool of a name (prototype first); empty for a name never met.
  const std::vector<CPRef<CPShot>>& GetPool(const std::string& name);
  size_t GetPoolCount() const { return pools.size(); }
  // The finished copies waiting in all the pools (prototypes not counted).
  size_t GetIdleCount() const { return idleShots; }

 private:
  static CPWeaponsSystem* instance;

  // Oldest first. A vector walked by index: shots fired during the walk are
  // appended and reached in the same walk.
  std::vector<CPRef<CPShot>> liveShots;
  std::unordered_map<std::string, std::vector<CPRef<CPShot>>> pools{100};
  // The text of "Data\weapons.dat" between Start and the prototypes' making.
  std::vector<uint8_t> pendingDefinitions;
  bool definitionsPending = false;
  // Set by ClearShots, so that a walk in progress stops.
  bool clearedDuringWalk = false;
  bool walking = false;
  // Launches in progress (a launch firing others), and the launches nested
  // under the outermost one so far.
  int launchDepth = 0;
  int nestedLaunches = 0;
  size_t idleShots = 0;
  // The frame of the last refusal said in the log (-1: none yet).
  int64_t lastRefusalFrame = -1;
};
