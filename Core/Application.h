#pragma once
// The application shell: start-up, the main loop and the ordered shut-down.
#include <memory>

#include "Platform/Window.h"

// Set by the entry point once Run has returned; activation changes are ignored then.
extern bool shuttingDown;

class CPApplication {
 public:
  CPApplication();
  ~CPApplication();
  CPApplication(const CPApplication&) = delete;
  CPApplication& operator=(const CPApplication&) = delete;

  static CPApplication* GetInstance() { return instance; }

  // Start-up, main loop and shut-down; the process exit status: 1 when the
  // game could not start for want of a graphics device or of its control
  // bindings, 0 otherwise.
  int Run();

  // Opens the main window on the window system; false on failure.
  static bool CreateMainWindow(IWindowSystem& windows, bool windowed, int width, int height, const char* name);
  // The main window's procedure: window state to kernel, timer and flag actions.
  static int WindowProc(const WindowMessage& message);

 private:
  static CPApplication* instance;

  std::unique_ptr<IWindowSystem> windowSystem;
};

// The program: checks the installation, runs the game, opens the web link.
// Returns the process exit status.
int RunGame();
