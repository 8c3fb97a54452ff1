#pragma once
// Particle types and their live particles, updated and queued for drawing each frame.
#include "Core/Task.h"

class CPParticlesManager : public IPTask {
 public:
  CPParticlesManager();
  ~CPParticlesManager() override;

  static CPParticlesManager* GetInstance() { return instance; }

  void Update() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPParticlesManager"; }

 private:
  static CPParticlesManager* instance;
};
