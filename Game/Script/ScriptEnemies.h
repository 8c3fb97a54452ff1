#pragma once
// What the mission functions need of the AI: the enemy kinds it can build
// (with the distance at which each gives up the chase, which sets how far
// from the car new ones appear), readying a mission's kinds, making an
// enemy, and the live enemies.
// The game's answers come from the AI task; a test puts enemies of its own
// in their place.
#include <string>
#include <vector>

class IPScriptEnemies {
 public:
  virtual ~IPScriptEnemies() = default;
  // The kind's give-up distance; false for a kind the AI cannot build.
  virtual bool FindGiveUpDistance(const std::string& kind, float& distance) const = 0;
  // The named kinds are made ready before the first enemy of a mission, so
  // that its enemies come in without loading; unknown names are passed over.
  virtual void PrepareKinds(const std::vector<std::string>& kinds) = 0;
  // An enemy of the kind enters the game at (x, y); an unknown kind makes none.
  virtual void AddEnemy(const std::string& kind, float x, float y) = 0;
  // The enemies in the game, dying ones included until they leave.
  virtual int GetCount() const = 0;
  // Every enemy's description to the log.
  virtual void DumpAll() const = 0;
};

// The enemies the functions use now. SetScriptEnemies replaces them; null
// restores the game's own.
IPScriptEnemies& GetScriptEnemies();
void SetScriptEnemies(IPScriptEnemies* enemies);
