#pragma once
// The AI task: enemy kinds and the live enemies.
#include "Core/Task.h"

class AI_Task : public IPTask {
 public:
  AI_Task();
  ~AI_Task() override;

  static AI_Task* GetInstance() { return instance; }

  void Update() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "AI_Task"; }

 private:
  static AI_Task* instance;
};
