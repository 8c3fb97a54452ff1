#pragma once
// The music task: streams the current music file and loops it.
#include "Core/Task.h"

class CPMusic : public IPTask {
 public:
  CPMusic();
  ~CPMusic() override;

  static CPMusic* GetInstance() { return instance; }

  void Update() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPMusic"; }

 private:
  static CPMusic* instance;
};
