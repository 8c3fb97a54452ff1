#include "Core/Kernel.h"

#include <algorithm>

#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Platform/Window.h"
#include "Render/PMaterialManager.h"

bool applicationActive = true;

CPKernel* CPKernel::instance = nullptr;
unsigned CPKernel::pass = 0;

CPKernel::CPKernel() { instance = this; }

CPKernel::~CPKernel() {
  suspended.clear();
  running.clear();
  if (instance == this) {
    instance = nullptr;
  }
}

void CPKernel::SetWindow(NativeWindow* newWindow, IWindowSystem* newWindowSystem) {
  window = newWindow;
  windowSystem = newWindowSystem;
}

bool CPKernel::IsRunning(const IPTask* task) const {
  for (const CPRef<IPTask>& node : running) {
    if (node.Get() == task) {
      return true;
    }
  }
  return false;
}

void CPKernel::InsertRunning(const CPRef<IPTask>& task) {
  // Before the first task of a strictly greater priority: equal priorities
  // keep the order in which they were added.
  auto position = running.begin();
  while (position != running.end() && (!*position || (*position)->GetPriority() <= task->GetPriority())) {
    ++position;
  }
  running.insert(position, task);
}

bool CPKernel::AddTask(const CPRef<IPTask>& task) {
  if (!task) {
    return false;
  }
  // A task stopped earlier in this frame is still listed until the walk
  // reaches it. Adding it again revives that node rather than adding a
  // second one, which would update it twice a pass.
  auto listed = std::find_if(running.begin(), running.end(),
                             [&task](const CPRef<IPTask>& node) { return node.Get() == task.Get(); });
  if (!task->Start()) {
    return false;
  }
  if (listed == running.end()) {
    InsertRunning(task);
  } else if (!InPriorityPlace(listed)) {
    // The adder gave it a new priority: move it to its place.
    CPRef<IPTask> keep = task;
    RemoveRunningNode(listed);
    InsertRunning(keep);
  }
  return true;
}

bool CPKernel::InPriorityPlace(std::list<CPRef<IPTask>>::const_iterator node) const {
  const int priority = (*node)->GetPriority();
  for (auto before = std::make_reverse_iterator(node); before != running.rend(); ++before) {
    if (*before) {
      if ((*before)->GetPriority() > priority) {
        return false;
      }
      break;
    }
  }
  for (auto after = std::next(node); after != running.end(); ++after) {
    if (*after) {
      return (*after)->GetPriority() >= priority;
    }
  }
  return true;
}

void CPKernel::RemoveRunningNode(std::list<CPRef<IPTask>>::iterator node) {
  if (walking) {
    *node = nullptr;
  } else {
    running.erase(node);
  }
}

void CPKernel::SuspendTask(const CPRef<IPTask>& task) {
  if (!task || !IsRunning(task.Get())) {
    return;
  }
  CPRef<IPTask> keep = task;
  keep->OnSuspend();
  for (auto node = running.begin(); node != running.end();) {
    auto next = std::next(node);
    if (node->Get() == keep.Get()) {
      RemoveRunningNode(node);
    }
    node = next;
  }
  suspended.push_back(keep);
}

void CPKernel::ResumeTask(const CPRef<IPTask>& task) {
  if (!task) {
    return;
  }
  bool found = false;
  for (const CPRef<IPTask>& node : suspended) {
    found = found || node.Get() == task.Get();
  }
  if (!found) {
    return;
  }
  CPRef<IPTask> keep = task;
  keep->OnResume();
  suspended.remove_if([&keep](const CPRef<IPTask>& node) { return node.Get() == keep.Get(); });
  InsertRunning(keep);
}

void CPKernel::KillAllTasks() {
  for (CPRef<IPTask>& node : running) {
    if (node) {
      node->SetCanKill(true);
    }
  }
}

void CPKernel::Walk(bool updating) {
  walking = true;
  // 0 is the mark of a task that no walk has updated yet.
  if (++pass == 0) {
    pass = 1;
  }
  for (auto node = running.begin(); node != running.end();) {
    // Hold the task for the length of its call: Stop may drop other references.
    CPRef<IPTask> task = *node;
    if (!task) {
      node = running.erase(node);
      continue;
    }
    if (task->CanKill()) {
      task->Stop();
      *node = nullptr;
      node = running.erase(node);
      continue;
    }
    if (updating && task->lastUpdatePass != pass) {
      task->lastUpdatePass = pass;
      task->Update();
    }
    ++node;
  }
  walking = false;
  running.remove_if([](const CPRef<IPTask>& node) { return !node; });
}

int CPKernel::Execute() {
  bool quitSeen = false;
  for (;;) {
    if (running.empty() && quitSeen) {
      break;
    }
    bool handledMessage = false;
    if (!quitSeen && windowSystem != nullptr && windowSystem->PeekMessage()) {
      const WindowMessage message = windowSystem->GetMessage();
      handledMessage = true;
      if (message.type == WindowMessageType::Quit) {
        quitSeen = true;
        // A task may have come back since the close flagged them all (the
        // window restored or focused before the quit was read): the loop
        // ends only once every task is gone.
        KillAllTasks();
      } else {
        windowSystem->DispatchMessage(message);
      }
    }
    if (applicationActive) {
      if (running.empty()) {
        break;
      }
      Walk(true);
    } else {
      deltaTime = 0.0f;
      if (quitSeen) {
        Walk(false);
      } else if (!handledMessage && windowSystem != nullptr) {
        // Nothing runs while the game is in the background: rest a little.
        windowSystem->WaitForEvents(10);
      }
    }
    IPMMObject::CollectGarbage();
  }
  if (CPMaterialManager* materials = CPMaterialManager::GetInstance()) {
    materials->ClearAllQueues();
  }
  if (CPSettingsManager* settings = CPSettingsManager::GetInstance()) {
    settings->ReleaseAll();
  }
  return 0;
}
