/*
 * Window messages wait in a queue, front first. PeekMessage fills it from a terminate signal or
 * from PumpEvents and GetMessage drains it. DispatchMessage hands each message to the proc that
 * CreateMainWindow stored.
 */
#include <chrono>
#include <thread>

#include "Platform/Signals.h"
#include "Platform/Window.h"

bool CPMessageQueue::CreateMainWindow(const WindowDesc&, WindowProc proc) {
  windowProc = std::move(proc);
  return true;
}

bool CPMessageQueue::PeekMessage() {
  // A terminate signal closes the window, once, like the player would.
  if (!terminationPosted && TerminationRequested()) {
    terminationPosted = true;
    queue.push_back(WindowMessage{WindowMessageType::Close, 0});
  }
  if (queue.empty()) {
    PumpEvents();
  }
  return !queue.empty();
}

WindowMessage CPMessageQueue::GetMessage() {
  if (queue.empty()) {
    // On an empty queue this yields a default-built message, so callers check PeekMessage first.
    return WindowMessage{};
  }
  WindowMessage message = queue.front();
  queue.pop_front();
  return message;
}

int CPMessageQueue::DispatchMessage(const WindowMessage& message) {
  // Quit never reaches the window proc; its code stays in exitCode, set by PostQuitMessage.
  if (!windowProc || message.type == WindowMessageType::Quit) {
    return 0;
  }
  return windowProc(message);
}

void CPMessageQueue::PostQuitMessage(int code) {
  exitCode = code;
  queue.push_back(WindowMessage{WindowMessageType::Quit, static_cast<uint32_t>(code)});
}

void CPMessageQueue::WaitForEvents(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
