#include "Render/PRender.h"

#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Platform/Services.h"

CPRender* CPRender::instance = nullptr;

namespace {
// The colour the frame is cleared to before anything is drawn.
constexpr unsigned kClearColour = 0xFF000000u;
}  // namespace

CPRender::CPRender() { instance = this; }

CPRender::~CPRender() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPRender::Start() {
  if (started) {
    return false;
  }
  CPKernel* kernel = CPKernel::GetInstance();
  NativeWindow* window = kernel != nullptr ? kernel->GetWindow() : nullptr;
  GfxDeviceDesc desc;
  desc.width = screenWidth;
  desc.height = screenHeight;
  desc.fullScreen = fullScreen != 0;
  PlatformServices& platform = GetPlatformServices();
  if (platform.createGfxDevice) {
    device = platform.createGfxDevice(window, desc);
  }
  if (!device) {
    LOG_PRINT(0, "Cannot create the graphics device\n");
    return false;
  }
  return IPTask::Start();
}

void CPRender::Update() {
  if (!device) {
    return;
  }
  device->Clear(kClearColour);
  device->Present();
}

void CPRender::Stop() { IPTask::Stop(); }

void CPRender::RestoreDevice() {
  // A GL context is not lost with the window: nothing to rebuild yet.
}
