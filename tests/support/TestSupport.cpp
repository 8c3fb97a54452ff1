/*
 * Test fixtures that each swap one piece of process-wide state for their lifetime: the current
 * folder, the log sink, the clock and the file size limit. Each constructor saves what it replaces
 * and its destructor puts it back, so fixtures that overlap must end in reverse order. The
 * settings reset writes the defaults straight into the global settings.
 */
#include "TestSupport.h"


#include <atomic>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "Core/Settings.h"

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  // The process id keeps concurrent test programs apart; this atomic counter keeps folders made
  // within one process apart.
  static std::atomic<int> counter{0};
  previous = fs::current_path();
  path = fs::temp_directory_path() /
         ("kordavan-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
  // A leftover folder of the same name is cleared first, so every test starts empty.
  fs::remove_all(path);
  fs::create_directories(path);
  fs::current_path(path);
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  // The error_code overloads keep the destructor from throwing; failures are ignored.
  fs::current_path(previous, error);
  // Gives the owner back permissions a test may have taken away, so remove_all can delete the
  // contents.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path, error);
}

void ScratchFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  const fs::path target = path / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out << bytes;
}

void ScratchFolder::WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  WriteFile(relative, std::string(bytes.begin(), bytes.end()));
}

std::string ScratchFolder::ReadFile(const std::string& relative) const {
  std::ifstream in(path / relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ScratchFolder::Exists(const std::string& relative) const { return fs::exists(path / relative); }

LogRecorder::LogRecorder() {
  // The sink holds a pointer to this recorder; the destructor restores the previous sink before
  // the lines are destroyed.
  previous = CPLog::GetInstance().SetSink([this](int, const std::string& text) { lines.push_back(text); });
}

LogRecorder::~LogRecorder() { CPLog::GetInstance().SetSink(previous); }

std::vector<std::string> LogRecorder::WithPrefix(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    // Position 0 matches only at the start: the prefix "a:" on "a: x\n" yields " x".
    if (line.rfind(prefix, 0) == 0) {
      std::string rest = line.substr(prefix.size());
      if (!rest.empty() && rest.back() == '\n') {
        rest.pop_back();
      }
      found.push_back(rest);
    }
  }
  return found;
}

bool LogRecorder::Contains(const std::string& text) const {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

ManualClock::ManualClock(int64_t frequency) : frequency(frequency) { SetClock(this); }

ManualClock::~ManualClock() { SetClock(nullptr); }

void ManualClock::AdvanceSeconds(double seconds) {
  // Each count is rounded on its own: 0.0004 s at 1000000 Hz adds 400 ticks, but 0.4 + 0.5
  // truncates to 0 milliseconds.
  counter += static_cast<int64_t>(seconds * static_cast<double>(frequency) + 0.5);
  milliseconds += static_cast<uint32_t>(seconds * 1000.0 + 0.5);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit lowered = saved;
  lowered.rlim_cur = bytes;
  // Only the soft limit is lowered, so the destructor can raise it back.
  setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previousHandler);
}

void ResetSettingsToDefaults() {
  screenWidth = 640;
  screenHeight = 480;
  screenBPP = 16;
  fullScreen = 0;
  statistic = 0;
  bboxes = 0;
  channels = 2;
  frequency = 22050;
  bitrate = 8;
  soundVolume = 0.5f;
  musicVolume = 0.5f;
  mouse = 0.0f;
  brightness = 0.5f;
  difficulty = 0;
}
