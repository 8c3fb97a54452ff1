#pragma once
// The weapons system: shot prototypes, pools and the live shots.
#include <string>

#include "Core/Task.h"
#include "Platform/Maths.h"

class CPGameObject;

class CPWeaponsSystem : public IPTask {
 public:
  CPWeaponsSystem();
  ~CPWeaponsSystem() override;

  static CPWeaponsSystem* GetInstance() { return instance; }

  // Launches one shot of a "weapons.dat" name from its pool. Damage -1 means
  // the shot's own; the launcher speed is the firing car's speed, or null.
  void FireByName(const std::string& name, const Vec3& position, const Vec3& direction, float damage,
                  const CPRef<CPGameObject>& owner, float* launcherSpeed);

  void Update() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPWeaponsSystem"; }

 private:
  static CPWeaponsSystem* instance;
};
