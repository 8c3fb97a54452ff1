// The sound device layer: the volume law, and what the mixer makes of 3-D
// sources (distance gain, left and right) on a loopback device that mixes on
// demand without any sound card.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Audio.h"

namespace {

constexpr int kRate = 44100;

// A 441 Hz sine: exactly 100 samples a period, so any whole number of periods
// has the same loudness.
std::vector<int16_t> Sine(int frames, float amplitude) {
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(amplitude * 32767.0f * std::sin(2.0 * M_PI * i / 100.0));
  }
  return samples;
}

struct Loudness {
  double left = 0.0;
  double right = 0.0;
  double Total() const { return std::sqrt(left * left + right * right); }
};

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = AudioDevice::OpenLoopback(kRate);
    if (!device) {
      GTEST_SKIP() << "the sound library has no loopback device";
    }
    // The game's start-up listener: at the origin, z up, looking down -y.
    device->SetListenerPosition(Vec3(0, 0, 0), Vec3(0, 0, 0));
    device->SetListenerOrientation(Vec3(0, 0, 1), Vec3(0, -1, 0));
  }

  // Plays a looping sine at a game position and measures each channel once
  // the mixer's start-up ramps have settled.
  Loudness Measure(const Vec3& position, bool threeD = true) {
    const std::vector<int16_t> samples = Sine(kRate, 0.5f);
    AudioSource source;
    AudioFormat format;
    format.channels = 1;
    format.bitsPerSample = 16;
    format.sampleRate = kRate;
    EXPECT_TRUE(source.Create(format, samples.data(), samples.size() * 2, threeD));
    source.SetPosition(position, Vec3(0, 0, 0));
    source.Play(true);
    device->Render(4096);
    const std::vector<float> mixed = device->Render(4000);
    Loudness loudness;
    for (size_t i = 0; i + 1 < mixed.size(); i += 2) {
      loudness.left += mixed[i] * mixed[i];
      loudness.right += mixed[i + 1] * mixed[i + 1];
    }
    loudness.left = std::sqrt(loudness.left / 4000.0);
    loudness.right = std::sqrt(loudness.right / 4000.0);
    return loudness;
  }

  std::unique_ptr<AudioDevice> device;
};

TEST(VolumeLaw, GivesHundredthsOfADecibelAndClampsTheVolume) {
  struct Case {
    float volume;
    int millibels;
  } cases[] = {
      {1.0f, 0}, {0.5f, -437}, {0.0f, -7000}, {0.75f, -27}, {0.9f, 0},
      // Settings files and scripts can hold anything: clamp, never overflow.
      {1.5f, 0}, {-1.0f, -7000}, {NAN, -7000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VolumeToMillibels(c.volume), c.millibels) << "volume " << c.volume;
  }
  EXPECT_NEAR(MillibelsToGain(-437), 0.6045f, 0.0005f) << "half volume is -4.37 dB";
  EXPECT_FLOAT_EQ(MillibelsToGain(0), 1.0f);
}

TEST_F(AudioDeviceTest, ThreeDGainIsFullWithinFortyAndFourFifthsFromFiftyOn) {
  const double reference = Measure(Vec3(0, -10, 0)).Total();
  ASSERT_GT(reference, 0.05) << "the loopback device should mix the source";
  struct Case {
    float distance;
    double gain;
  } cases[] = {{20, 1.0}, {40, 1.0}, {45, 40.0 / 45.0}, {50, 0.8}, {100, 0.8}, {1000, 0.8}};
  for (const Case& c : cases) {
    const double gain = Measure(Vec3(0, -c.distance, 0)).Total() / reference;
    EXPECT_NEAR(gain, c.gain, 0.01) << "a sound " << c.distance << " units ahead";
  }
}

TEST_F(AudioDeviceTest, SoundsOnTheGameRightAreHeardOnTheRight) {
  // Facing -y with z up, the game's left-handed world has +x on the right;
  // without the mirrored axis the mixer would put it on the left.
  const Loudness right = Measure(Vec3(10, 0, 0));
  EXPECT_GT(right.right, 2.0 * right.left) << "a sound at +x should come from the right";
  const Loudness left = Measure(Vec3(-10, 0, 0));
  EXPECT_GT(left.left, 2.0 * left.right) << "a sound at -x should come from the left";

  // Turning round swaps them.
  device->SetListenerOrientation(Vec3(0, 0, 1), Vec3(0, 1, 0));
  const Loudness behind = Measure(Vec3(10, 0, 0));
  EXPECT_GT(behind.left, 2.0 * behind.right) << "facing +y, +x is on the left";
}

TEST_F(AudioDeviceTest, PlainSourcesPlayAtTheListenerWhateverTheirPosition) {
  const Loudness plain = Measure(Vec3(500, 0, 0), false);
  EXPECT_NEAR(plain.left, plain.right, 0.01 * plain.Total()) << "a plain sound is centred";
  EXPECT_NEAR(plain.Total(), Measure(Vec3(0, -10, 0)).Total(), 0.01 * plain.Total()) << "and at full volume";
}

TEST_F(AudioDeviceTest, SourcesOfAClosedDeviceTurnInert) {
  const std::vector<int16_t> samples = Sine(1000, 0.5f);
  AudioFormat format{1, 16, kRate};
  auto source = std::make_unique<AudioSource>();
  ASSERT_TRUE(source->Create(format, samples.data(), samples.size() * 2, true));
  source->Play(false);
  device.reset();
  EXPECT_FALSE(source->IsValid());
  EXPECT_FALSE(source->IsPlaying());
  source->Play(true);  // must not reach another device
  source.reset();
  EXPECT_EQ(AudioDevice::GetCurrentId(), 0u);
}

TEST_F(AudioDeviceTest, CreateRefusesFormatsTheMixerCannotTake) {
  const std::vector<uint8_t> bytes(64, 0);
  AudioSource source;
  EXPECT_FALSE(source.Create(AudioFormat{3, 16, kRate}, bytes.data(), bytes.size(), false)) << "three channels";
  EXPECT_FALSE(source.Create(AudioFormat{1, 24, kRate}, bytes.data(), bytes.size(), false)) << "24-bit";
  EXPECT_FALSE(source.Create(AudioFormat{1, 16, 0}, bytes.data(), bytes.size(), false)) << "no rate";
  EXPECT_FALSE(source.Create(AudioFormat{2, 16, kRate}, bytes.data(), 3, false)) << "less than one frame";
  EXPECT_TRUE(source.Create(AudioFormat{2, 16, kRate}, bytes.data(), 7, false)) << "a torn last frame is dropped";
}

}  // namespace
