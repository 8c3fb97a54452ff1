#include "Core/Kernel.h"

#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Platform/Window.h"
#include "Render/PMaterialManager.h"

bool applicationActive = true;

CPKernel* CPKernel::instance = nullptr;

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
  if (!task || !task->Start()) {
    return false;
  }
  InsertRunning(task);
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
    if (updating) {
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
