#pragma once
// What the money and car functions need of the running game beyond the game
// database: where the player's car stands, and firing a shot by name. The
// game's own answers come from the level and the weapons system; a test puts
// a world of its own in their place.
#include <string>

#include "Platform/Maths.h"

class IPScriptWorld {
 public:
  virtual ~IPScriptWorld() = default;
  // The position of the player's car; false while no level with a player runs.
  virtual bool GetPlayerPosition(Vec3& position) = 0;
  // Launches a "weapons.dat" shot with its own damage and no owner.
  virtual void FireShot(const std::string& name, const Vec3& position, const Vec3& direction) = 0;
};

// The world the functions use now. SetScriptWorld replaces it; null restores
// the game's own.
IPScriptWorld& GetScriptWorld();
void SetScriptWorld(IPScriptWorld* world);
