#pragma once
// Shared by the sound tests: sample makers, a RIFF chunk builder for odd
// files, and a fixture with a loopback sound device in a scratch game folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Audio.h"
#include "Sound/NSound.h"
#include "Sound/PWaveFile.h"
#include "TestSupport.h"

namespace soundtest {

constexpr int kMixRate = 44100;

inline void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
  }
}

inline void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// One chunk: id, the size it claims, its bytes, and a pad byte when the
// bytes are odd (unless told not to pad).
inline std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& body, bool pad = true,
                                  int64_t claimedSize = -1) {
  std::vector<uint8_t> out(id, id + 4);
  Put32(out, claimedSize >= 0 ? static_cast<uint32_t>(claimedSize) : static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (pad && (body.size() & 1u)) {
    out.push_back(0);
  }
  return out;
}

// "RIFF" + size + "WAVE" around the chunks.
inline std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks, const char* form = "WAVE") {
  std::vector<uint8_t> inner(form, form + 4);
  for (const auto& chunk : chunks) {
    inner.insert(inner.end(), chunk.begin(), chunk.end());
  }
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  Put32(out, static_cast<uint32_t>(inner.size()));
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

// The body of a PCM "fmt " chunk (16 bytes).
inline std::vector<uint8_t> PcmFormatBody(int channels, int rate, int bits) {
  std::vector<uint8_t> body;
  Put16(body, 1);
  Put16(body, static_cast<uint32_t>(channels));
  Put32(body, static_cast<uint32_t>(rate));
  Put32(body, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(body, static_cast<uint32_t>(channels * bits / 8));
  Put16(body, static_cast<uint32_t>(bits));
  return body;
}

// 16-bit little-endian mono samples of a sine with a period of 100 samples.
inline std::vector<uint8_t> Sine16(int frames, float amplitude = 0.5f) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>(amplitude * 32767.0f * std::sin(2.0 * M_PI * i / 100.0));
    Put16(bytes, static_cast<uint16_t>(value));
  }
  return bytes;
}

// Root-mean-square loudness of both channels of a mix.
inline double Loudness(const std::vector<float>& mix) {
  double sum = 0.0;
  for (float sample : mix) {
    sum += static_cast<double>(sample) * sample;
  }
  return mix.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(mix.size()));
}

// A scratch game folder and a loopback sound device; the global sound
// settings are put back to full volume and normal pitch.
class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = AudioDevice::OpenLoopback(kMixRate);
    if (!device) {
      GTEST_SKIP() << "the sound library has no loopback device";
    }
    CNSound::SetGlobalVolume(1.0f);
    CNSound::SetMuted(false);
    CNSound::SetFrequencyFactor(1.0f);
  }

  void TearDown() override {
    // Sounds the test dropped are deleted while their device is still open.
    IPMMObject::CollectGarbage();
    CNSound::SetGlobalVolume(1.0f);
    CNSound::SetMuted(false);
    CNSound::SetFrequencyFactor(1.0f);
  }

  // Writes "Data/Sounds/<name>" as a canonical PCM WAVE file.
  void WriteSound(const std::string& name, int channels, int rate, int bits, const std::vector<uint8_t>& samples) {
    folder.WriteBytes("Data/Sounds/" + name, BuildWaveFile(MakePcmFormat(channels, rate, bits), samples));
  }

  // Mixes that many frames (seconds of the device).
  std::vector<float> Mix(double seconds) { return device->Render(static_cast<int>(seconds * kMixRate)); }

  ScratchFolder folder;
  std::unique_ptr<AudioDevice> device;
};

}  // namespace soundtest
