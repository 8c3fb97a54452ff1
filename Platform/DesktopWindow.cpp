// The main window over SDL: its events become the game's window messages.
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "Platform/DesktopWindow.h"
#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"
#include "Platform/TextCodec.h"

struct NativeWindow {
  SDL_Window* window = nullptr;
};

namespace {

class DesktopWindowSystem : public CPMessageQueue {
 public:
  ~DesktopWindowSystem() override {
    if (native.window != nullptr) {
      SDL_DestroyWindow(native.window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool CreateMainWindow(const WindowDesc& desc, WindowProc proc) override {
    CPMessageQueue::CreateMainWindow(desc, std::move(proc));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (!desc.windowed) {
      flags |= SDL_WINDOW_FULLSCREEN;
    }
    // The window's pixel format is chosen now, and the game draws straight
    // into its buffer: a depth buffer of 24 bits, a stencil of 8 (the
    // shadows mark the ground in it) and two buffers.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    native.window = SDL_CreateWindow(desc.name.c_str(), 0, 0, desc.width, desc.height, flags);
    if (native.window == nullptr) {
      SDL_Log("Cannot create the main window: %s", SDL_GetError());
      return false;
    }
    // The game draws its own cursor: the system one stays hidden over the window.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    return true;
  }

  NativeWindow* GetWindow() override { return native.window != nullptr ? &native : nullptr; }

  void WaitForEvents(int milliseconds) override { SDL_WaitEventTimeout(nullptr, milliseconds); }

 protected:
  void PumpEvents() override {
    SDL_Event event;
    while (queue.empty() && SDL_PollEvent(&event) != 0) {
      Translate(event);
    }
  }

 private:
  bool IsMinimised() const {
    return native.window != nullptr && (SDL_GetWindowFlags(native.window) & SDL_WINDOW_MINIMIZED) != 0;
  }

  void Translate(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:  // also what a terminate signal becomes
        Post({WindowMessageType::Close, 0});
        break;
      case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window.event);
        break;
      case SDL_TEXTINPUT:
        for (unsigned char c : Utf8ToCp1251(event.text.text)) {
          Post({WindowMessageType::Char, c});
        }
        break;
      case SDL_KEYDOWN: {
        // Held keys repeat: each repeat just marks the key down again.
        SetKeyState(event.key.keysym.scancode, true);
        // Keys that type a control character rather than text. Backspace
        // and Tab type again while held, as text does; Enter and Esc answer
        // a screen, and held a moment too long they would answer the next
        // one too (Esc on a screen, then on the menu, quits the game).
        const SDL_Keycode key = event.key.keysym.sym;
        const bool repeat = event.key.repeat != 0;
        if (key == SDLK_BACKSPACE) {
          Post({WindowMessageType::Char, 8});
        } else if (key == SDLK_TAB) {
          Post({WindowMessageType::Char, 9});
        } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !repeat) {
          Post({WindowMessageType::Char, 13});
        } else if (key == SDLK_ESCAPE && !repeat) {
          Post({WindowMessageType::Char, 27});
        }
        break;
      }
      case SDL_KEYUP:
        SetKeyState(event.key.keysym.scancode, false);
        break;
      case SDL_MOUSEMOTION:
        AddMouseMotion(event.motion.xrel, event.motion.yrel);
        break;
      case SDL_MOUSEWHEEL: {
        // Positive is away from the user, whatever the system's scrolling direction.
        const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        AddMouseWheel(notches * MOUSE_WHEEL_NOTCH);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        SetMouseButton(GameMouseButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
      default:
        break;
    }
  }

  // The game's buttons: 0 left, 1 right, 2 middle; -1 for the others.
  static int GameMouseButton(Uint8 button) {
    switch (button) {
      case SDL_BUTTON_LEFT:
        return 0;
      case SDL_BUTTON_RIGHT:
        return 1;
      case SDL_BUTTON_MIDDLE:
        return 2;
      default:
        return -1;
    }
  }

  // Keys the game has no code for stay out of the state (code 0 is no key).
  static void SetKeyState(SDL_Scancode scancode, bool down) {
    const int code = KeyCodeFromScancode(scancode);
    if (code != 0) {
      SetKeyDown(code, down);
    }
  }

  // Away from the window: nothing stays held, and the mouse is free again.
  static void LetGoOfInput() {
    ReleaseAllKeys();
    ReleaseAllMouseButtons();
    TakeMouseState();
    if (SDL_GetRelativeMouseMode() == SDL_TRUE) {
      SDL_SetRelativeMouseMode(SDL_FALSE);
    }
  }

  void TranslateWindowEvent(Uint8 windowEvent) {
    switch (windowEvent) {
      case SDL_WINDOWEVENT_MINIMIZED:
        // Keys and buttons released while we are away never send their release to us.
        LetGoOfInput();
        Post({WindowMessageType::Size, SIZE_MINIMIZED});
        break;
      case SDL_WINDOWEVENT_MAXIMIZED:
        Post({WindowMessageType::Size, SIZE_MAXIMIZED});
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        Post({WindowMessageType::Size, SIZE_RESTORED});
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post({WindowMessageType::Activate, MakeActivateParam(WA_ACTIVE, IsMinimised())});
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        LetGoOfInput();
        Post({WindowMessageType::Activate, MakeActivateParam(WA_INACTIVE, IsMinimised())});
        break;
      case SDL_WINDOWEVENT_CLOSE:
        Post({WindowMessageType::Close, 0});
        break;
      case SDL_WINDOWEVENT_ENTER:
        Post({WindowMessageType::SetCursor, 0});
        break;
      default:
        break;
    }
  }

  NativeWindow native;
};

}  // namespace

std::unique_ptr<IWindowSystem> CreateDesktopWindowSystem() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_Log("Cannot start video: %s", SDL_GetError());
    return nullptr;
  }
  // With no display to reach, the library falls back on drivers that show
  // nothing: the game would run unseen, with no way to play or close it.
  // Asked for by name (tests, benchmarks), they are what was wanted.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<DesktopWindowSystem>();
}

SDL_Window* GetSdlWindow(NativeWindow* window) { return window != nullptr ? window->window : nullptr; }
