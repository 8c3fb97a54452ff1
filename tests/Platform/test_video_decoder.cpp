// The video decoder: pictures of a generated clip, timing by the caller's
// clock, the end of a clip, late-starting timestamps, clips with no declared
// frame rate, and files that are not clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/VideoDecoder.h"
#include "Platform/VideoEncoder.h"
#include "TestSupport.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kRate = 25;
constexpr int kFrames = 20;
// The encoder is lossy: flat colours come back within this much per channel.
constexpr int kTolerance = 12;

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

Rgb Probe(const VideoDecoder& decoder, int x, int y) {
  const uint8_t* pixel = decoder.GetFrameRGBA() + (static_cast<size_t>(y) * decoder.GetWidth() + x) * 4;
  return Rgb{pixel[0], pixel[1], pixel[2]};
}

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
    value = value * 2 + (Probe(decoder, x, y).g > 128 ? 1 : 0);
  }
  return value;
}

// Mid-frame time of frame n of the evenly timed clip.
double MidFrame(int n) {
  return (n + 0.5) / kRate;
}

class VideoDecoderTest : public ::testing::Test {
 protected:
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

  void OpenClip() {
    WriteClip("clip.mpg", VideoContainer::MpegProgramStream, true);
    ASSERT_TRUE(decoder.Open("clip.mpg")) << decoder.GetError();
  }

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
    const int due = static_cast<int>(std::floor(t * kRate + 1e-9));
    ASSERT_TRUE(decoder.HasFrame());
    EXPECT_EQ(ReadCounter(decoder), due) << "the frame on show at " << t << " s";
    EXPECT_LE(decoder.GetFrameTime(), t) << "a frame never shows before its time";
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
  EXPECT_TRUE(decoder.Advance(0.0)) << "the first frame is due at once";
  EXPECT_EQ(ReadCounter(decoder), 0);
  EXPECT_DOUBLE_EQ(decoder.GetFrameTime(), 0.0);
}

TEST_F(VideoDecoderTest, EndsAfterTheLastFrameHasHadItsTime) {
  OpenClip();
  for (int n = 0; n < kFrames; ++n) {
    decoder.Advance(MidFrame(n));
    EXPECT_FALSE(decoder.IsFinished()) << "frame " << n << " is on show";
  }
  EXPECT_EQ(ReadCounter(decoder), kFrames - 1);
  EXPECT_FALSE(decoder.IsFinished()) << "the last frame still has half its time to run";
  decoder.Advance(static_cast<double>(kFrames) / kRate + 0.001);
  EXPECT_TRUE(decoder.IsFinished());
  EXPECT_FALSE(decoder.Advance(100.0)) << "nothing changes after the end";
  EXPECT_TRUE(decoder.HasFrame()) << "the last picture stays";
  EXPECT_EQ(decoder.GetFramesShown(), kFrames);
}

TEST_F(VideoDecoderTest, CatchesUpAfterAStallOverSeveralCalls) {
  OpenClip();
  decoder.Advance(0.0);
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

  const double nominal = 0.040;
  const double frameOne = nominal + 0.013;
  decoder.Advance(frameOne - 0.004);
  EXPECT_EQ(ReadCounter(decoder), 0) << "frame 1 is stamped later than 1/25 s";
  decoder.Advance(frameOne + 0.001);
  EXPECT_EQ(ReadCounter(decoder), 1);
  decoder.Advance(2 * nominal + 0.001);
  EXPECT_EQ(ReadCounter(decoder), 2);
  for (int i = 0; i < 100 && !decoder.IsFinished(); ++i) {
    decoder.Advance(2 * nominal + 0.05 * i);
  }
  EXPECT_TRUE(decoder.IsFinished());
  EXPECT_EQ(decoder.GetFramesShown(), kFrames);
}

TEST_F(VideoDecoderTest, RewindStartsOverFromTheFirstFrame) {
  OpenClip();
  decoder.Advance(MidFrame(7));
  ASSERT_TRUE(decoder.Rewind());
  EXPECT_FALSE(decoder.HasFrame());
  decoder.Advance(0.0);
  EXPECT_EQ(ReadCounter(decoder), 0);
}

TEST_F(VideoDecoderTest, FilesThatAreNotClipsFailToOpen) {
  folder.WriteFile("text.mpg", "this is not a video clip at all\n");
  folder.WriteFile("empty.mpg", "");
  folder.WriteFile("folder.mpg/inside.txt", "x");
  for (const char* name : {"missing.mpg", "text.mpg", "empty.mpg", "folder.mpg"}) {
    VideoDecoder d;
    EXPECT_FALSE(d.Open(name)) << name;
    EXPECT_FALSE(d.GetError().empty()) << name << " gives a reason";
    EXPECT_FALSE(d.IsOpen());
    EXPECT_FALSE(d.Advance(1.0));
    EXPECT_FALSE(d.HasFrame());
  }
}

TEST_F(VideoDecoderTest, ATruncatedClipShowsWhatItHasAndEnds) {
  WriteClip("whole.mpg", VideoContainer::MpegProgramStream, true);
  const std::string bytes = folder.ReadFile("whole.mpg");
  folder.WriteFile("half.mpg", bytes.substr(0, bytes.size() / 2));
  ASSERT_TRUE(decoder.Open("half.mpg")) << decoder.GetError();
  double t = 0.0;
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
  EXPECT_TRUE(decoder.Open("data\\video\\CLIP.MPG")) << decoder.GetError();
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
    EXPECT_FALSE(folder.Exists("bad.mpg")) << c.what << " leaves no file";
  }
  VideoClipDesc good;
  std::string error;
  EXPECT_FALSE(WriteVideoPatternClip("no/such/folder/clip.mpg", good, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
