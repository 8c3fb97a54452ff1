// The streaming sound source: pieces queued while it plays come out in order
// and at their gain, played buffers are used again, stopping silences it at
// once, and without a device it does nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Audio.h"

namespace {

constexpr int kRate = 44100;
// One piece: a tenth of a second, a whole number of the sine's periods.
constexpr int kPiece = 4410;

// A 441 Hz sine, 100 samples a period, in `channels` interleaved channels.
std::vector<int16_t> Sine(int frames, float amplitude, int channels = 1) {
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>(amplitude * 32767.0f * std::sin(2.0 * M_PI * i / 100.0));
    for (int c = 0; c < channels; ++c) {
      samples.push_back(value);
    }
  }
  return samples;
}

double Rms(const std::vector<float>& mixed) {
  double sum = 0.0;
  for (float v : mixed) {
    sum += static_cast<double>(v) * v;
  }
  return mixed.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mixed.size()));
}

class AudioStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = AudioDevice::OpenLoopback(kRate);
    if (!device) {
      GTEST_SKIP() << "the sound library has no loopback device";
    }
  }

  // Loudness of the next `frames` the device mixes.
  double Listen(int frames) { return Rms(device->Render(frames)); }

  std::unique_ptr<AudioDevice> device;
  std::vector<int16_t> piece = Sine(kPiece, 0.5f);
};

TEST_F(AudioStreamTest, PlaysWhatIsQueuedThenFallsSilent) {
  AudioStream stream;
  ASSERT_TRUE(stream.Create(1, kRate));
  EXPECT_TRUE(stream.IsValid());
  EXPECT_FALSE(stream.IsPlaying());
  stream.Play();
  EXPECT_FALSE(stream.IsPlaying()) << "nothing queued, nothing to play";

  ASSERT_TRUE(stream.Queue(piece.data(), kPiece));
  ASSERT_TRUE(stream.Queue(piece.data(), kPiece));
  EXPECT_EQ(stream.GetQueuedFrames(), 2 * kPiece);
  EXPECT_LT(Listen(kPiece), 0.01) << "queued sound waits for Play";
  stream.Play();
  EXPECT_TRUE(stream.IsPlaying());
  EXPECT_GT(Listen(kPiece), 0.1);
  EXPECT_NEAR(stream.GetQueuedFrames(), kPiece, 1);
  EXPECT_GT(Listen(kPiece), 0.1);
  EXPECT_LT(Listen(kPiece), 0.01) << "the queue has run dry";
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_EQ(stream.GetQueuedFrames(), 0);

  // A feeder that was late: what it queues next plays again.
  ASSERT_TRUE(stream.Queue(piece.data(), kPiece));
  stream.Play();
  EXPECT_GT(Listen(kPiece / 2), 0.1);
}

TEST_F(AudioStreamTest, PlayedBuffersAreUsedAgainAndAFullQueueRefuses) {
  AudioStream stream;
  ASSERT_TRUE(stream.Create(2, kRate));
  const std::vector<int16_t> stereo = Sine(kPiece, 0.5f, 2);
  // Far more pieces than the queue holds, each played before the next.
  for (int i = 0; i < 3 * AudioStream::kMaxBuffers; ++i) {
    ASSERT_TRUE(stream.Queue(stereo.data(), kPiece)) << "piece " << i << ": played buffers come back";
    stream.Play();
    EXPECT_GT(Listen(kPiece / 2), 0.1) << "piece " << i;
    device->Render(kPiece / 2);
  }
  // A feeder far ahead of the sound is refused rather than piling up buffers.
  int accepted = 0;
  while (accepted <= AudioStream::kMaxBuffers && stream.Queue(stereo.data(), kPiece)) {
    ++accepted;
  }
  EXPECT_EQ(accepted, AudioStream::kMaxBuffers);
}

TEST_F(AudioStreamTest, StopSilencesAtOnceAndDropsTheQueue) {
  AudioStream stream;
  ASSERT_TRUE(stream.Create(1, kRate));
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(stream.Queue(piece.data(), kPiece));
  }
  stream.Play();
  EXPECT_GT(Listen(kPiece), 0.1);
  stream.Stop();
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_EQ(stream.GetQueuedFrames(), 0);
  EXPECT_LT(Listen(kPiece), 0.01);
  stream.Play();
  EXPECT_LT(Listen(kPiece), 0.01) << "what was queued before the stop is gone";
  for (int i = 0; i < AudioStream::kMaxBuffers; ++i) {
    EXPECT_TRUE(stream.Queue(piece.data(), kPiece)) << "every buffer is free again after a stop";
  }
}

TEST_F(AudioStreamTest, GainFollowsTheVolumeLaw) {
  // Half volume is -437 hundredths of a decibel: 0.6045 of full loudness.
  AudioStream stream;
  ASSERT_TRUE(stream.Create(1, kRate));
  const std::vector<int16_t> longPiece = Sine(4 * kPiece, 0.5f);
  ASSERT_TRUE(stream.Queue(longPiece.data(), 4 * kPiece));
  stream.Play();
  device->Render(kPiece);
  const double full = Listen(kPiece);
  stream.SetGain(MillibelsToGain(VolumeToMillibels(0.5f)));
  EXPECT_NEAR(stream.GetGain(), 0.6045f, 0.0005f);
  device->Render(kPiece / 2);
  const double half = Listen(kPiece);
  ASSERT_GT(full, 0.1);
  EXPECT_NEAR(half / full, 0.6045, 0.01);

  stream.SetGain(NAN);
  EXPECT_EQ(stream.GetGain(), 0.0f) << "a broken volume is silence";
  stream.SetGain(3.0f);
  EXPECT_EQ(stream.GetGain(), 1.0f);
}

TEST_F(AudioStreamTest, RefusesFormatsItCannotPlay) {
  AudioStream stream;
  const int cases[][2] = {{0, kRate}, {3, kRate}, {-1, kRate}, {1, 0}, {1, 1000}, {2, 1000000}};
  for (const auto& c : cases) {
    EXPECT_FALSE(stream.Create(c[0], c[1])) << c[0] << " channels at " << c[1];
    EXPECT_FALSE(stream.IsValid());
  }
  ASSERT_TRUE(stream.Create(1, 22050));
  EXPECT_FALSE(stream.Queue(nullptr, 10));
  EXPECT_FALSE(stream.Queue(piece.data(), 0));
  EXPECT_FALSE(stream.Queue(piece.data(), -5));
}

TEST_F(AudioStreamTest, AStreamOfAClosedDeviceTurnsInert) {
  AudioStream stream;
  ASSERT_TRUE(stream.Create(1, kRate));
  ASSERT_TRUE(stream.Queue(piece.data(), kPiece));
  stream.Play();
  device.reset();
  EXPECT_FALSE(stream.IsValid());
  EXPECT_FALSE(stream.Queue(piece.data(), kPiece));
  stream.Play();
  stream.Stop();
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_EQ(stream.GetQueuedFrames(), 0);
}

TEST(AudioStreamWithoutDevice, DoesNothing) {
  ASSERT_EQ(AudioDevice::GetCurrentId(), 0u);
  AudioStream stream;
  EXPECT_FALSE(stream.Create(1, kRate));
  const std::vector<int16_t> piece = Sine(kPiece, 0.5f);
  EXPECT_FALSE(stream.Queue(piece.data(), kPiece));
  stream.Play();
  stream.SetGain(0.5f);
  stream.Stop();
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_EQ(stream.GetQueuedFrames(), 0);
}

}  // namespace
