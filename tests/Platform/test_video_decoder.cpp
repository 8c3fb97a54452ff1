// The video decoder: pictures of a generated clip, timing by the caller's
// clock, the end of a clip, late-starting timestamps, clips with no declared
// frame rate, and files that are not clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/VideoDecoder.h"
#include "Platform/VideoEncoder.h"
#include "TestSupport.h"

namespace {

// At 20 frames and 25 per second, the clip lasts 0.8 s and each frame is due 0.04 s after the
// previous one.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 25;
constexpr int kFrames = 20;
// The encoder is lossy: flat colours come back within this much per channel.
constexpr int kTolerance = 12;

// The fields are plain ints, so the differences in Near can go negative before std::abs.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// The picture is RGBA with 4 bytes per pixel, in rows of GetWidth pixels, top row first. It holds
// nothing until an Advance has shown a frame, so call this only after HasFrame.
Rgb Probe(const VideoDecoder& decoder, int x, int y) {
  const uint8_t* pixel = decoder.GetFrameRGBA() + (static_cast<size_t>(y) * decoder.GetWidth() + x) * 4;
  return Rgb{pixel[0], pixel[1], pixel[2]};
}

// Each channel may be off by up to kTolerance (12) on its own.
bool Near(const Rgb& actual, const Rgb& expected) {
  return std::abs(actual.r - expected.r) <= kTolerance && std::abs(actual.g - expected.g) <= kTolerance &&
         std::abs(actual.b - expected.b) <= kTolerance;
}

std::string Text(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The frame number the pattern's binary blocks carry.
int ReadCounter(const VideoDecoder& decoder) {
  const int width = decoder.GetWidth();
  const int y = decoder.GetHeight() * 5 / 6;
  int value = 0;
  for (int bit = 0; bit < VideoPattern::kCounterBits; ++bit) {
    const int x = bit * width / VideoPattern::kCounterBits + width / (2 * VideoPattern::kCounterBits);
    // A green value above 128 reads as a 1, which stays clear of the encoder's loss. The leftmost
    // block is the highest bit, and each later block shifts the value left once.
    value = value * 2 + (Probe(decoder, x, y).g > 128 ? 1 : 0);
  }
  return value;
}

// Mid-frame time of frame n of the evenly timed clip.
double MidFrame(int n) {
  // MidFrame(5) is 5.5 / 25 = 0.22 s, halfway between frame 5 at 0.20 and frame 6 at 0.24, well
  // away from both boundaries.
  return (n + 0.5) / kRate;
}

class VideoDecoderTest : public ::testing::Test {
 protected:
  // A failed ASSERT here returns only from this helper. The caller's later ASSERT on Open then
  // stops the test when the file was not written.
  void WriteClip(const std::string& name, VideoContainer container, bool withSound) {
    VideoClipDesc desc;
    desc.width = kWidth;
    desc.height = kHeight;
    desc.framesPerSecond = kRate;
    desc.frameCount = kFrames;
    desc.withSound = withSound;
    desc.container = container;
    std::string error;
    ASSERT_TRUE(WriteVideoPatternClip(name, desc, error)) << error;
  }

  // Every OpenClip test uses the MPEG program stream with sound under the same relative name.
  void OpenClip() {
    WriteClip("clip.mpg", VideoContainer::MpegProgramStream, true);
    ASSERT_TRUE(decoder.Open("clip.mpg")) << decoder.GetError();
  }

  // The tests write, read and rename plain relative names that folder then reads back, so those
  // names resolve inside the scratch folder. Members are destroyed in reverse order, so decoder
  // goes before folder.
  ScratchFolder folder;
  VideoDecoder decoder;
};

TEST_F(VideoDecoderTest, ReadsSizeAndFrameRate) {
  OpenClip();
  EXPECT_EQ(decoder.GetWidth(), kWidth);
  EXPECT_EQ(decoder.GetHeight(), kHeight);
  EXPECT_DOUBLE_EQ(decoder.GetFrameRate(), kRate);
  EXPECT_FALSE(decoder.HasFrame()) << "nothing is shown before the first Advance";
  EXPECT_EQ(decoder.GetFrameRGBA(), nullptr);
}

TEST_F(VideoDecoderTest, FramesHaveThePatternColoursTopRowFirst) {
  OpenClip();
  constexpr int kShownFrame = 5;
  ASSERT_TRUE(decoder.Advance(MidFrame(kShownFrame)));
  ASSERT_TRUE(decoder.HasFrame());

  // The moving bar is 40 pixels wide and starts at 8 pixels a frame.
  const int barCentre = kShownFrame * VideoPattern::kMovingBarStep + kWidth / 16;
  struct ProbeCase {
    const char* what;
    int x;
    int y;
    Rgb expected;
  };
  const ProbeCase cases[] = {
      {"red bar, top band", kWidth / 8, kHeight / 6, {255, 0, 0}},
      {"green bar, top band", 3 * kWidth / 8, kHeight / 6, {0, 255, 0}},
      {"blue bar, top band", 5 * kWidth / 8, kHeight / 6, {0, 0, 255}},
      {"white bar, top band", 7 * kWidth / 8, kHeight / 6, {255, 255, 255}},
      {"top row of the red bar", kWidth / 8, 2, {255, 0, 0}},
      {"moving yellow bar", barCentre, kHeight / 2, {255, 255, 0}},
      {"grey behind the moving bar", barCentre + kWidth / 4, kHeight / 2, {64, 64, 64}},
      {"counter bit 7 (0 for frame 5)", kWidth / 16, kHeight - 3, {0, 0, 0}},
      {"counter bit 0 (1 for frame 5)", kWidth - kWidth / 16, kHeight - 3, {255, 255, 255}},
  };
  for (const ProbeCase& c : cases) {
    const Rgb actual = Probe(decoder, c.x, c.y);
    EXPECT_TRUE(Near(actual, c.expected)) << c.what << " at (" << c.x << ", " << c.y << ") is " << Text(actual)
                                          << ", expected " << Text(c.expected);
  }
  EXPECT_EQ(ReadCounter(decoder), kShownFrame);
}

TEST_F(VideoDecoderTest, ShowsTheFrameDueAndDecodesNoMoreThanOneAhead) {
  OpenClip();
  // Times on, just after and between frame boundaries, and a pause in place.
  const double times[] = {0.0, 0.001, 0.039, 0.041, 0.041, 0.2, 0.21, 0.45, 0.7};
  int previousShown = 0;
  for (double t : times) {
    decoder.Advance(t);
    // The small epsilon keeps a product such as 0.2 × 25 from falling a hair below 5 and flooring
    // to 4.
    const int due = static_cast<int>(std::floor(t * kRate + 1e-9));
    ASSERT_TRUE(decoder.HasFrame());
    EXPECT_EQ(ReadCounter(decoder), due) << "the frame on show at " << t << " s";
    EXPECT_LE(decoder.GetFrameTime(), t) << "a frame never shows before its time";
    // Decoded may run at most one ahead of shown. The decoder looks one frame ahead but does not
    // race through the clip.
    EXPECT_LE(decoder.GetFramesDecoded(), decoder.GetFramesShown() + 1)
        << "at " << t << " s the decoder holds at most one frame it has not shown";
    EXPECT_GE(decoder.GetFramesShown(), previousShown);
    previousShown = decoder.GetFramesShown();
  }
}

TEST_F(VideoDecoderTest, LateStartingTimestampsCountFromTheFirstFrame) {
  // An MPEG program stream stamps its first frame about half a second in;
  // the clip still starts at clip time 0.
  OpenClip();
  // Advance returns true when a new picture goes on show. At time 0, frame 0 must show even though
  // its stream timestamp lies later.
  EXPECT_TRUE(decoder.Advance(0.0)) << "the first frame is due at once";
  EXPECT_EQ(ReadCounter(decoder), 0);
  EXPECT_DOUBLE_EQ(decoder.GetFrameTime(), 0.0);
}

TEST_F(VideoDecoderTest, EndsAfterTheLastFrameHasHadItsTime) {
  OpenClip();
  // MidFrame(19) is 0.78 s. The last frame is on show until 0.80, so the clip has not finished
  // yet.
  for (int n = 0; n < kFrames; ++n) {
    decoder.Advance(MidFrame(n));
    EXPECT_FALSE(decoder.IsFinished()) << "frame " << n << " is on show";
  }
  EXPECT_EQ(ReadCounter(decoder), kFrames - 1);
  EXPECT_FALSE(decoder.IsFinished()) << "the last frame still has half its time to run";
  // 20 / 25 + 0.001 = 0.801 s, just past the last frame's time.
  decoder.Advance(static_cast<double>(kFrames) / kRate + 0.001);
  EXPECT_TRUE(decoder.IsFinished());
  EXPECT_FALSE(decoder.Advance(100.0)) << "nothing changes after the end";
  EXPECT_TRUE(decoder.HasFrame()) << "the last picture stays";
  EXPECT_EQ(decoder.GetFramesShown(), kFrames);
}

TEST_F(VideoDecoderTest, CatchesUpAfterAStallOverSeveralCalls) {
  OpenClip();
  decoder.Advance(0.0);
  // A jump to 60 s, far past the 0.8 s clip, may not be caught up in a single call. Up to ten
  // calls are allowed below.
  decoder.Advance(60.0);
  EXPECT_LT(decoder.GetFramesShown(), kFrames) << "one call decodes a bounded number of frames";
  int calls = 1;
  while (!decoder.IsFinished() && calls < 10) {
    decoder.Advance(60.0);
    ++calls;
  }
  EXPECT_TRUE(decoder.IsFinished());
  EXPECT_EQ(ReadCounter(decoder), kFrames - 1) << "catching up ends on the last frame";
}

TEST_F(VideoDecoderTest, ClipWithoutFrameRatePlaysByItsTimestamps) {
  // Odd frames lie a third of a frame late, so no single rate fits them.
  WriteClip("clip.mkv", VideoContainer::MatroskaWithoutFrameRate, false);
  ASSERT_TRUE(decoder.Open("clip.mkv")) << decoder.GetError();
  EXPECT_EQ(decoder.GetFrameRate(), 0.0) << "the clip declares no rate";

  // Frame 1 is stamped a third of a frame late: 0.040 + 0.013 = 0.053 s. At 0.049 it is not yet
  // due, although 1/25 s has passed.
  const double nominal = 0.040;
  const double frameOne = nominal + 0.013;
  decoder.Advance(frameOne - 0.004);
  EXPECT_EQ(ReadCounter(decoder), 0) << "frame 1 is stamped later than 1/25 s";
  decoder.Advance(frameOne + 0.001);
  EXPECT_EQ(ReadCounter(decoder), 1);
  // Even frames keep their nominal times, so 0.081 s shows frame 2.
  decoder.Advance(2 * nominal + 0.001);
  EXPECT_EQ(ReadCounter(decoder), 2);
  for (int i = 0; i < 100 && !decoder.IsFinished(); ++i) {
    // The clock moves on in 0.05 s steps from 0.08 for up to 100 calls, far past the clip's end.
    // Playback must still show every one of the 20 frames.
    decoder.Advance(2 * nominal + 0.05 * i);
  }
  EXPECT_TRUE(decoder.IsFinished());
  EXPECT_EQ(decoder.GetFramesShown(), kFrames);
}

TEST_F(VideoDecoderTest, RewindStartsOverFromTheFirstFrame) {
  OpenClip();
  decoder.Advance(MidFrame(7));
  // Rewind clears the picture on show until the next Advance.
  ASSERT_TRUE(decoder.Rewind());
  EXPECT_FALSE(decoder.HasFrame());
  decoder.Advance(0.0);
  EXPECT_EQ(ReadCounter(decoder), 0);
}

TEST_F(VideoDecoderTest, FilesThatAreNotClipsFailToOpen) {
  folder.WriteFile("text.mpg", "this is not a video clip at all\n");
  folder.WriteFile("empty.mpg", "");
  folder.WriteFile("folder.mpg/inside.txt", "x");
  // A missing file, text, an empty file, and a folder named like a clip: each must fail with a
  // reason and leave nothing playable.
  for (const char* name : {"missing.mpg", "text.mpg", "empty.mpg", "folder.mpg"}) {
    VideoDecoder d;
    EXPECT_FALSE(d.Open(name)) << name;
    EXPECT_FALSE(d.GetError().empty()) << name << " gives a reason";
    EXPECT_FALSE(d.IsOpen());
    EXPECT_FALSE(d.Advance(1.0));
    EXPECT_FALSE(d.HasFrame());
  }
}

// A clip named as MPEG is first opened as one; a clip of another kind under
// that name still opens and plays.
TEST_F(VideoDecoderTest, AClipThatIsNotWhatItsNameSaysStillPlays) {
  WriteClip("other.mkv", VideoContainer::MatroskaWithoutFrameRate, false);
  // The Matroska bytes keep their content under a .mpg name.
  std::filesystem::rename("other.mkv", "other.mpg");
  ASSERT_TRUE(decoder.Open("other.mpg")) << decoder.GetError();
  EXPECT_EQ(decoder.GetWidth(), kWidth);
  EXPECT_EQ(decoder.GetHeight(), kHeight);
  decoder.Advance(MidFrame(0));
  EXPECT_TRUE(decoder.HasFrame());
}

TEST_F(VideoDecoderTest, ATruncatedClipShowsWhatItHasAndEnds) {
  WriteClip("whole.mpg", VideoContainer::MpegProgramStream, true);
  // Only the first half of the bytes is kept, so the frames stop partway through.
  const std::string bytes = folder.ReadFile("whole.mpg");
  folder.WriteFile("half.mpg", bytes.substr(0, bytes.size() / 2));
  ASSERT_TRUE(decoder.Open("half.mpg")) << decoder.GetError();
  double t = 0.0;
  // Up to 200 calls in 0.02 s steps reach 4 s, far past the 0.8 s a whole clip would take.
  for (int i = 0; i < 200 && !decoder.IsFinished(); ++i, t += 0.02) {
    decoder.Advance(t);
  }
  EXPECT_TRUE(decoder.IsFinished()) << "a cut-off file ends instead of waiting for frames that never come";
  EXPECT_TRUE(decoder.HasFrame());
  EXPECT_GT(decoder.GetFramesShown(), 0);
  EXPECT_LT(decoder.GetFramesShown(), kFrames);
}

TEST_F(VideoDecoderTest, FindsTheFileWhateverTheCaseAndSeparators) {
  WriteClip("Clip.mpg", VideoContainer::MpegProgramStream, false);
  std::filesystem::create_directories("Data/Video");
  std::filesystem::rename("Clip.mpg", "Data/Video/Clip.mpg");
  // Both the backslashes and the case differ from the file on disk at Data/Video/Clip.mpg.
  EXPECT_TRUE(decoder.Open("data\\video\\CLIP.MPG")) << decoder.GetError();
}

// Root mean square of the samples for clip times [from, to) of a mono track
// handed out from clip time 0.
double Rms(const std::vector<int16_t>& samples, int rate, double from, double to) {
  // Clip times map to sample indexes by multiplying by the rate, and the end is clamped to what
  // was handed out. The result is scaled to full scale 32768, and an empty range returns 0.
  const size_t first = static_cast<size_t>(from * rate);
  const size_t last = std::min(samples.size(), static_cast<size_t>(to * rate));
  double sum = 0.0;
  for (size_t i = first; i < last; ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
  }
  return last > first ? std::sqrt(sum / static_cast<double>(last - first)) / 32768.0 : 0.0;
}

// Sign changes a second over clip times [from, to): twice the pitch of a tone.
double CrossingsPerSecond(const std::vector<int16_t>& samples, int rate, double from, double to) {
  const size_t first = static_cast<size_t>(from * rate);
  const size_t last = std::min(samples.size(), static_cast<size_t>(to * rate));
  int crossings = 0;
  // A sign change is counted between each pair of neighbours, so a 440 Hz tone crosses about 880
  // times a second.
  for (size_t i = first + 1; i < last; ++i) {
    crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
  }
  // This divides by the requested span, not by the samples actually present, so a short track
  // reads lower.
  return crossings / (to - from);
}

TEST_F(VideoDecoderTest, HandsOutTheClipSoundInStepWithTheClock) {
  // The generated sound is a 440 Hz tone at a quarter of full scale for the
  // first fifth of every second, silence otherwise.
  struct ContainerCase {
    const char* name;
    VideoContainer container;
  };
  const ContainerCase cases[] = {{"clip.mpg", VideoContainer::MpegProgramStream},
                                 {"clip.mkv", VideoContainer::MatroskaWithoutFrameRate}};
  for (const ContainerCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteClip(c.name, c.container, true);
    VideoDecoder d;
    ASSERT_TRUE(d.Open(c.name)) << d.GetError();
    ASSERT_TRUE(d.HasAudio());
    EXPECT_EQ(d.GetAudioChannels(), 1);
    const int rate = d.GetAudioSampleRate();
    // Both containers are expected to carry mono 44100 Hz sound.
    ASSERT_EQ(rate, 44100);

    // Like the player: the clock moves in small steps and the sound is taken
    // a little ahead of it.
    std::vector<int16_t> sound;
    for (double t = 0.0; t < 0.7; t += 0.02) {
      d.Advance(t);
      // ReadAudio appends up to the given clip time, reading 0.1 s ahead of the clock.
      d.ReadAudio(t + 0.1, sound);
      // The running total must equal floor((t + 0.1) × 44100); at t = 0 that is 4410 samples.
      EXPECT_EQ(static_cast<int64_t>(sound.size()), static_cast<int64_t>(std::floor((t + 0.1) * rate)))
          << "at " << t << " s the sound is handed out up to the wanted time, without gaps";
    }
    // A sine at a quarter of full scale has an RMS of 0.25 / √2 ≈ 0.177. The window 0.02–0.18 lies
    // inside the tone's first fifth of a second.
    EXPECT_NEAR(Rms(sound, rate, 0.02, 0.18), 0.25 / std::sqrt(2.0), 0.02) << "the tone plays from the clip's start";
    EXPECT_NEAR(CrossingsPerSecond(sound, rate, 0.02, 0.18), 880.0, 30.0) << "at its own pitch and rate";
    // From 0.25 to 0.7 s the tone is off, so only encoder noise under 0.01 may remain.
    EXPECT_LT(Rms(sound, rate, 0.25, 0.7), 0.01) << "and stops after a fifth of a second";
  }
}

TEST_F(VideoDecoderTest, SoundNobodyTakesIsDroppedAsTheClockPasses) {
  OpenClip();
  // The clock reaches 0.5 s without any sound being taken.
  for (int step = 0; step <= 10; ++step) {
    decoder.Advance(0.05 * step);
  }
  std::vector<int16_t> sound;
  // Sound from before 0.5 was dropped, so reading to 0.6 hands out 0.1 s, which is 4410 frames at
  // 44100 Hz.
  const int frames = decoder.ReadAudio(0.6, sound);
  const int rate = decoder.GetAudioSampleRate();
  EXPECT_NEAR(frames, rate / 10, 1) << "only the sound from the clock on is handed out";
  EXPECT_NEAR(decoder.GetAudioReadTime(), 0.6, 1.0 / rate);
  EXPECT_EQ(decoder.ReadAudio(0.6, sound), 0) << "nothing is handed out twice";
  // Times at or before the read point, negative times and NaN all hand out nothing.
  EXPECT_EQ(decoder.ReadAudio(-1.0, sound), 0);
  EXPECT_EQ(decoder.ReadAudio(NAN, sound), 0);
}

TEST_F(VideoDecoderTest, SoundEndsWithTheTrackAndStartsOverOnRewind) {
  OpenClip();
  std::vector<int16_t> sound;
  // The clock runs to 1.95 s, reading 0.1 s ahead each time, well past the 0.8 s clip.
  for (double t = 0.0; t < 2.0; t += 0.05) {
    decoder.Advance(t);
    decoder.ReadAudio(t + 0.1, sound);
  }
  EXPECT_TRUE(decoder.IsFinished());
  const double clipSeconds = static_cast<double>(kFrames) / kRate;
  // 0.8 s of sound is expected, within the range 0.75–0.9 s.
  EXPECT_GE(sound.size(), static_cast<size_t>((clipSeconds - 0.05) * decoder.GetAudioSampleRate()));
  EXPECT_LE(sound.size(), static_cast<size_t>((clipSeconds + 0.1) * decoder.GetAudioSampleRate()))
      << "the sound ends with its track, no silence is made up after it";

  ASSERT_TRUE(decoder.Rewind());
  sound.clear();
  decoder.Advance(0.0);
  decoder.ReadAudio(0.1, sound);
  // The tone sounds in the first fifth of every second, so 0–0.1 s after rewinding must be loud
  // again.
  EXPECT_GT(Rms(sound, decoder.GetAudioSampleRate(), 0.0, 0.1), 0.1) << "the tone plays again from the start";
}

TEST_F(VideoDecoderTest, SoundThatTurnsFromStereoToMonoMidClipKeepsPlaying) {
  // A clip spliced from two sources: its sound frames change their channel
  // layout halfway. The converter made for the first frames must not be fed
  // the later ones.
  VideoClipDesc desc;
  desc.frameCount = 50;
  desc.withSound = true;
  desc.steadyTone = true;
  desc.stereoThenMono = true;
  std::string error;
  ASSERT_TRUE(WriteVideoPatternClip("spliced.mpg", desc, error)) << error;
  ASSERT_TRUE(decoder.Open("spliced.mpg")) << decoder.GetError();
  ASSERT_TRUE(decoder.HasAudio());
  // The samples are interleaved by the channel count the decoder reports, so every channels-th
  // sample belongs to the first channel.
  const int channels = decoder.GetAudioChannels();
  const int rate = decoder.GetAudioSampleRate();
  std::vector<int16_t> sound;
  for (double t = 0.0; t < 2.2; t += 0.05) {
    decoder.Advance(t);
    decoder.ReadAudio(t + 0.1, sound);
  }
  EXPECT_TRUE(decoder.IsFinished());
  // A partial sample frame at the end would throw off the interleaving below.
  ASSERT_EQ(sound.size() % static_cast<size_t>(channels), 0u) << "whole sample frames only";
  std::vector<int16_t> left;
  for (size_t i = 0; i < sound.size(); i += static_cast<size_t>(channels)) {
    left.push_back(sound[i]);
  }
  // The converter may spread the mono half over both sides at a lower level.
  EXPECT_GT(Rms(left, rate, 0.2, 0.8), 0.1) << "the stereo half plays";
  EXPECT_GT(Rms(left, rate, 1.2, 1.8), 0.1) << "and so does the mono half";
}

TEST_F(VideoDecoderTest, AClipWithoutSoundHandsOutNone) {
  WriteClip("silent.mpg", VideoContainer::MpegProgramStream, false);
  ASSERT_TRUE(decoder.Open("silent.mpg")) << decoder.GetError();
  EXPECT_FALSE(decoder.HasAudio());
  // A clip with no sound reports 0 channels and a rate of 0, so the caller can skip audio set-up.
  EXPECT_EQ(decoder.GetAudioChannels(), 0);
  EXPECT_EQ(decoder.GetAudioSampleRate(), 0);
  std::vector<int16_t> sound;
  decoder.Advance(0.0);
  EXPECT_EQ(decoder.ReadAudio(0.5, sound), 0);
  EXPECT_TRUE(sound.empty());
  decoder.Advance(MidFrame(3));
  EXPECT_EQ(ReadCounter(decoder), 3) << "the pictures play as before";
}

TEST(VideoEncoderTest, RefusesUnusableDescriptions) {
  ScratchFolder folder;
  struct BadCase {
    const char* what;
    int width;
    int height;
    int rate;
    int frames;
  };
  // Each case breaks one rule: an odd width, a tiny picture, no frames, a zero rate, or a negative
  // width.
  const BadCase cases[] = {
      {"odd width", 321, 240, 25, 10}, {"tiny", 8, 8, 25, 10},         {"no frames", 320, 240, 25, 0},
      {"zero rate", 320, 240, 0, 10},  {"negative", -320, 240, 25, 10},
  };
  for (const BadCase& c : cases) {
    VideoClipDesc desc;
    desc.width = c.width;
    desc.height = c.height;
    desc.framesPerSecond = c.rate;
    desc.frameCount = c.frames;
    std::string error;
    EXPECT_FALSE(WriteVideoPatternClip("bad.mpg", desc, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // A refused description must not leave a partly written file behind.
    EXPECT_FALSE(folder.Exists("bad.mpg")) << c.what << " leaves no file";
  }
  VideoClipDesc good;
  std::string error;
  // The path runs through folders that do not exist, so the write must fail with a reason.
  EXPECT_FALSE(WriteVideoPatternClip("no/such/folder/clip.mpg", good, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
