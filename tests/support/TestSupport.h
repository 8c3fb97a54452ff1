#pragma once
// Shared helpers for the tests: a scratch game folder, a log recorder and a
// clock the test drives by hand.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "Platform/Clock.h"

// Makes a fresh folder, enters it, and on destruction goes back and removes it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path; }
  // Writes a file below the folder, creating its parent folders.
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::filesystem::path previous;
  std::filesystem::path path;
};

// Records every log line while it lives.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  const std::vector<std::string>& Lines() const { return lines; }
  // The lines that begin with the prefix, with the prefix and the final newline taken off.
  std::vector<std::string> WithPrefix(const std::string& prefix) const;
  bool Contains(const std::string& text) const;
  // Forgets the lines so far, for tests that check several cases in turn.
  void Clear() { lines.clear(); }

 private:
  std::vector<std::string> lines;
  CPLog::Sink previous;
};

// A clock that moves only when told to; installed while it lives. Its local
// time stands still at the moment it is given.
class ManualClock : public IClock {
 public:
  explicit ManualClock(int64_t frequency = 1000000);
  ~ManualClock() override;

  int64_t GetCounterFrequency() override { return frequency; }
  int64_t GetCounter() override { return counter; }
  uint32_t GetMilliseconds() override { return milliseconds; }
  LocalTime GetLocalTime() override { return localTime; }

  void AdvanceSeconds(double seconds);
  void SetMilliseconds(uint32_t value) { milliseconds = value; }
  void SetLocalTime(const LocalTime& value) { localTime = value; }

 private:
  int64_t frequency = 0;
  int64_t counter = 0;
  uint32_t milliseconds = 0;
  LocalTime localTime{2026, 12, 13, 14, 5};
};

// Lowers the largest file this process may write, as a full disk would, and
// puts the limit back afterwards. Writes past it fail instead of raising a signal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved{};
  sighandler_t previousHandler = SIG_DFL;
};

// Puts every setting back to its default (settings are process-wide).
void ResetSettingsToDefaults();
