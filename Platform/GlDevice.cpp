// The OpenGL 3.3 core device on the main window.
#include <GL/gl.h>
#include <SDL.h>

#include "Platform/DesktopWindow.h"
#include "Platform/GfxDevice.h"

namespace {

using PfnClearColor = void (*)(GLfloat, GLfloat, GLfloat, GLfloat);
using PfnClear = void (*)(GLbitfield);
using PfnClearDepth = void (*)(GLdouble);
using PfnViewport = void (*)(GLint, GLint, GLsizei, GLsizei);

class GlDevice : public IGfxDevice {
 public:
  GlDevice(SDL_Window* window, SDL_GLContext context, int width, int height)
      : window(window), context(context), width(width), height(height) {
    clearColor = reinterpret_cast<PfnClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    clear = reinterpret_cast<PfnClear>(SDL_GL_GetProcAddress("glClear"));
    clearDepth = reinterpret_cast<PfnClearDepth>(SDL_GL_GetProcAddress("glClearDepth"));
    viewport = reinterpret_cast<PfnViewport>(SDL_GL_GetProcAddress("glViewport"));
  }

  ~GlDevice() override { SDL_GL_DeleteContext(context); }

  bool IsComplete() const { return clearColor && clear && clearDepth && viewport; }

  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }

  void Clear(unsigned colour) override {
    int drawableWidth = width;
    int drawableHeight = height;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    viewport(0, 0, drawableWidth, drawableHeight);
    clearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
               static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
    clearDepth(1.0);
    clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  void Present() override { SDL_GL_SwapWindow(window); }

 private:
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int width = 0;
  int height = 0;
  PfnClearColor clearColor = nullptr;
  PfnClear clear = nullptr;
  PfnClearDepth clearDepth = nullptr;
  PfnViewport viewport = nullptr;
};

}  // namespace

std::unique_ptr<IGfxDevice> CreateGlDevice(NativeWindow* nativeWindow, const GfxDeviceDesc& desc) {
  SDL_Window* window = GetSdlWindow(nativeWindow);
  if (window == nullptr) {
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    SDL_Log("Cannot create the OpenGL 3.3 context: %s", SDL_GetError());
    return nullptr;
  }
  // Fails under some X servers; the frame rate is then the server's choice.
  SDL_GL_SetSwapInterval(1);
  auto device = std::make_unique<GlDevice>(window, context, desc.width, desc.height);
  if (!device->IsComplete()) {
    SDL_Log("The OpenGL driver lacks basic functions");
    return nullptr;
  }
  return device;
}
