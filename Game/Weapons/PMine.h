#pragma once
// A mine: dropped by the player's car, it falls and rolls as a physics body
// and goes off as soon as an enemy comes within its trigger radius. In timer
// mode it also goes off when its lifetime runs out; otherwise it simply
// vanishes then. The explosion is another shot, fired by name.
//
// The mine's weapons.dat name is also its line in m_info.dat, whose field 8
// is the trigger radius, and its model is "<name>.rdf".
//
// weapons.dat parameters: explosion name; lifetime (seconds); "timer" or
// anything else; sound (never played).
#include <string>
#include <vector>

#include "Game/Data/GameDataTypes.h"
#include "Game/Weapons/PShot.h"

class CPMine : public CPShot {
 public:
  explicit CPMine(const std::string& name) : CPShot(name) { isStatic = false; }

  CPRef<CPShot> Clone() override;
  // Lifetime first (timer mode explodes along +z), then the shadow, then
  // the trigger: any object in the radius driven by an enemy sets it off
  // upward. False once the mine has gone.
  bool Update() override;
  size_t GetParamCount() const override { return 4; }
  // Refuses a name that the mine table does not hold.
  bool SetParams(const std::vector<std::string>& params) override;
  // Placed upright at the position and pushed by 3 x direction; no sound.
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  float GetTriggerRadius() const { return mineInfo.param7; }

  MineRecord mineInfo;
  std::string explosionName;
  float lifetime = 0.0f;
  float timer = 0.0f;
  bool timerMode = false;

 private:
  // Fires the explosion upward along the direction and leaves the physics.
  void GoOff(const Vec3& upward, bool explode);
};
