#pragma once
// What the unattended driver needs to see of a running mission: the player's
// car, the checkpoint to reach next and the nearest enemy, with where a point
// of the world shows on the screen (to aim the mouse at it).
//
// The world is z-up and left-handed: seen from above with y ahead, x lies to
// the left.
#include <memory>

#include "Platform/Maths.h"

class IAutoplayWorld {
 public:
  virtual ~IAutoplayWorld() = default;

  // True while a mission runs with the player's car in it.
  virtual bool IsMissionRunning() = 0;
  // The player's car: where it stands and the way it faces (a direction in
  // the x-y plane, any length). False when there is no car.
  virtual bool GetPlayer(Vec3& position, Vec3& forward) = 0;
  // The checkpoint the mission wants next; false when none is left.
  virtual bool GetNextCheckpoint(Vec3& position) = 0;
  // The nearest living enemy; false when none is about.
  virtual bool GetNearestEnemy(Vec3& position) = 0;
  // Where a point of the world shows on the screen, in pixels from the top
  // left; false when it is not on the screen.
  virtual bool ProjectToScreen(const Vec3& point, float& x, float& y) = 0;
  // The seconds left on the mission's clock; false when there is no clock.
  virtual bool GetTimeLeft(float&) { return false; }
  // The car's armour as a share of its most (0 to 1); false without a car.
  virtual bool GetArmour(float&) { return false; }
  // How many living enemies stand within the radius of a point, across the
  // ground.
  virtual int CountEnemiesWithin(const Vec3&, float) { return 0; }
  // How upright the car stands: the height of its roof's direction, 1 on its
  // wheels, 0 on its side, -1 on its roof; false without a car. The log
  // tells a car on its side or roof from one pinned or stuck on a prop.
  virtual bool GetUpright(float&) { return false; }
};

// A world with no mission in it ever: what the driver sees while the game
// has no levels.
class CPNullAutoplayWorld : public IAutoplayWorld {
 public:
  bool IsMissionRunning() override { return false; }
  bool GetPlayer(Vec3&, Vec3&) override { return false; }
  bool GetNextCheckpoint(Vec3&) override { return false; }
  bool GetNearestEnemy(Vec3&) override { return false; }
  bool ProjectToScreen(const Vec3&, float&, float&) override { return false; }
};

// The game's own world as the driver sees it.
std::unique_ptr<IAutoplayWorld> CreateAutoplayWorld();
