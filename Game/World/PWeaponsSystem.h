#pragma once
// The weapons system: shot prototypes, pools and the live shots.
#include "Core/Task.h"

class CPWeaponsSystem : public IPTask {
 public:
  CPWeaponsSystem();
  ~CPWeaponsSystem() override;

  static CPWeaponsSystem* GetInstance() { return instance; }

  void Update() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPWeaponsSystem"; }

 private:
  static CPWeaponsSystem* instance;
};
