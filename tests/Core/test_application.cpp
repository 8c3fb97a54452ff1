// The application shell: window messages to actions, and the start-up and
// shut-down order on each of its three paths.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Game/Autoplay/PAutoplay.h"
#include "Platform/GfxDevice.h"
#include "Platform/RecordingDevice.h"
#include "Platform/Services.h"
#include "Platform/Signals.h"
#include "Render/PRender.h"
#include "Sound/NSound.h"
#include "TestSupport.h"

namespace {

using Steps = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Window messages

class WindowProcTest : public ::testing::Test {
 protected:
  // The flags are reset before each test because the window procedure reads and writes them as
  // globals. The timer is added to the kernel so each case can check whether it runs.
  void SetUp() override {
    applicationActive = true;
    shuttingDown = false;
    timer = new CPGlobalTimer();
    kernel.AddTask(timer);
  }
  // A case can leave the game inactive and muted, so both are restored for the tests that follow.
  void TearDown() override {
    applicationActive = true;
    shuttingDown = false;
    CNSound::SetMuted(false);
  }

  bool TimerRunning() const { return kernel.IsRunning(timer.Get()); }

  ManualClock clock;
  CPKernel kernel;
  CPRef<CPGlobalTimer> timer;
};

struct MessageCase {
  const char* what;
  WindowMessageType type;
  uint32_t wParam;
  bool activeAfter;
};

// The cases run in order on one shared state. For example, "activate while minimised" is expected
// to leave the game inactive, and timer and sound must follow the active flag after every message.
TEST_F(WindowProcTest, WindowStateMapsToTimerAndActiveFlag) {
  const MessageCase cases[] = {
      {"minimise", WindowMessageType::Size, SIZE_MINIMIZED, false},
      {"restore", WindowMessageType::Size, SIZE_RESTORED, true},
      {"another window maximised over ours", WindowMessageType::Size, SIZE_MAXHIDE, false},
      {"maximise", WindowMessageType::Size, SIZE_MAXIMIZED, true},
      {"deactivate", WindowMessageType::Activate, MakeActivateParam(WA_INACTIVE, false), false},
      {"activate", WindowMessageType::Activate, MakeActivateParam(WA_ACTIVE, false), true},
      {"activate while minimised", WindowMessageType::Activate, MakeActivateParam(WA_ACTIVE, true), false},
      {"activate by a click", WindowMessageType::Activate, MakeActivateParam(WA_CLICKACTIVE, false), true},
  };
  for (const MessageCase& c : cases) {
    CPApplication::WindowProc(WindowMessage{c.type, c.wParam});
    EXPECT_EQ(applicationActive, c.activeAfter) << c.what;
    EXPECT_EQ(TimerRunning(), c.activeAfter) << c.what << ": the timer runs exactly while the game is active";
    EXPECT_EQ(CNSound::IsMuted(), !c.activeAfter) << c.what << ": the sounds are heard exactly while the game is active";
  }
}

// While shutting down, a deactivation must change nothing, so the game stays active and the timer
// keeps running.
TEST_F(WindowProcTest, ActivationIsIgnoredWhileShuttingDown) {
  shuttingDown = true;
  CPApplication::WindowProc(WindowMessage{WindowMessageType::Activate, MakeActivateParam(WA_INACTIVE, false)});
  EXPECT_TRUE(applicationActive);
  EXPECT_TRUE(TimerRunning());
}

// SetCursor is expected to return 1. Close is expected to mark each task for killing; here that is
// checked on the one task, the timer.
TEST_F(WindowProcTest, CloseFlagsEveryTaskAndSetCursorIsHandled) {
  EXPECT_EQ(CPApplication::WindowProc(WindowMessage{WindowMessageType::SetCursor, 0}), 1);
  CPApplication::WindowProc(WindowMessage{WindowMessageType::Close, 0});
  EXPECT_TRUE(timer->CanKill());
}

// ---------------------------------------------------------------------------
// Start-up and shut-down

// The recording device stands in for the window's graphics device.
using FakeDevice = CPRecordingDevice;

// A window that asks to be closed after a few passes of the main loop.
class ClosingWindows : public CPMessageQueue {
 public:
  // With 5, the fifth peek posts one Close. The count then stays at 0, so Close is never posted
  // again, and a count of 0 or less never posts one at all.
  explicit ClosingWindows(int peeksBeforeClose) : peeksLeft(peeksBeforeClose) {}
  bool PeekMessage() override {
    if (peeksLeft > 0 && --peeksLeft == 0) {
      Post({WindowMessageType::Close, 0});
    }
    return CPMessageQueue::PeekMessage();
  }

 private:
  int peeksLeft = 0;
};

class ShellTest : public ::testing::Test {
 protected:
  // Every platform service the game would touch is replaced. The window closes after five peeks,
  // device creation obeys deviceWorks, and error boxes and opened links are recorded, not shown.
  void SetUp() override {
    applicationActive = true;
    shuttingDown = false;
    ResetSettingsToDefaults();
    PlatformServices& platform = GetPlatformServices();
    platform.createWindowSystem = []() { return std::make_unique<ClosingWindows>(5); };
    // deviceWorks is read when the game asks for a device, not here, so a test can clear it after
    // SetUp.
    platform.createGfxDevice = [this](NativeWindow*, const GfxDeviceDesc&) -> std::unique_ptr<IGfxDevice> {
      if (!deviceWorks) {
        return nullptr;
      }
      return std::make_unique<FakeDevice>();
    };
    platform.showErrorBox = [this](const std::string& caption, const std::string& text) {
      errorBoxes.push_back(caption + ": " + text);
    };
    platform.openUrl = [this](const std::string& url) { openedUrls.push_back(url); };
  }
  // The real platform services are put back, so a fake from one test never reaches the next.
  void TearDown() override {
    ResetPlatformServices();
    shuttingDown = false;
    applicationActive = true;
  }

  // Only log lines carrying the "[app] " prefix become the steps, and the exit code is kept for
  // the test to check.
  Steps RunShell() {
    LogRecorder log;
    exitCode = RunGame();
    return log.WithPrefix("[app] ");
  }

  // Each test writes the game's input files here and reads back what the game saved.
  ScratchFolder folder;
  bool deviceWorks = true;
  int exitCode = -1;
  std::vector<std::string> errorBoxes;
  std::vector<std::string> openedUrls;
};

// The start-up steps expected, in order, on every path that gets past the link-file check.
const Steps kStartUp = {"initialise COM", "mount archives", "create singletons", "load enemy types",
                        "load script list", "load settings", "load game database", "create main window",
                        "add music task", "start sound manager", "add render task"};
// The shut-down tail. It follows start-up whether or not the main loop ran, and the device-failure
// path goes straight from start-up to it.
const Steps kTail = {"release render task",  "release music task",   "write config.cfg",
                     "delete kernel",        "delete settings manager", "delete material manager",
                     "delete model loader",  "delete enemy types",   "delete sound manager",
                     "delete animation library", "delete game database", "dump objects", "uninitialise COM"};

// The parts are appended in the order given, so the expected step list reads top to bottom.
Steps Join(std::initializer_list<Steps> parts) {
  Steps all;
  for (const Steps& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// This is the exact text expected from default settings, with CRLF line ends. The file must match
// in full, in this key order, and not merely hold these keys.
const char* const kDefaultConfig =
    "fullScreen = 0\r\nscreenBPP = 16\r\nmusicVolume = 0.5\r\nmouse = 0\r\nbrightness = 0.5\r\nbitrate = 8\r\n"
    "channels = 2\r\nstatistic = 0\r\nbboxes = 0\r\nsoundVolume = 0.5\r\ndifficulty = 0\r\nscreenWidth = 640\r\n"
    "frequency = 22050\r\nscreenHeight = 480\r\n";

// This is the normal path: start-up, the loop with its tasks, then the tail. The test checks that
// the comment line is dropped from the saved bindings and that the link from play.url is opened
// once after the game.
TEST_F(ShellTest, ClosingTheWindowShutsDownInOrder) {
  folder.WriteFile("play.url", "[InternetShortcut]\r\nURL=https://example.org/kordavan\r\n");
  folder.WriteFile("Actions.cfg", "fire;Fire;Space\r\n// a comment\r\nmenu;;Esc\r\n");
  const Steps steps = RunShell();
  const Steps expected = Join({kStartUp,
                               {"add timer", "add main script", "add particles manager", "add weapons system",
                                "add input task", "load fonts", "run main loop", "delete font manager",
                                "delete script manager", "clear sounds", "write Actions.cfg", "release tasks"},
                               kTail});
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(folder.ReadFile("config.cfg"), kDefaultConfig);
  EXPECT_EQ(folder.ReadFile("Actions.cfg"), "fire;Fire;Space\r\nmenu;;Esc\r\n") << "comments are not written back";
  EXPECT_EQ(openedUrls, std::vector<std::string>{"https://example.org/kordavan"})
      << "the web link is offered after the game";
  EXPECT_TRUE(errorBoxes.empty());
}

// The player learns why nothing opened, the program reports failure, and the
// screen settings that failed are not saved back to fail the next start too.
TEST_F(ShellTest, NoGraphicsDeviceTellsThePlayerFailsAndSavesWorkingScreenSettings) {
  folder.WriteFile("play.url", "");
  folder.WriteFile("Actions.cfg", "fire;Fire;Space\r\n");
  folder.WriteFile("config.cfg", "screenWidth = 800\r\nscreenHeight = 600\r\n+fullScreen\r\nscreenBPP = 32\r\n"
                                 "soundVolume = 0.25\r\n");
  // The device factory returns nothing. The message is expected to name the requested 800x600, 32
  // bits, full screen, as set by the "+fullScreen" line. Only the screen keys fall back to
  // 640x480, 16 bits, windowed; soundVolume 0.25 is kept.
  deviceWorks = false;
  const Steps steps = RunShell();
  EXPECT_EQ(steps, Join({kStartUp, kTail}));
  EXPECT_NE(exitCode, 0);
  ASSERT_EQ(errorBoxes.size(), 1u);
  EXPECT_EQ(errorBoxes[0].rfind("Kordavan: The graphics device cannot be created at 800x600, 32 bits, full screen.", 0),
            0u)
      << errorBoxes[0];
  const std::string saved = folder.ReadFile("config.cfg");
  for (const char* line : {"screenWidth = 640\r\n", "screenHeight = 480\r\n", "fullScreen = 0\r\n",
                           "screenBPP = 16\r\n", "soundVolume = 0.25\r\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
  }
  EXPECT_EQ(folder.ReadFile("Actions.cfg"), "fire;Fire;Space\r\n") << "bindings untouched";
}

// Started away from any desktop: the player learns why, and the screen
// settings, which are not to blame, are kept.
TEST_F(ShellTest, NoDisplayTellsThePlayerAndKeepsTheScreenSettings) {
  folder.WriteFile("play.url", "");
  folder.WriteFile("Actions.cfg", "fire;Fire;Space\r\n");
  folder.WriteFile("config.cfg", "screenWidth = 800\r\nscreenHeight = 600\r\n");
  // The window system factory returns null, so the game has no window and the no-display message
  // is the one expected.
  GetPlatformServices().createWindowSystem = []() { return std::unique_ptr<IWindowSystem>(); };
  deviceWorks = false;  // with no window there is nothing to draw into
  RunShell();
  EXPECT_NE(exitCode, 0);
  ASSERT_EQ(errorBoxes.size(), 1u);
  EXPECT_EQ(errorBoxes[0].rfind("Kordavan: The game's window cannot be opened: there is no display", 0), 0u)
      << errorBoxes[0];
  const std::string saved = folder.ReadFile("config.cfg");
  for (const char* line : {"screenWidth = 800\r\n", "screenHeight = 600\r\n"}) {
    EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
  }
}

TEST_F(ShellTest, AnUnusableScreenSizeStartsAtTheDefaultAndIsSavedSane) {
  folder.WriteFile("play.url", "");
  folder.WriteFile("Actions.cfg", "fire;Fire;Space\r\n");
  // A width of 100000 is expected to be replaced by the default 640, while the usable height of
  // 768 is kept. The device description is captured to check this.
  folder.WriteFile("config.cfg", "screenWidth = 100000\r\nscreenHeight = 768\r\n");
  GfxDeviceDesc made;
  PlatformServices& platform = GetPlatformServices();
  platform.createGfxDevice = [&made](NativeWindow*, const GfxDeviceDesc& desc) -> std::unique_ptr<IGfxDevice> {
    made = desc;
    return std::make_unique<FakeDevice>();
  };
  RunShell();
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(errorBoxes.empty());
  EXPECT_EQ(made.width, 640) << "the device is made at the default width";
  EXPECT_EQ(made.height, 768) << "a usable height is kept";
  const std::string saved = folder.ReadFile("config.cfg");
  EXPECT_NE(saved.find("screenWidth = 640\r\n"), std::string::npos) << saved;
}

// Without Actions.cfg the fonts are not loaded and the loop never runs, yet an empty bindings file
// is still written.
TEST_F(ShellTest, MissingBindingsSkipTheLoopAndWriteAnEmptyFile) {
  folder.WriteFile("play.url", "");
  const Steps steps = RunShell();
  const Steps expected =
      Join({kStartUp,
            {"add timer", "add main script", "add particles manager", "add weapons system", "add input task",
             "write Actions.cfg", "release tasks"},
            kTail});
  EXPECT_EQ(steps, expected);
  ASSERT_TRUE(folder.Exists("Actions.cfg"));
  EXPECT_EQ(folder.ReadFile("Actions.cfg"), "") << "the next start then succeeds with no bound action";
  EXPECT_EQ(folder.ReadFile("config.cfg"), kDefaultConfig);
}

TEST_F(ShellTest, UnreadableBindingsAreNotOverwritten) {
  folder.WriteFile("play.url", "");
  // A folder where the bindings file should be: it exists but cannot be read.
  folder.WriteFile("Actions.cfg/inside", "x");
  const Steps steps = RunShell();
  EXPECT_NE(std::find(steps.begin(), steps.end(), "keep unreadable Actions.cfg"), steps.end());
  EXPECT_EQ(folder.ReadFile("Actions.cfg/inside"), "x");
}

// Under test a busy machine plays the same game, only slower; a player's
// frames count all the time they took. Only the game's own switch makes a
// test run: a CI variable in a player's environment does not.
TEST_F(ShellTest, OnlyATestRunBoundsTheFrameTime) {
  folder.WriteFile("play.url", "");
  folder.WriteFile("Actions.cfg", "fire;Fire;Space\r\n");
  // The current values are saved so they can be set back after the cases.
  const std::string testing = std::getenv("KORDAVAN_TESTING") != nullptr ? std::getenv("KORDAVAN_TESTING") : "";
  const std::string ci = std::getenv("CI") != nullptr ? std::getenv("CI") : "";
  const struct {
    const char* label;
    const char* testing;
    const char* ci;
    bool testRun;
  } cases[] = {
      {"a test run", "1", "", true},
      {"a test run under CI", "1", "true", true},
      {"a player's run", "", "", false},
      {"a player's run with CI set", "", "true", false},
  };
  for (const auto& c : cases) {
    // An empty value counts as off: the player rows set it to "" and expect no test run.
    setenv("KORDAVAN_TESTING", c.testing, 1);
    setenv("CI", c.ci, 1);
    EXPECT_EQ(IsTestRun(), c.testRun) << c.label;
    // The longest step is cleared before each run, so the value read afterwards reflects only this
    // run. A test run is expected to bound the step to the autoplay's longest frame; a player's
    // run is expected to leave it at 0.
    CPGlobalTimer::SetLongestStep(0.0);
    RunShell();
    EXPECT_EQ(exitCode, 0);
    EXPECT_DOUBLE_EQ(CPGlobalTimer::GetLongestStep(), c.testRun ? CPAutoplay::LONGEST_FRAME : 0.0)
        << c.label << ": the frame time is bounded only in a test run";
  }
  setenv("KORDAVAN_TESTING", testing.c_str(), 1);
  setenv("CI", ci.c_str(), 1);
  CPGlobalTimer::SetLongestStep(0.0);
}

// With no play.url at all, nothing starts, no settings or bindings files are created, and only the
// corrupt-files message is shown.
TEST_F(ShellTest, MissingLinkFileShowsTheMessageAndFailsWithoutWriting) {
  const Steps steps = RunShell();
  EXPECT_TRUE(steps.empty()) << "nothing starts";
  EXPECT_NE(exitCode, 0);
  ASSERT_EQ(errorBoxes.size(), 1u);
  EXPECT_EQ(errorBoxes[0], "Kordavan: Some files are corrupt. The game may not run. Please reinstall the game.");
  EXPECT_FALSE(folder.Exists("config.cfg"));
  EXPECT_FALSE(folder.Exists("Actions.cfg"));
  EXPECT_TRUE(openedUrls.empty());
}

// The link file is content: only an http or https link is opened, and
// anything else is logged.
TEST_F(ShellTest, OnlyAWebLinkIsOpenedAtTheEnd) {
  folder.WriteFile("Actions.cfg", "fire;Fire;Space\r\n");
  // The link is not http or https, so it must not be opened; the game is expected to log a line
  // naming it instead.
  folder.WriteFile("play.url", "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n");
  LogRecorder log;
  exitCode = RunGame();
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(openedUrls.empty());
  EXPECT_TRUE(log.Contains("play.url: \"file:///etc/passwd\" is not an http or https link; it is not opened"));
}

// A window that closes itself only as a last resort, counting the passes.
class PatientWindows : public CPMessageQueue {
 public:
  // The window closes itself only after 100000 peeks, so the test cannot hang if the signal is
  // missed. If the peek count stays below this, the close came from the signal.
  static constexpr int LAST_RESORT = 100000;
  explicit PatientWindows(int& peeks) : peeks(peeks) {}
  bool PeekMessage() override {
    if (++peeks == LAST_RESORT) {
      Post({WindowMessageType::Close, 0});
    }
    return CPMessageQueue::PeekMessage();
  }

 private:
  int& peeks;
};

// A terminate signal while the main script loops without yielding: the
// step is cut short, the window closes, and the game ends in order with its
// settings and bindings written.
TEST_F(ShellTest, ATerminateSignalDuringALoopingScriptEndsTheGameInOrder) {
  folder.WriteFile("play.url", "");
  folder.WriteFile("Actions.cfg", "fire;Fire;Space\r\n");
  folder.WriteFile("Data/Scripts/list.dat", "main t_system\r\n");
  folder.WriteFile("Data/Scripts/main.lua", "print('looping') while true do end");
  int peeks = 0;
  GetPlatformServices().createWindowSystem = [&peeks]() { return std::make_unique<PatientWindows>(peeks); };
  std::vector<std::string> lines;
  // SetSink returns the sink it replaces, which is restored right after the run. The new sink
  // keeps every line and raises SIGTERM when the script prints "looping".
  const CPLog::Sink previous = CPLog::GetInstance().SetSink([&lines](int, const std::string& text) {
    lines.push_back(text);
    // The signal comes as the script goes into its loop.
    if (text == "looping\n") {
      std::raise(SIGTERM);
    }
  });
  exitCode = RunGame();
  CPLog::GetInstance().SetSink(previous);
  // The flag is read, then cleared, so no later test starts with a termination still pending.
  const bool signalled = TerminationRequested();
  ClearTerminationRequest();

  ASSERT_TRUE(signalled) << "the handler took the signal";
  EXPECT_EQ(exitCode, 0);
  EXPECT_LT(peeks, PatientWindows::LAST_RESORT) << "the signal closed the window";
  bool cutShort = false;
  for (const std::string& line : lines) {
    // The test looks for the cut-short message in every logged line, not only the lines carrying
    // the "[app] " prefix.
    cutShort = cutShort || line.find("main: the game is ending: the script's step was cut short") != std::string::npos;
  }
  EXPECT_TRUE(cutShort) << "the looping step was cut short";
  EXPECT_EQ(folder.ReadFile("config.cfg"), kDefaultConfig);
  EXPECT_EQ(folder.ReadFile("Actions.cfg"), "fire;Fire;Space\r\n");
}

}  // namespace
