#pragma once
// The one diagnostic log. It is silent in a normal run; a sink (a test, or a
// debug run with KORDAVAN_LOG set) can listen. Messages are formatted only
// when someone listens.
#include <cstdarg>
#include <functional>
#include <string>

class CPLog {
 public:
  using Sink = std::function<void(int level, const std::string& text)>;

  static CPLog& GetInstance();

  // printf-style entry; does nothing unless a sink is installed.
  void Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void PrintV(int level, const char* format, va_list args);

  // Installs a sink; returns the previous one so a caller can put it back.
  Sink SetSink(Sink sink);
  bool IsOn() const { return static_cast<bool>(sink); }

 private:
  CPLog();
  Sink sink;
};

// Shorthand used throughout the engine.
#define LOG_PRINT(level, ...) CPLog::GetInstance().Print((level), __VA_ARGS__)

// A failure the player must hear of even though the log is silent (a file
// of theirs that could not be written): the text goes to stderr, after the
// program's name, and to the log at level 0.
void ReportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
