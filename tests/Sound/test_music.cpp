// The music task: preparing, running and looping a streamed track from
// "Data\Music", and the music volume, on a loopback device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "Platform/MusicStream.h"
#include "SoundTestHelpers.h"
#include "Sound/PMusic.h"

using namespace soundtest;

namespace {

// Each test gets its own CPMusic on the loopback device. When the base fixture skipped, SetUp
// returns before making one.
class MusicTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    // GTEST_SKIP in the base SetUp only leaves that function, so this check keeps a skipped test
    // from building the music.
    if (IsSkipped()) {
      return;
    }
    music = new CPMusic();
    music->SetVolume(1.0f);
  }

  void TearDown() override {
    // The reference is dropped before CollectGarbage, so the music and its stream are freed while
    // the device is still open.
    music = nullptr;
    IPMMObject::CollectGarbage();
    LoopbackTest::TearDown();
  }

  // A stereo track of that many seconds at 22050 Hz.
  void WriteTrack(const std::string& name, double seconds, bool vorbis = false) {
    // The track is a 220 Hz sine with two equal interleaved channels. For example, 0.3 seconds
    // gives 6615 frames, which is 13230 samples.
    const int frames = static_cast<int>(seconds * 22050);
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      const auto value = static_cast<int16_t>(12000.0 * std::sin(2.0 * M_PI * 220.0 * i / 22050.0));
      samples[2 * static_cast<size_t>(i)] = value;
      samples[2 * static_cast<size_t>(i) + 1] = value;
    }
    std::filesystem::create_directories(folder.Path() / "Data" / "Music");
    ASSERT_TRUE(MusicStream::WriteFile((folder.Path() / "Data" / "Music" / name).string(), samples, 2, 22050, vorbis));
  }

  // Mixes in frame-sized steps, updating the task after each like the kernel.
  // Reports the highest position and the first position seen after the
  // track went back, to spot a restart.
  void RunFrames(double seconds, double* highest = nullptr, double* restartedAt = nullptr) {
    // Each step mixes 0.02 seconds, 882 device frames at 44100 Hz; 0.5 seconds gives 25 steps.
    const int steps = static_cast<int>(seconds / 0.02);
    double top = 0.0;
    for (int i = 0; i < steps; ++i) {
      Mix(0.02);
      music->Update();
      if (MusicStream* stream = music->GetStream()) {
        const double position = stream->GetPosition();
        // A restart is a position more than 0.05 below the highest seen so far. Only the first one
        // is kept, because restartedAt must still be negative.
        if (restartedAt != nullptr && *restartedAt < 0.0 && position + 0.05 < top) {
          *restartedAt = position;
        }
        top = std::max(top, position);
      }
    }
    if (highest != nullptr) {
      *highest = top;
    }
  }

  CPRef<CPMusic> music;
};

TEST_F(MusicTest, ALoopingTrackStartsAtTheNextUpdateAndStartsOverAfterItsEnd) {
  WriteTrack("theme.wav", 0.3);
  // Play opens and prepares the stream and returns S_OK, but it does not start it.
  EXPECT_EQ(music->Play("theme.wav", true), S_OK);
  EXPECT_TRUE(music->IsLoaded());
  EXPECT_EQ(music->GetFileName(), "theme.wav");
  EXPECT_FALSE(music->GetStream()->IsRunning()) << "Play only prepares";
  music->Update();
  EXPECT_TRUE(music->GetStream()->IsRunning()) << "the first update starts a looping track";

  double restartedAt = -1.0;
  double highest = 0.0;
  RunFrames(0.5, &highest, &restartedAt);
  EXPECT_GT(highest, 0.25) << "the track played to its end";
  EXPECT_GE(restartedAt, 0.0) << "and started over";
  EXPECT_LT(restartedAt, 0.1) << "from its beginning, within a frame or so";
  EXPECT_TRUE(music->GetStream()->IsSounding());
  EXPECT_GT(Loudness(Mix(0.02)), 0.05) << "and it is heard";
}

TEST_F(MusicTest, ATrackWithoutLoopPlaysOnceAndStaysAtItsBeginning) {
  WriteTrack("once.wav", 0.2);
  ASSERT_EQ(music->Play("once.wav", false), S_OK);
  music->Update();
  EXPECT_FALSE(music->GetStream()->IsRunning()) << "without looping the update does not start it";
  EXPECT_TRUE(music->Start()) << "the game's no-loop call starts it";
  RunFrames(0.4);
  EXPECT_FALSE(music->GetStream()->IsRunning()) << "stopped after its end";
  // A track played to its end without looping is stopped and rewound to 0, and it is silent.
  EXPECT_NEAR(music->GetStream()->GetPosition(), 0.0, 1e-9) << "at its beginning";
  EXPECT_LT(Loudness(Mix(0.02)), 1e-4);

  EXPECT_FALSE(music->Start()) << "already started as a task, so the kernel would not list it twice";
  double highest = 0.0;
  RunFrames(0.1, &highest);
  EXPECT_GT(highest, 0.05) << "Start plays it again from the beginning all the same";
  EXPECT_LT(highest, 0.15);
}

TEST_F(MusicTest, PlayingTheSameTrackAgainRestartsIt) {
  WriteTrack("theme.wav", 1.0);
  music->Play("theme.wav", true);
  RunFrames(0.3);
  EXPECT_GT(music->GetStream()->GetPosition(), 0.2);
  music->Play("theme.wav", true);
  EXPECT_NEAR(music->GetStream()->GetPosition(), 0.0, 1e-9);
}

TEST_F(MusicTest, AMissingTrackDropsTheCurrentOneAndPlaysNothing) {
  WriteTrack("theme.wav", 1.0);
  music->Play("theme.wav", true);
  RunFrames(0.1);
  EXPECT_EQ(music->Play("missing.ogg", true), E_FAIL);
  EXPECT_FALSE(music->IsLoaded());
  EXPECT_EQ(music->GetStream(), nullptr) << "the previous track is gone";
  EXPECT_EQ(music->GetFileName(), "missing.ogg") << "the name asked for is kept";
  RunFrames(0.1);
  EXPECT_LT(Loudness(Mix(0.02)), 1e-4);
  EXPECT_TRUE(music->Start()) << "Start with nothing loaded only applies the volume";

  EXPECT_EQ(music->Play("..\\config.cfg", true), E_FAIL) << "names outside Data\\Music are refused";
  folder.WriteFile("Data/Music/noise.ogg", "not music at all");
  EXPECT_EQ(music->Play("noise.ogg", true), E_FAIL) << "a file that cannot be decoded";
}

TEST_F(MusicTest, VolumeFollowsTheLawAndIsClamped) {
  WriteTrack("theme.wav", 1.0);
  music->Play("theme.wav", true);
  struct Case {
    float volume;
    float gain;
  } cases[] = {{1.0f, 1.0f}, {0.5f, 0.6045f}, {0.0f, 0.000316f}, {2.0f, 1.0f}, {-1.0f, 0.000316f}};
  for (const Case& c : cases) {
    EXPECT_EQ(music->SetVolume(c.volume), S_OK);
    EXPECT_NEAR(music->GetStream()->GetGain(), c.gain, 0.0005f) << "volume " << c.volume;
  }
  music->SetVolume(0.5f);
  // Playing again after SetVolume shows that the volume is kept by the task, not only by the
  // stream it was set on.
  music->Play("theme.wav", true);
  EXPECT_NEAR(music->GetStream()->GetGain(), 0.6045f, 0.0005f) << "a new track gets the stored volume";
}

TEST_F(MusicTest, StopRewindsAndTheKernelStopLeavesTheFlags) {
  WriteTrack("theme.wav", 1.0);
  music->Play("theme.wav", true);
  RunFrames(0.2);
  music->Stop();
  EXPECT_NEAR(music->GetStream()->GetPosition(), 0.0, 1e-9);
  EXPECT_FALSE(music->CanKill()) << "Stop does not mark the task";
}

TEST_F(MusicTest, OggVorbisTracksPlay) {
  WriteTrack("theme.ogg", 0.5, true);
  ASSERT_EQ(music->Play("theme.ogg", true), S_OK);
  EXPECT_NEAR(music->GetStream()->GetDuration(), 0.5, 0.01);
  double highest = 0.0;
  RunFrames(0.2, &highest);
  EXPECT_GT(highest, 0.15);
  EXPECT_GT(Loudness(Mix(0.02)), 0.05);
}

TEST(MusicTask, AddingItAgainListsItOnce) {
  CPKernel kernel;
  CPRef<CPMusic> music(new CPMusic());
  EXPECT_TRUE(kernel.AddTask(music));
  EXPECT_FALSE(kernel.AddTask(music)) << "a second add finds the task started";
  EXPECT_EQ(kernel.GetRunningTasks().size(), 1u) << "one node, one update a frame";
}

// No loopback device is opened here, so Play fails. Update, Start and Stop are still called after
// the failed Play, and Start returns true.
TEST(MusicWithoutDevice, PlayFailsQuietly) {
  ScratchFolder folder;
  folder.WriteFile("Data/Music/theme.ogg", "x");
  CPRef<CPMusic> music(new CPMusic());
  EXPECT_EQ(music->Play("theme.ogg", true), E_FAIL);
  music->Update();
  EXPECT_TRUE(music->Start());
  music->Stop();
}

}  // namespace
