#pragma once
// The graphics device the render task draws with.
#include <memory>

struct NativeWindow;

struct GfxDeviceDesc {
  int width = 640;
  int height = 480;
  bool fullScreen = false;
};

class IGfxDevice {
 public:
  virtual ~IGfxDevice() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Colour as 0xAARRGGBB, depth to 1.
  virtual void Clear(unsigned colour) = 0;
  virtual void Present() = 0;
};

// An OpenGL 3.3 core device on the given window; null when it cannot be made.
std::unique_ptr<IGfxDevice> CreateGlDevice(NativeWindow* window, const GfxDeviceDesc& desc);
