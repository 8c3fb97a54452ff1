#pragma once
// The render task: owns the graphics device and draws last in every frame.
#include <memory>

#include "Core/Task.h"

class IGfxDevice;

class CPRender : public IPTask {
 public:
  CPRender();
  ~CPRender() override;

  static CPRender* GetInstance() { return instance; }

  // Creates the device on the kernel's window; fails when none can be made.
  bool Start() override;
  void Update() override;
  void Stop() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPRender"; }

  // Called when the window comes back (restored or activated).
  void RestoreDevice();
  IGfxDevice* GetDevice() const { return device.get(); }

 private:
  static CPRender* instance;

  std::unique_ptr<IGfxDevice> device;
};
