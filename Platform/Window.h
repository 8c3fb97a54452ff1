#pragma once
// The main window and the thread's message queue.
//
// The platform turns its own window events into a small set of messages that
// look like the ones the game was designed around (close, size, activate,
// character, quit), so the window procedure stays a plain mapping from
// messages to actions and tests can feed it messages directly.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

enum class WindowMessageType {
  None,
  Close,
  Destroy,
  Size,
  Activate,
  SetCursor,
  Char,
  Quit,
};

// Size message parameter.
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;
constexpr uint32_t SIZE_MAXIMIZED = 2;
constexpr uint32_t SIZE_MAXHIDE = 4;
// Activate message parameter: low word the state, high word non-zero when minimised.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;

constexpr uint32_t MakeActivateParam(uint32_t state, bool minimised) {
  return (state & 0xFFFFu) | (minimised ? 0x10000u : 0u);
}

struct WindowMessage {
  WindowMessageType type = WindowMessageType::None;
  uint32_t wParam = 0;
};

using WindowProc = std::function<int(const WindowMessage&)>;

struct WindowDesc {
  std::string name;
  int width = 640;
  int height = 480;
  bool windowed = true;
};

// Opaque native window for the devices that draw into it.
struct NativeWindow;

class IWindowSystem {
 public:
  virtual ~IWindowSystem() = default;

  // Registers the window procedure and opens the main window; false on failure.
  virtual bool CreateMainWindow(const WindowDesc& desc, WindowProc proc) = 0;
  virtual NativeWindow* GetWindow() = 0;

  // True when a message is waiting (pumps the platform's events first).
  virtual bool PeekMessage() = 0;
  // Takes the next message; call only after PeekMessage said one is waiting.
  virtual WindowMessage GetMessage() = 0;
  // Hands a message to the window procedure.
  virtual int DispatchMessage(const WindowMessage& message) = 0;
  virtual void PostQuitMessage(int exitCode) = 0;
  // Queues a message as if the platform had sent it: tests, and the
  // unattended play-through, which types and closes the window this way.
  virtual void Post(const WindowMessage& message) = 0;
  // Lets the process rest a little when it has nothing to do.
  virtual void WaitForEvents(int milliseconds) = 0;
};

// A message queue with a window procedure: the common part of every window
// system. Subclasses add their platform's events in PumpEvents.
class CPMessageQueue : public IWindowSystem {
 public:
  bool CreateMainWindow(const WindowDesc& desc, WindowProc proc) override;
  NativeWindow* GetWindow() override { return nullptr; }
  bool PeekMessage() override;
  WindowMessage GetMessage() override;
  int DispatchMessage(const WindowMessage& message) override;
  void PostQuitMessage(int exitCode) override;
  void WaitForEvents(int milliseconds) override;
  void Post(const WindowMessage& message) override { queue.push_back(message); }

  int GetExitCode() const { return exitCode; }

 protected:
  virtual void PumpEvents() {}

  std::deque<WindowMessage> queue;
  WindowProc windowProc;
  int exitCode = 0;
  // The close that a terminate signal asked for has been queued.
  bool terminationPosted = false;
};

// The real window system over the desktop (SDL). Null when video cannot start.
std::unique_ptr<IWindowSystem> CreateDesktopWindowSystem();
