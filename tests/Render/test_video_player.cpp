// The video player task: frames at the pace of the clock, "video_end" once
// per clip (a clip that cannot be opened included), stopping, restarting,
// the kernel hook the script functions use, the size and volume rules, and
// the clip's sound on a loopback sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "Core/Settings.h"
#include "Platform/Audio.h"
#include "Platform/VideoEncoder.h"
#include "Render/PAVIPlayer.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "TestSupport.h"

namespace {

constexpr int kRate = 25;
constexpr int kFrames = 10;
constexpr double kStep = 0.02;

// The frame number in the pattern's binary blocks.
int ReadCounter(const CPAVIPlayer& player) {
  const int width = player.GetFrameWidth();
  const int y = player.GetFrameHeight() * 5 / 6;
  int value = 0;
  for (int bit = 0; bit < VideoPattern::kCounterBits; ++bit) {
    const int x = bit * width / VideoPattern::kCounterBits + width / (2 * VideoPattern::kCounterBits);
    value = value * 2 + (player.GetFrameRGBA()[(static_cast<size_t>(y) * width + x) * 4 + 1] > 128 ? 1 : 0);
  }
  return value;
}

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("Data/Video");
    VideoClipDesc desc;
    desc.framesPerSecond = kRate;
    desc.frameCount = kFrames;
    desc.withSound = true;
    std::string error;
    ASSERT_TRUE(WriteVideoPatternClip("Data/Video/clip.mpg", desc, error)) << error;
    watcher->Start();
    scripts.FileScript("watcher", watcher, {"interface"});
  }

  void TearDown() override {
    player = nullptr;
    watcher = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Commands the interface scripts have received since the last call.
  int TakeVideoEnds() {
    int ends = 0;
    while (watcher->NextCommand()) {
      const ScriptCommand* command = watcher->GetCurrentCommand();
      EXPECT_EQ(command->command, "video_end") << "the player sends nothing else";
      EXPECT_TRUE(command->params.empty()) << "video_end carries no parameters";
      ++ends;
    }
    return ends;
  }

  // Moves the clock on by a step and updates the player, n times.
  void Run(int updates) {
    for (int i = 0; i < updates; ++i) {
      clock.AdvanceSeconds(kStep);
      player->Update();
    }
  }

  ScratchFolder folder;
  ManualClock clock;
  CPScriptManager scripts;
  CPRef<CPLuaScript> watcher{new CPLuaScript()};
  CPRef<CPAVIPlayer> player{new CPAVIPlayer()};
};

TEST_F(VideoPlayerTest, IsTheSingletonSystemTask) {
  EXPECT_EQ(CPAVIPlayer::GetInstance(), player.Get());
  EXPECT_EQ(player->GetClassName(), "CPAVIPlayer");
  EXPECT_EQ(player->GetKind(), TASK_KIND_SYSTEM);
  EXPECT_FALSE(player->HasFrame());
  EXPECT_EQ(player->GetFrameRGBA(), nullptr);
}

TEST_F(VideoPlayerTest, PlaysAtTheClockAndSendsVideoEndOnce) {
  ASSERT_EQ(player->Play("clip.mpg"), S_OK);
  EXPECT_FALSE(player->IsPlaying()) << "Play prepares the clip; Start runs it";
  ASSERT_TRUE(player->Start());
  EXPECT_TRUE(player->IsPlaying());

  player->Update();
  ASSERT_TRUE(player->HasFrame()) << "the first frame shows at once";
  EXPECT_EQ(player->GetFrameWidth(), 320);
  EXPECT_EQ(player->GetFrameHeight(), 240);
  EXPECT_EQ(ReadCounter(*player), 0);
  const uint32_t firstSerial = player->GetFrameSerial();

  // 0.1 s later: frame 2 (0.08 s) is due, frame 3 (0.12 s) is not.
  Run(5);
  EXPECT_EQ(ReadCounter(*player), 2) << "the picture follows the clock, not the decoder's speed";
  EXPECT_NE(player->GetFrameSerial(), firstSerial) << "a new frame moves the serial";
  const uint32_t serial = player->GetFrameSerial();
  player->Update();
  EXPECT_EQ(player->GetFrameSerial(), serial) << "no time passed, no new frame";
  EXPECT_EQ(TakeVideoEnds(), 0);

  // The clip lasts 0.4 s; run well past it.
  Run(30);
  EXPECT_EQ(TakeVideoEnds(), 1) << "the end is reported exactly once";
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(ReadCounter(*player), kFrames - 1) << "the last picture stays";
  Run(10);
  EXPECT_EQ(TakeVideoEnds(), 0) << "later updates do nothing";
}

TEST_F(VideoPlayerTest, AClipThatCannotBeOpenedStillEndsOnce) {
  std::filesystem::create_directories("Data/Video/folder.mpg");
  folder.WriteFile("Data/Video/text.mpg", "not a clip");
  for (const char* name : {"missing.mpg", "text.mpg", "folder.mpg", "../clip.mpg", ""}) {
    EXPECT_EQ(player->Play(name), E_FAIL) << "[" << name << "]";
    player->Start();
    Run(5);
    EXPECT_EQ(TakeVideoEnds(), 1) << "[" << name << "]: a script waiting for the end must not hang";
    EXPECT_FALSE(player->HasFrame());
    EXPECT_FALSE(player->IsPlaying());
    player->Stop();
  }
}

TEST_F(VideoPlayerTest, StopEndsTheClipWithoutVideoEnd) {
  ASSERT_EQ(player->Play("clip.mpg"), S_OK);
  player->Start();
  Run(3);
  player->Stop();
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_TRUE(player->CanKill()) << "the kernel removes a stopped player";
  EXPECT_FALSE(player->IsStarted());
  Run(40);
  EXPECT_EQ(TakeVideoEnds(), 0);
}

// A stopped clip keeps no decoder; started again it opens anew and plays
// from its first frame to one end.
TEST_F(VideoPlayerTest, StopClosesTheClipAndAStartAfterItOpensItAgain) {
  ASSERT_EQ(player->Play("clip.mpg"), S_OK);
  EXPECT_TRUE(player->IsClipOpen());
  player->Start();
  Run(3);
  player->Stop();
  EXPECT_FALSE(player->IsClipOpen()) << "the decoder's memory goes with the clip";
  EXPECT_FALSE(player->HasFrame());
  player->Start();
  EXPECT_TRUE(player->IsClipOpen());
  EXPECT_TRUE(player->IsPlaying());
  player->Update();
  ASSERT_TRUE(player->HasFrame());
  EXPECT_EQ(ReadCounter(*player), 0);
  Run(40);
  EXPECT_EQ(TakeVideoEnds(), 1);
}

TEST_F(VideoPlayerTest, StartingAgainReplaysTheClipFromItsStart) {
  ASSERT_EQ(player->Play("clip.mpg"), S_OK);
  player->Start();
  Run(40);
  ASSERT_EQ(TakeVideoEnds(), 1);
  EXPECT_FALSE(player->Start()) << "the task still runs, so the start rule says no";
  EXPECT_TRUE(player->IsPlaying()) << "but the clip runs again from its start";
  player->Update();
  EXPECT_EQ(ReadCounter(*player), 0);
  Run(40);
  EXPECT_EQ(TakeVideoEnds(), 1) << "each run of the clip ends once";
}

TEST_F(VideoPlayerTest, ANewPlayDropsTheClipThatWasPlaying) {
  ASSERT_EQ(player->Play("clip.mpg"), S_OK);
  player->Start();
  Run(5);
  ASSERT_EQ(player->Play("clip.mpg"), S_OK);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FALSE(player->HasFrame()) << "the new clip has shown nothing yet";
  Run(40);
  EXPECT_EQ(TakeVideoEnds(), 0) << "the dropped clip does not report an end";
}

TEST_F(VideoPlayerTest, AStallMovesTheClipOnByAQuarterSecondAtMost) {
  ASSERT_EQ(player->Play("clip.mpg"), S_OK);
  player->Start();
  player->Update();
  clock.AdvanceSeconds(30.0);
  player->Update();
  EXPECT_TRUE(player->IsPlaying()) << "a stall (or a pause of the game) does not skip the clip";
  EXPECT_EQ(ReadCounter(*player), 6) << "0.25 s of a 25 frames a second clip";
}

TEST_F(VideoPlayerTest, PlayVideoRunsThePlayerInTheKernelAtPriority400) {
  {
    CPKernel kernel;
    CPAVIPlayer::PlayVideo("clip.mpg");
    EXPECT_TRUE(kernel.IsRunning(player.Get()));
    EXPECT_EQ(player->GetPriority(), 400);
    EXPECT_TRUE(player->IsPlaying());
    CPAVIPlayer::StopVideo();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_TRUE(player->CanKill());
  }
  {
    CPKernel kernel;
    CPAVIPlayer::PlayVideo("missing.mpg");
    EXPECT_TRUE(kernel.IsRunning(player.Get())) << "the task is added whatever Play answered";
    Run(2);
    EXPECT_EQ(TakeVideoEnds(), 1) << "and its end is reported once";
  }
}

TEST_F(VideoPlayerTest, PlayTakesTheSoundLevelFromTheVolumeSetting) {
  const float saved = soundVolume;
  soundVolume = 0.5f;
  player->Play("clip.mpg");
  EXPECT_EQ(player->GetSoundLevel(), -437);
  soundVolume = saved;
}

TEST_F(VideoPlayerTest, WithoutASoundDeviceAClipWithSoundPlaysItsFrames) {
  ASSERT_EQ(AudioDevice::GetCurrentId(), 0u);
  ASSERT_EQ(player->Play("clip.mpg"), S_OK);
  player->Start();
  Run(5);
  EXPECT_EQ(ReadCounter(*player), 2);
  EXPECT_FALSE(player->IsSounding());
  Run(30);
  EXPECT_EQ(TakeVideoEnds(), 1);
}

constexpr int kSoundRate = 44100;
// Mixed frames per update step.
constexpr int kFramesPerStep = static_cast<int>(kSoundRate * kStep);

// The clip's sound as the loopback device mixes it while the clock runs.
class VideoSoundTest : public VideoPlayerTest {
 protected:
  void SetUp() override {
    savedVolume = soundVolume;
    soundVolume = 1.0f;
    device = AudioDevice::OpenLoopback(kSoundRate);
    if (!device) {
      GTEST_SKIP() << "the sound library has no loopback device";
    }
    VideoPlayerTest::SetUp();
    // A steady tone that lasts a second beyond the pictures, so a sound not
    // stopped with the clip would be heard.
    VideoClipDesc desc;
    desc.framesPerSecond = kRate;
    desc.frameCount = kFrames;
    desc.withSound = true;
    desc.steadyTone = true;
    desc.extraSoundSeconds = 1.0;
    std::string error;
    ASSERT_TRUE(WriteVideoPatternClip("Data/Video/tone.mpg", desc, error)) << error;
    desc.withSound = false;
    ASSERT_TRUE(WriteVideoPatternClip("Data/Video/silent.mpg", desc, error)) << error;
  }

  void TearDown() override {
    VideoPlayerTest::TearDown();
    device.reset();
    soundVolume = savedVolume;
  }

  // Loudness (root mean square over both channels) of what the device mixes
  // while the clock moves on by `updates` steps.
  double RunAndListen(int updates) {
    double sum = 0.0;
    size_t count = 0;
    for (int i = 0; i < updates; ++i) {
      clock.AdvanceSeconds(kStep);
      player->Update();
      for (float v : device->Render(kFramesPerStep)) {
        sum += static_cast<double>(v) * v;
        ++count;
      }
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
  }

  // Starts a clip and listens to its first 0.2 s, past the mixer's ramps.
  double StartAndListen(const std::string& name) {
    EXPECT_EQ(player->Play(name), S_OK);
    player->Start();
    player->Update();
    RunAndListen(2);
    return RunAndListen(8);
  }

  std::unique_ptr<AudioDevice> device;
  float savedVolume = 0.0f;
};

// The tone is a quarter of full scale; silence is well under a hundredth.
constexpr double kHeard = 0.05;
constexpr double kSilent = 0.005;

TEST_F(VideoSoundTest, TheSoundPlaysWhileTheClipPlaysAndStopsAtItsEnd) {
  EXPECT_GT(StartAndListen("tone.mpg"), kHeard);
  EXPECT_TRUE(player->IsSounding());
  EXPECT_GT(RunAndListen(5), kHeard) << "and keeps playing in step with the pictures";
  EXPECT_EQ(TakeVideoEnds(), 0);
  // The clip lasts 0.4 s; its sound a second more.
  RunAndListen(10);
  ASSERT_EQ(TakeVideoEnds(), 1);
  EXPECT_FALSE(player->IsSounding());
  EXPECT_LT(RunAndListen(10), kSilent) << "the sound stops with the clip";
}

TEST_F(VideoSoundTest, StopSilencesTheClip) {
  EXPECT_GT(StartAndListen("tone.mpg"), kHeard);
  player->Stop();
  EXPECT_FALSE(player->IsSounding());
  EXPECT_LT(RunAndListen(5), kSilent) << "nothing queued ahead plays on";

  // A new Play drops the sound of the clip that was playing.
  EXPECT_GT(StartAndListen("tone.mpg"), kHeard);
  ASSERT_EQ(player->Play("tone.mpg"), S_OK);
  EXPECT_LT(RunAndListen(5), kSilent);
}

TEST_F(VideoSoundTest, TheLevelFollowsTheSoundVolume) {
  struct VolumeCase {
    float volume;
    double loudness;  // relative to full volume
  };
  // 0.5 is -437 hundredths of a decibel, 0 is -7000.
  const VolumeCase cases[] = {{0.5f, 0.6045}, {0.75f, 0.9694}, {0.0f, 0.0003}};
  const double full = StartAndListen("tone.mpg");
  ASSERT_GT(full, kHeard);
  for (const VolumeCase& c : cases) {
    soundVolume = c.volume;
    const double heard = StartAndListen("tone.mpg");
    EXPECT_NEAR(heard / full, c.loudness, 0.01) << "volume " << c.volume;
  }
}

TEST_F(VideoSoundTest, AClipWithoutSoundPlaysAsBefore) {
  EXPECT_LT(StartAndListen("silent.mpg"), kSilent);
  EXPECT_FALSE(player->IsSounding());
  EXPECT_EQ(ReadCounter(*player), 5) << "0.2 s of a 25 frames a second clip";
  RunAndListen(20);
  EXPECT_EQ(TakeVideoEnds(), 1);
}

TEST_F(VideoSoundTest, StartingAgainReplaysTheSoundFromItsStart) {
  EXPECT_GT(StartAndListen("tone.mpg"), kHeard);
  RunAndListen(20);
  ASSERT_EQ(TakeVideoEnds(), 1);
  player->Start();
  player->Update();
  RunAndListen(2);
  EXPECT_GT(RunAndListen(5), kHeard);
}

TEST(VideoPlayerRules, PowerOfTwoAboveIsStrictlyAbove) {
  const int cases[][2] = {{-5, 2}, {0, 2}, {1, 2}, {2, 4}, {3, 4}, {240, 256}, {255, 256},
                          {256, 512}, {320, 512}, {511, 512}, {512, 1024}};
  for (const auto& c : cases) {
    EXPECT_EQ(CPAVIPlayer::PowerOfTwoAbove(c[0]), c[1]) << "n = " << c[0];
  }
}

TEST(VideoPlayerRules, VolumeLawInHundredthsOfADecibel) {
  struct VolumeCase {
    float volume;
    int level;
  };
  const VolumeCase cases[] = {{1.0f, 0},     {0.5f, -437},  {0.0f, -7000}, {0.75f, -27},
                              {0.25f, -2214}, {2.0f, 0},    {-1.0f, -7000}, {NAN, -7000}};
  for (const VolumeCase& c : cases) {
    EXPECT_EQ(CPAVIPlayer::VolumeToHundredthsOfDb(c.volume), c.level) << "volume " << c.volume;
  }
}

}  // namespace
