#pragma once
// Per-frame tasks and the small task that calls one member function a frame.
#include <functional>

#include "Core/MMObject.h"

// Kinds a task reports; the kernel itself does not use them.
enum TaskKind : int {
  TASK_KIND_LEVEL = 1,
  TASK_KIND_INTERFACE = 2,
  TASK_KIND_SYSTEM = 3,
};

constexpr int DEFAULT_TASK_PRIORITY = 5000;

class IPTask : public IPMMObject {
 public:
  // False if the task is already started; overrides do their own set-up first.
  virtual bool Start();
  virtual void OnSuspend() {}
  virtual void Update() = 0;
  virtual void OnResume() {}
  // Both the request to remove a task and the kernel's last word to it.
  virtual void Stop();
  virtual int GetKind() const = 0;
  virtual CPRef<IPTask> Clone() const { return CPRef<IPTask>(); }

  bool IsStarted() const { return started; }
  bool CanKill() const { return canKill; }
  void SetCanKill(bool value) { canKill = value; }
  int GetPriority() const { return priority; }
  void SetPriority(int value) { priority = value; }

 protected:
  bool started = false;
  bool canKill = false;
  int priority = DEFAULT_TASK_PRIORITY;

 private:
  friend class CPKernel;
  // The kernel's pass that last updated the task: one moved to a later place
  // during a walk is not updated twice in that pass.
  unsigned lastUpdatePass = 0;
};

// Calls one bound member function of its target every frame.
class CPObjUpdater : public IPTask {
 public:
  template <class T>
  CPObjUpdater(T* target, void (T::*method)(), int kind = 0)
      : kind(kind), target(target), call([target, method]() { (target->*method)(); }) {}

  void Update() override { call(); }
  int GetKind() const override { return kind; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPObjUpdater"; }
  void* GetTarget() const { return target; }

 private:
  int kind = 0;
  void* target = nullptr;  // not owned
  std::function<void()> call;
};
