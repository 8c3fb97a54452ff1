#pragma once
// The physics task: the simulator of the current level.
#include "Core/Task.h"

class CPPhysics : public IPTask {
 public:
  CPPhysics();
  ~CPPhysics() override;

  static CPPhysics* GetInstance() { return instance; }

  void Update() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPPhysics"; }

 private:
  static CPPhysics* instance;
};
