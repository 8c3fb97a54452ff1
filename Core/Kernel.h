#pragma once
// The task kernel: runs every task once per pass in ascending priority and
// owns the program's main loop.
#include <list>

#include "Core/Task.h"

class IWindowSystem;
struct NativeWindow;

// Tasks run only while this is set; the window procedure writes it.
extern bool applicationActive;

class CPKernel {
 public:
  CPKernel();
  ~CPKernel();
  CPKernel(const CPKernel&) = delete;
  CPKernel& operator=(const CPKernel&) = delete;

  static CPKernel* GetInstance() { return instance; }

  bool AddTask(const CPRef<IPTask>& task);
  void SuspendTask(const CPRef<IPTask>& task);
  void ResumeTask(const CPRef<IPTask>& task);
  void KillAllTasks();
  // The main loop; returns when the game ends.
  int Execute();

  // The main window and the window system ("instance") that owns it.
  void SetWindow(NativeWindow* window, IWindowSystem* windowSystem);
  NativeWindow* GetWindow() const { return window; }
  IWindowSystem* GetWindowSystem() const { return windowSystem; }

  // The running tasks in update order, and the suspended ones.
  const std::list<CPRef<IPTask>>& GetRunningTasks() const { return running; }
  const std::list<CPRef<IPTask>>& GetSuspendedTasks() const { return suspended; }
  bool IsRunning(const IPTask* task) const;

 private:
  void InsertRunning(const CPRef<IPTask>& task);
  // Whether a listed task still sits where its priority puts it.
  bool InPriorityPlace(std::list<CPRef<IPTask>>::const_iterator node) const;
  // Stops and removes flagged tasks; updates the others when updating is set.
  void Walk(bool updating);
  void RemoveRunningNode(std::list<CPRef<IPTask>>::iterator node);

  static CPKernel* instance;

  NativeWindow* window = nullptr;
  IWindowSystem* windowSystem = nullptr;
  std::list<CPRef<IPTask>> running;
  std::list<CPRef<IPTask>> suspended;
  // While a walk runs, nodes are not erased under it: they are emptied and
  // swept by the walk.
  bool walking = false;
  // Counts the walks of every kernel, so a task is updated at most once in
  // each, whichever kernel it moved between (tests make several).
  static unsigned pass;
};
