// Speed of the sound manager: reading a sound list like the demo's at
// start-up, and moving 200 live 3-D sounds and the listener every frame.
// Both run on a loopback device, which needs no sound card.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Audio.h"
#include "Sound/NAudio.h"
#include "Sound/PWaveFile.h"
#include "TestSupport.h"

namespace {

// Rate of the loopback device; one sixtieth of a second at this rate is 44100 / 60 = 735 frames.
constexpr int kMixRate = 44100;

// Builds frames * channels samples of a sine stepping 0.05 per sample: 8-bit samples are unsigned
// around 128 (28 to 228), 16-bit ones are signed, amplitude 20000, stored low byte first.
std::vector<uint8_t> Samples(int frames, int channels, int bits) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < frames * channels; ++i) {
    const double s = std::sin(i * 0.05);
    if (bits == 8) {
      bytes.push_back(static_cast<uint8_t>(128 + 100 * s));
    } else {
      // Going through int16_t keeps the two's-complement pattern of negative values, so -1 becomes
      // 0xFFFF and is stored as FF FF.
      const auto value = static_cast<uint16_t>(static_cast<int16_t>(20000 * s));
      bytes.push_back(static_cast<uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
  }
  return bytes;
}

// The demo's sound list: the same names, kinds, formats and lengths.
void WriteDemoSounds(const ScratchFolder& folder) {
  // hit1 and hit2 name the same file, so hit.wav is written twice with identical bytes.
  struct Sound {
    const char* name;
    const char* file;
    const char* flag;
    int channels;
    int bits;
    double seconds;
  } sounds[] = {
      {"motor_low", "motor_low.wav", "", 1, 16, 1.0},       {"motor_med", "motor_med.wav", "", 1, 8, 1.0},
      {"motor_high", "motor_high.wav", "", 1, 16, 1.0},     {"shot_gun", "shot_gun.wav", "3d", 1, 16, 0.25},
      {"shot_rocket", "shot_rocket.wav", "3d", 1, 8, 0.7},  {"shot_plasma", "shot_plasma.wav", "3d", 1, 16, 0.35},
      {"explosion", "explosion.wav", "3d", 1, 16, 1.4},     {"hit1", "hit.wav", "3d", 1, 8, 0.18},
      {"hit2", "hit.wav", "3d", 1, 8, 0.18},                {"super", "super.wav", "", 1, 16, 1.2},
      {"pickup", "pickup.wav", "3d", 1, 8, 0.3},            {"menu_move", "menu_move.wav", "", 2, 8, 0.08},
      {"menu_select", "menu_select.wav", "", 2, 16, 0.25},
  };
  std::string list;
  for (const Sound& sound : sounds) {
    // Lengths are truncated to whole frames at 22050 Hz: 0.25 s gives 5512 frames.
    const auto frames = static_cast<int>(sound.seconds * 22050);
    folder.WriteBytes(std::string("Data/Sounds/") + sound.file,
                      BuildWaveFile(MakePcmFormat(sound.channels, 22050, sound.bits),
                                    Samples(frames, sound.channels, sound.bits)));
    // One line per sound as name;file;flag, with an empty flag for sounds that are not 3-D.
    list += std::string(sound.name) + ";" + sound.file + ";" + sound.flag + "\n";
  }
  folder.WriteFile("Data/Sounds/Sounds.dat", list);
}

void LoadDemoSoundList(benchmark::State& state) {
  ScratchFolder folder;
  WriteDemoSounds(folder);
  for (auto _ : state) {
    // Opening the device and constructing CNAudio stay outside the measurement; only
    // InitWithDevice and the lookup are timed.
    state.PauseTiming();
    std::unique_ptr<AudioDevice> device = AudioDevice::OpenLoopback(kMixRate);
    if (!device) {
      state.SkipWithError("no loopback device");
      return;
    }
    auto audio = std::make_unique<CNAudio>();
    state.ResumeTiming();
    audio->InitWithDevice(nullptr, std::move(device));
    benchmark::DoNotOptimize(audio->GetSound("explosion"));
    // Teardown is untimed as well, and timing is resumed before the next iteration pauses it
    // again.
    state.PauseTiming();
    audio->ClearSounds();
    audio.reset();
    IPMMObject::CollectGarbage();
    state.ResumeTiming();
  }
}
BENCHMARK(LoadDemoSoundList)->Unit(benchmark::kMillisecond);

// One frame of a busy level: 200 looping 3-D sounds move, then the listener.
// With mixing, one sixtieth of a second is also mixed, as the device's own
// thread would do.
void Update200Sounds(benchmark::State& state) {
  // The argument comes from Arg(0) and Arg(1), named "mix" in the report.
  const bool mix = state.range(0) != 0;
  ScratchFolder folder;
  folder.WriteBytes("Data/Sounds/loop.wav", BuildWaveFile(MakePcmFormat(1, 22050, 16), Samples(22050, 1, 16)));
  CNAudio audio;
  audio.InitWithDevice(nullptr, AudioDevice::OpenLoopback(kMixRate));
  // OpenLoopback may return null, so the check is made on the device CNAudio ended up holding.
  if (audio.GetDevice() == nullptr) {
    state.SkipWithError("no loopback device");
    return;
  }
  CNSound::SetGlobalVolume(1.0f);
  std::vector<CPRef<CNSound>> sounds;
  for (int i = 0; i < 200; ++i) {
    sounds.push_back(audio.LoadSound("loop.wav", true, true));
    sounds.back()->Play(0, DSBPLAY_LOOPING);
  }
  // Room for 735 frames at two floats each, 1,470 floats.
  std::vector<float> mixBuffer(static_cast<size_t>(kMixRate / 60) * 2);
  float time = 0.0f;
  for (auto _ : state) {
    time += 1.0f / 60.0f;
    for (size_t i = 0; i < sounds.size(); ++i) {
      // Sounds are spread 0.0314 radians apart on radii of 10 to 59, the radius pattern repeating
      // every 50 sounds; the velocity is the tangent of that circle.
      const float angle = time + static_cast<float>(i) * 0.0314f;
      const float radius = 10.0f + static_cast<float>(i % 50);
      audio.SetSoundPosition(sounds[i].Get(), Vec3(radius * std::cos(angle), radius * std::sin(angle), 1.0f),
                             Vec3(-std::sin(angle), std::cos(angle), 0.0f));
    }
    audio.SetListenerPosition(Vec3(time, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f));
    audio.SetListenerOrientation(Vec3(0.0f, 0.0f, 1.0f), Vec3(std::cos(time), std::sin(time), 0.0f));
    if (mix) {
      audio.GetDevice()->Render(mixBuffer.data(), kMixRate / 60);
    }
  }
  state.SetItemsProcessed(state.iterations() * 200);
  // The handles held here are dropped before ClearSounds and the collection, so nothing keeps the
  // sounds alive past teardown.
  sounds.clear();
  audio.ClearSounds();
  IPMMObject::CollectGarbage();
}
BENCHMARK(Update200Sounds)->Arg(0)->Arg(1)->ArgName("mix")->Unit(benchmark::kMicrosecond);

}  // namespace
