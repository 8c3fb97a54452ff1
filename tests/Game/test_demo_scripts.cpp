// The demo's start-up and menu scripts around the opening clip, run as the
// game runs them: the clip's own screen shows it, a key (Esc included) skips
// the clip and takes it off the screen at once without ending the game, and
// unattended runs never show it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Core/Kernel.h"
#include "Interface/PInterface.h"
#include "Interface/PWindow.h"
#include "Platform/VideoEncoder.h"
#include "Render/PAVIPlayer.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "SourceTree.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

fs::path ContentScripts() {
  return SourceTree() / "content" / "data" / "Scripts";
}

fs::path ContentScreens() {
  return SourceTree() / "content" / "data" / "Interface";
}

// Whether the screen of that name is up: shown, with a window to show.
bool ScreenShown(const std::string& name) {
  for (const CPInterface* screen : LiveInterfaces) {
    if (screen->name == name && screen->IsScreenActive() && !screen->windowList.empty()) {
      return true;
    }
  }
  return false;
}

// Sets an environment variable for the life of the object (unset when null).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name(name) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() { unsetenv(name); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name;
};

// Runs a callback with the frame number at every pass, after the scripts.
class Frames : public IPTask {
 public:
  explicit Frames(std::function<void(int)> onFrame) : onFrame(std::move(onFrame)) { priority = 100000; }
  void Update() override { onFrame(++frame); }
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "Frames"; }

 private:
  std::function<void(int)> onFrame;
  int frame = 0;
};

class OpeningClip : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories("Data/Video");
    fs::copy(ContentScripts(), "Data/Scripts", fs::copy_options::recursive);
    fs::copy(ContentScreens(), "Data/Interface", fs::copy_options::recursive);
    VideoClipDesc desc;
    desc.frameCount = 25;
    std::string error;
    ASSERT_TRUE(WriteVideoPatternClip("Data/Video/intro.mpg", desc, error)) << error;
  }

  void TearDown() override {
    player = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Runs the game's scripts for 12 frames; at frame 4 the key (if any) goes to
  // the interface scripts as the window procedure sends it. Returns the
  // number of frames that ran: fewer when the scripts ended the game.
  int Run(int key) {
    int lastFrame = 0;
    {
      CPKernel kernel;
      CPScriptManager scripts;
      EXPECT_TRUE(scripts.LoadScriptList());
      CPRef<CPLuaScript> main = scripts.GetScript("main");
      main->SetPriority(20);
      kernel.AddTask(main);
      CPRef<Frames> frames(new Frames([&](int frame) {
        lastFrame = frame;
        if (frame == 2) {
          playingBeforeKey = player->IsPlaying();
          shownBeforeKey = ScreenShown("intro");
          for (const CPInterface* screen : LiveInterfaces) {
            if (screen->name == "intro" && screen->windowList.size() == 1) {
              const CPWindow& clip = *screen->windowList[0];
              clipScreen = ClipPicture{clip.w, clip.h, clip.GetVertices()[2].tex0.x, clip.GetVertices()[2].tex0.y};
            }
          }
        }
        if (frame == 4 && key != 0) {
          scripts.SendCommandByCategory("interface", "key", std::to_string(key));
        }
        if (frame == 6) {
          playingAfterKey = player->IsPlaying();
          shownAfterKey = ScreenShown("intro");
        }
        if (frame == 12) {
          kernel.KillAllTasks();
        }
      }));
      kernel.AddTask(frames);
      kernel.Execute();
    }
    IPMMObject::CollectGarbage();
    return lastFrame;
  }

  ScratchFolder folder;
  ManualClock clock;  // the clip stands still: only a skip can end it
  LogRecorder log;
  CPRef<CPAVIPlayer> player{new CPAVIPlayer()};
  bool playingBeforeKey = false;
  bool playingAfterKey = false;
  bool shownBeforeKey = false;
  bool shownAfterKey = false;
  // The clip's screen: its one window's size, and the texture coordinates
  // of its bottom right corner.
  struct ClipPicture {
    float w = 0.0f;
    float h = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
  } clipScreen;
};

TEST_F(OpeningClip, AnyKeyEscIncludedSkipsTheClipOffTheScreenAndTheGameGoesOn) {
  ScopedEnv frames("KORDAVAN_DEMO_FRAMES", nullptr);
  ScopedEnv mission("KORDAVAN_DEMO_MISSION", nullptr);
  struct Case {
    const char* what;
    int key;
  };
  const Case cases[] = {{"Esc", 27}, {"space", 32}, {"Enter", 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_EQ(Run(c.key), 12) << "a key during the clip never ends the game";
    EXPECT_TRUE(playingBeforeKey) << "the clip opens the game";
    EXPECT_TRUE(shownBeforeKey) << "the clip's screen shows it";
    EXPECT_FALSE(playingAfterKey) << "a skipped clip leaves the screen at once";
    EXPECT_FALSE(shownAfterKey) << "and its screen with it";
    EXPECT_TRUE(log.Contains("main: the opening clip was skipped"));
    EXPECT_TRUE(log.Contains("main: the menu shows 7 buttons, 2 of them locked")) << "the menu comes up in its place";
    EXPECT_FALSE(log.Contains("main: chosen")) << "the key that skipped the clip chooses nothing";
  }
}

// The clip the build makes is 320 x 240, as is the one here; the player
// keeps it at the top left of a texture of 512 x 256. Its screen shows the
// whole of it, and nothing past it, over the whole 640 x 480 screen.
TEST_F(OpeningClip, ItsScreenShowsTheWholeClipOverTheScreen) {
  ScopedEnv frames("KORDAVAN_DEMO_FRAMES", nullptr);
  ScopedEnv mission("KORDAVAN_DEMO_MISSION", nullptr);
  Run(0);
  ASSERT_TRUE(shownBeforeKey);
  EXPECT_FLOAT_EQ(clipScreen.w, 640.0f);
  EXPECT_FLOAT_EQ(clipScreen.h, 480.0f);
  EXPECT_FLOAT_EQ(clipScreen.u, 320.0f / static_cast<float>(CPAVIPlayer::PowerOfTwoAbove(320)));
  EXPECT_FLOAT_EQ(clipScreen.v, 240.0f / static_cast<float>(CPAVIPlayer::PowerOfTwoAbove(240)));
}

TEST_F(OpeningClip, UnattendedRunsSkipIt) {
  struct Case {
    const char* variable;
    const char* value;
  };
  const Case cases[] = {{"KORDAVAN_DEMO_FRAMES", "1000"}, {"KORDAVAN_DEMO_MISSION", "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    ScopedEnv frames("KORDAVAN_DEMO_FRAMES", nullptr);
    ScopedEnv mission("KORDAVAN_DEMO_MISSION", nullptr);
    ScopedEnv unattended(c.variable, c.value);
    Run(0);
    EXPECT_FALSE(playingBeforeKey) << "no clip is shown to nobody";
    EXPECT_FALSE(playingAfterKey);
    EXPECT_FALSE(shownBeforeKey || shownAfterKey);
  }
}

}  // namespace
