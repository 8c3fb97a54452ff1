// Synthesizes the demo's sounds: engine hums that loop seamlessly, weapon
// shots, an explosion, a pick-up, interface clicks (WAVE files, 8- and 16-bit,
// mono and stereo) and a looping music track (Ogg Vorbis).
//
// Usage: kordavan_soundgen <game folder>
// Writes <game folder>/Data/Sounds/*.wav and <game folder>/Data/Music/theme.ogg
// and end.ogg.
// Everything is computed from fixed formulas and a fixed noise seed, so every
// build makes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/MusicStream.h"
#include "Sound/PWaveFile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSoundRate = 22050;

// A small deterministic noise source in -1..1.
class Noise {
 public:
  double Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state = 0x2545F491u;
};

// One channel of samples in -1..1.
using Signal = std::vector<double>;

Signal Generate(double seconds, const std::function<double(double t, int i)>& sample) {
  const int frames = static_cast<int>(seconds * kSoundRate);
  Signal out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    out[static_cast<size_t>(i)] = sample(static_cast<double>(i) / kSoundRate, i);
  }
  return out;
}

// A one-pole low-pass filter: a higher cut-off keeps more of the top.
Signal LowPass(const Signal& in, double cutoffHz) {
  const double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / kSoundRate);
  Signal out(in.size());
  double y = 0.0;
  for (size_t i = 0; i < in.size(); ++i) {
    y += a * (in[i] - y);
    out[i] = y;
  }
  return out;
}

// Scales the loudest sample to the peak.
Signal Normalise(Signal signal, double peak) {
  double loudest = 0.0;
  for (double s : signal) {
    loudest = std::max(loudest, std::fabs(s));
  }
  if (loudest > 0.0) {
    for (double& s : signal) {
      s *= peak / loudest;
    }
  }
  return signal;
}

uint8_t To8(double s) { return static_cast<uint8_t>(std::lround(std::clamp(s, -1.0, 1.0) * 127.0) + 128); }

int16_t To16(double s) { return static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767.0)); }

// Interleaves the channels into WAVE sample bytes of the given width.
std::vector<uint8_t> Encode(const std::vector<Signal>& channels, int bits) {
  std::vector<uint8_t> bytes;
  const size_t frames = channels.front().size();
  for (size_t i = 0; i < frames; ++i) {
    for (const Signal& channel : channels) {
      if (bits == 8) {
        bytes.push_back(To8(channel[i]));
      } else {
        const auto value = static_cast<uint16_t>(To16(channel[i]));
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
      }
    }
  }
  return bytes;
}

bool WriteSound(const std::filesystem::path& folder, const std::string& name, int bits,
                const std::vector<Signal>& channels) {
  const WaveFormat format = MakePcmFormat(static_cast<int>(channels.size()), kSoundRate, bits);
  const std::vector<uint8_t> file = BuildWaveFile(format, Encode(channels, bits));
  const std::string path = (folder / name).string();
  if (!WriteFileReplacing(path, file)) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// An engine hum of one second: whole periods of every partial, so it loops
// without a click. Higher revs add brighter partials and a faster throb.
Signal EngineHum(double fundamental, double throbHz, double brightness) {
  return Normalise(Generate(1.0,
                            [=](double t, int) {
                              const double throb = 0.75 + 0.25 * std::sin(2.0 * kPi * throbHz * t);
                              double s = 0.0;
                              for (int k = 1; k <= 6; ++k) {
                                const double weight = std::pow(brightness, k - 1) / k;
                                s += weight * std::sin(2.0 * kPi * fundamental * k * t + 0.3 * k);
                              }
                              return s * throb;
                            }),
                   0.7);
}

// A sharp burst of noise that dies away fast.
Signal GunShot(Noise& noise) {
  Signal burst = Generate(0.25, [&](double t, int) { return noise.Next() * std::exp(-t * 28.0); });
  Signal body = LowPass(burst, 2500.0);
  for (size_t i = 0; i < body.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    body[i] += 0.6 * std::sin(2.0 * kPi * 90.0 * t) * std::exp(-t * 20.0);
  }
  return Normalise(body, 0.9);
}

// A rising rush of filtered noise with a low roar.
Signal RocketLaunch(Noise& noise) {
  Signal rush = Generate(0.7, [&](double t, int) {
    const double envelope = std::min(1.0, t * 12.0) * std::exp(-t * 3.0);
    return noise.Next() * envelope;
  });
  return Normalise(LowPass(rush, 1200.0), 0.85);
}

// A falling, buzzing tone.
Signal PlasmaShot() {
  double phase = 0.0;
  return Normalise(Generate(0.35,
                            [&](double t, int) {
                              const double frequency = 1400.0 * std::exp(-t * 6.0) + 200.0;
                              phase += 2.0 * kPi * frequency / kSoundRate;
                              const double square = std::sin(phase) > 0.0 ? 1.0 : -1.0;
                              return (0.6 * std::sin(phase) + 0.4 * square) * std::exp(-t * 7.0);
                            }),
                   0.7);
}

// A deep boom: heavily filtered noise with a slow decay and a low thump.
Signal Explosion(Noise& noise) {
  Signal rumble = Generate(1.4, [&](double t, int) {
    const double envelope = std::min(1.0, t * 200.0) * std::exp(-t * 3.2);
    return noise.Next() * envelope;
  });
  Signal boom = LowPass(LowPass(rumble, 500.0), 900.0);
  for (size_t i = 0; i < boom.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    boom[i] += 0.08 * std::sin(2.0 * kPi * (55.0 - 20.0 * t) * t) * std::exp(-t * 4.0);
  }
  return Normalise(boom, 0.95);
}

// A blow landing on the car: a short thud.
Signal Hit(Noise& noise) {
  Signal thud = Generate(0.18, [&](double t, int) {
    return 0.5 * noise.Next() * std::exp(-t * 40.0) + std::sin(2.0 * kPi * 140.0 * t) * std::exp(-t * 25.0);
  });
  return Normalise(LowPass(thud, 1800.0), 0.85);
}

// Three quick rising notes.
Signal PickUp() {
  const double notes[] = {660.0, 880.0, 1320.0};
  return Normalise(Generate(0.3,
                            [&](double t, int) {
                              const int index = std::min(2, static_cast<int>(t / 0.1));
                              const double local = t - index * 0.1;
                              return std::sin(2.0 * kPi * notes[index] * t) * std::exp(-local * 18.0);
                            }),
                   0.6);
}

// The super weapon: a long rising sweep.
Signal SuperSweep() {
  double phase = 0.0;
  return Normalise(Generate(1.2,
                            [&](double t, int) {
                              const double frequency = 120.0 + 900.0 * t * t;
                              phase += 2.0 * kPi * frequency / kSoundRate;
                              return std::sin(phase) * std::sin(kPi * t / 1.2);
                            }),
                   0.7);
}

// An interface tick, slightly offset between the ears so it sounds wide.
std::vector<Signal> Click(double frequency, double seconds, double offset) {
  auto tick = [=](double delay) {
    return Generate(seconds, [=](double t, int) {
      const double local = t - delay;
      return local < 0.0 ? 0.0 : std::sin(2.0 * kPi * frequency * local) * std::exp(-local * 60.0);
    });
  };
  return {Normalise(tick(0.0), 0.5), Normalise(tick(offset), 0.45)};
}

// The menu's confirm: two tones, one in each ear first.
std::vector<Signal> Confirm() {
  auto tones = [](double first, double second) {
    return Generate(0.25, [=](double t, int) {
      const double f = t < 0.1 ? first : second;
      const double local = t < 0.1 ? t : t - 0.1;
      return std::sin(2.0 * kPi * f * t) * std::exp(-local * 20.0);
    });
  };
  return {Normalise(tones(523.25, 784.0), 0.55), Normalise(tones(784.0, 523.25), 0.55)};
}

// The music: eight bars of a minor progression with bass, pad, arpeggio and
// a simple beat, written so the last bar leads back into the first.
std::vector<int16_t> MusicTrack(int rate) {
  const double beat = 60.0 / 120.0;
  const int bars = 8;
  const double barLength = 4.0 * beat;
  const double length = bars * barLength;
  const int frames = static_cast<int>(length * rate);
  // Root notes (Hz) of Am, F, C, G, twice.
  const double roots[] = {110.0, 87.31, 130.81, 98.0, 110.0, 87.31, 130.81, 98.0};
  const double thirds[] = {1.189, 1.26, 1.26, 1.26, 1.189, 1.26, 1.26, 1.26};
  Noise noise;
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  double hat = 0.0;
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const int bar = std::min(bars - 1, static_cast<int>(t / barLength));
    const double inBar = t - bar * barLength;
    const double inBeat = std::fmod(t, beat);
    const double root = roots[bar];
    // Bass on each beat.
    const double bass = 0.35 * std::sin(2.0 * kPi * root * t) * std::exp(-inBeat * 3.0);
    // A soft pad of root, third and fifth.
    const double pad = 0.12 * (std::sin(2.0 * kPi * root * 2.0 * t) + std::sin(2.0 * kPi * root * 2.0 * thirds[bar] * t) +
                               std::sin(2.0 * kPi * root * 3.0 * t));
    // An arpeggio in eighth notes.
    const int step = static_cast<int>(inBar / (beat / 2.0));
    const double ratios[] = {4.0, 4.0 * thirds[bar], 6.0, 8.0};
    const double inStep = std::fmod(inBar, beat / 2.0);
    const double arpeggio = 0.15 * std::sin(2.0 * kPi * root * ratios[step % 4] * t) * std::exp(-inStep * 8.0);
    // Kick on beats, a filtered hat on the off-beats.
    const double kick = 0.5 * std::sin(2.0 * kPi * (60.0 + 80.0 * std::exp(-inBeat * 30.0)) * inBeat) * std::exp(-inBeat * 12.0);
    const double offBeat = std::fmod(t + beat / 2.0, beat);
    hat += 0.5 * (noise.Next() - hat);
    const double hats = 0.06 * hat * std::exp(-offBeat * 40.0);
    // Short fades at both ends keep the loop point free of clicks.
    const double edge = std::min({1.0, t / 0.01, (length - t) / 0.01});
    const double left = (bass + pad + 0.8 * arpeggio + kick + 1.2 * hats) * edge;
    const double right = (bass + pad + 1.2 * arpeggio + kick + 0.8 * hats) * edge;
    samples[2 * static_cast<size_t>(i)] = To16(0.6 * left);
    samples[2 * static_cast<size_t>(i) + 1] = To16(0.6 * right);
  }
  return samples;
}

// ------------------------------------------------------------ enemy sounds
// Group sounds loop while two or more enemies of a kind are about, so each
// is made of whole periods and ends where it starts. The others play once.

// A growl for the mutants: a low buzz whose pitch wobbles, swelling and
// fading twice in its two seconds.
Signal MutantGroup() {
  return Normalise(Generate(2.0,
                            [](double t, int) {
                              const double wobble = 0.8 * std::sin(2.0 * kPi * 3.0 * t);
                              double s = 0.0;
                              for (int k = 1; k <= 5; ++k) {
                                s += std::sin(2.0 * kPi * 55.0 * k * t + k * wobble) / k;
                              }
                              return s * (0.6 + 0.4 * std::sin(2.0 * kPi * 1.5 * t));
                            }),
                   0.6);
}

// The scavengers' chatter: eight whistled syllables, each fading in and out.
Signal ScavengerGroup() {
  const double pitches[] = {320.0, 400.0, 280.0, 360.0, 440.0, 300.0, 380.0, 340.0};
  return Normalise(Generate(2.0,
                            [&](double t, int) {
                              const int syllable = std::min(7, static_cast<int>(t / 0.25));
                              const double local = t - syllable * 0.25;
                              const double envelope = std::pow(std::sin(kPi * local / 0.25), 2.0);
                              const double f = pitches[syllable];
                              return envelope * std::sin(2.0 * kPi * f * t + 2.0 * std::sin(2.0 * kPi * 24.0 * t));
                            }),
                   0.5);
}

// The cyborgs' whine: a steady tone with a beep every half second.
Signal CyborgGroup() {
  return Normalise(Generate(2.0,
                            [](double t, int) {
                              const double local = std::fmod(t, 0.5);
                              const double beep = local < 0.06 ? std::sin(kPi * local / 0.06) : 0.0;
                              return 0.5 * std::sin(2.0 * kPi * 220.0 * t) * (0.8 + 0.2 * std::sin(2.0 * kPi * 2.0 * t)) +
                                     0.4 * beep * std::sin(2.0 * kPi * 1320.0 * t);
                            }),
                   0.5);
}

// The exploders' ticking: four sharp ticks a second.
Signal BoomerGroup() {
  return Normalise(Generate(1.0,
                            [](double t, int) {
                              const double local = std::fmod(t, 0.25);
                              return std::sin(2.0 * kPi * 1500.0 * local) * std::exp(-local * 90.0);
                            }),
                   0.6);
}

// Footfalls, `count` in a second: a low thump (heavy) or a tap (light), or a
// clank with ringing partials (metal).
Signal Steps(Noise& noise, int count, double pitch, double ring) {
  const double gap = 1.0 / count;
  return Normalise(LowPass(Generate(1.0,
                                    [&](double t, int) {
                                      const double local = std::fmod(t, gap);
                                      const double thump = std::sin(2.0 * kPi * pitch * local) * std::exp(-local * 30.0);
                                      const double scuff = 0.3 * noise.Next() * std::exp(-local * 60.0);
                                      const double clank = ring * (std::sin(2.0 * kPi * 870.0 * local) +
                                                                   std::sin(2.0 * kPi * 1390.0 * local)) *
                                                           std::exp(-local * 18.0);
                                      return thump + scuff + clank;
                                    }),
                           3000.0),
                   0.7);
}

// Tracks: a fast clatter over a rumble.
Signal TankTracks(Noise& noise) {
  return Normalise(LowPass(Generate(1.0,
                                    [&](double t, int) {
                                      const double local = std::fmod(t, 1.0 / 12.0);
                                      return noise.Next() * std::exp(-local * 80.0) +
                                             0.4 * std::sin(2.0 * kPi * 48.0 * t);
                                    }),
                           1600.0),
                   0.7);
}

// A whoosh of air rising and falling.
Signal Swing(Noise& noise) {
  return Normalise(LowPass(Generate(0.35,
                                    [&](double t, int) { return noise.Next() * std::sin(kPi * t / 0.35); }),
                           900.0),
                   0.6);
}

// A burning fuse: hiss with crackles.
Signal Fuse(Noise& noise) {
  return Normalise(Generate(1.0,
                            [&](double t, int i) {
                              const double crackle = (i % 1321 < 40) ? noise.Next() : 0.0;
                              return 0.35 * noise.Next() * std::min(1.0, t * 10.0) + crackle;
                            }),
                   0.6);
}

// A burst of three shots a tenth of a second apart.
Signal GunBurst(Noise& noise) {
  const Signal shot = GunShot(noise);
  Signal burst(static_cast<size_t>(0.45 * kSoundRate), 0.0);
  for (int k = 0; k < 3; ++k) {
    const size_t start = static_cast<size_t>(k * 0.1 * kSoundRate);
    for (size_t i = 0; i < shot.size() && start + i < burst.size(); ++i) {
      burst[start + i] += shot[i];
    }
  }
  return Normalise(burst, 0.9);
}

// A cry that falls away: low and rough for the mutants, higher for people.
Signal DeathCry(Noise& noise, double from, double to, double rough) {
  double phase = 0.0;
  return Normalise(Generate(0.8,
                            [&](double t, int) {
                              const double f = to + (from - to) * std::exp(-t * 4.0);
                              phase += 2.0 * kPi * f / kSoundRate;
                              const double voice = std::sin(phase) + 0.4 * std::sin(2.0 * phase);
                              return (voice + rough * noise.Next()) * std::sin(kPi * t / 0.8);
                            }),
                   0.7);
}

// A machine running down, then the crash of its fall.
Signal DeathMetal(Noise& noise) {
  double phase = 0.0;
  return Normalise(Generate(0.9,
                            [&](double t, int) {
                              const double f = 900.0 * std::exp(-t * 3.0) + 60.0;
                              phase += 2.0 * kPi * f / kSoundRate;
                              const double whine = 0.5 * std::sin(phase) * std::exp(-t * 2.0);
                              const double crash = t > 0.55 ? noise.Next() * std::exp(-(t - 0.55) * 12.0) : 0.0;
                              return whine + crash;
                            }),
                   0.8);
}

// A short chime of rising or falling notes, for the voice cues of a
// mission: each note a struck bell with a touch of its octave.
Signal Chime(const std::vector<double>& notes, double noteLength) {
  const double length = noteLength * static_cast<double>(notes.size()) + 0.3;
  return Normalise(Generate(length,
                            [&](double t, int) {
                              double out = 0.0;
                              for (size_t k = 0; k < notes.size(); ++k) {
                                const double local = t - noteLength * static_cast<double>(k);
                                if (local >= 0.0) {
                                  out += (std::sin(2.0 * kPi * notes[k] * local) +
                                          0.3 * std::sin(4.0 * kPi * notes[k] * local)) *
                                         std::exp(-local * 7.0);
                                }
                              }
                              return out;
                            }),
                   0.6);
}

// The end of the campaign: a slow, bright arpeggio over a held chord that
// rises through C, A minor, F and G and comes to rest on C. Played once.
std::vector<int16_t> EndTrack(int rate) {
  const double barLength = 2.4;
  const double roots[] = {130.81, 110.0, 87.31, 98.0, 130.81};
  const double thirds[] = {1.26, 1.189, 1.26, 1.26, 1.26};
  const int bars = 5;
  const double length = bars * barLength + 2.0;
  const int frames = static_cast<int>(length * rate);
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const int bar = std::min(bars - 1, static_cast<int>(t / barLength));
    const double inBar = t - bar * barLength;
    const double root = roots[bar];
    const double pad = 0.14 * (std::sin(2.0 * kPi * root * t) + std::sin(2.0 * kPi * root * 2.0 * thirds[bar] * t) +
                               std::sin(2.0 * kPi * root * 3.0 * t)) *
                       std::min(1.0, inBar / 0.3);
    const double stepLength = barLength / 6.0;
    const int step = std::min(5, static_cast<int>(inBar / stepLength));
    const double ratios[] = {4.0, 4.0 * thirds[bar], 6.0, 8.0, 6.0, 4.0 * thirds[bar]};
    const double inStep = inBar - step * stepLength;
    const double bell = bar == bars - 1 && step > 0 ? 0.0 : 0.2 * std::sin(2.0 * kPi * root * ratios[step] * t) *
                                                            std::exp(-inStep * 4.0);
    const double fade = std::min({1.0, t / 0.05, (length - t) / 2.0});
    samples[2 * static_cast<size_t>(i)] = To16(0.6 * (pad + 0.8 * bell) * fade);
    samples[2 * static_cast<size_t>(i) + 1] = To16(0.6 * (pad + 1.2 * bell) * fade);
  }
  return samples;
}

// Every enemy sound; all mono, so that the sound list can place them.
bool WriteEnemySounds(const std::filesystem::path& sounds, Noise& noise) {
  bool ok = true;
  ok = WriteSound(sounds, "group_mute.wav", 16, {MutantGroup()}) && ok;
  ok = WriteSound(sounds, "group_scav.wav", 16, {ScavengerGroup()}) && ok;
  ok = WriteSound(sounds, "group_tank.wav", 16, {EngineHum(38.0, 6.0, 0.55)}) && ok;
  ok = WriteSound(sounds, "group_cybe.wav", 16, {CyborgGroup()}) && ok;
  ok = WriteSound(sounds, "group_boomer.wav", 8, {BoomerGroup()}) && ok;
  ok = WriteSound(sounds, "steps_heavy.wav", 16, {Steps(noise, 2, 70.0, 0.0)}) && ok;
  ok = WriteSound(sounds, "steps_light.wav", 8, {Steps(noise, 4, 160.0, 0.0)}) && ok;
  ok = WriteSound(sounds, "steps_metal.wav", 16, {Steps(noise, 3, 110.0, 0.25)}) && ok;
  ok = WriteSound(sounds, "tracks.wav", 16, {TankTracks(noise)}) && ok;
  ok = WriteSound(sounds, "swing.wav", 8, {Swing(noise)}) && ok;
  ok = WriteSound(sounds, "fuse.wav", 8, {Fuse(noise)}) && ok;
  ok = WriteSound(sounds, "enemy_mgun.wav", 16, {GunShot(noise)}) && ok;
  ok = WriteSound(sounds, "enemy_hmgun.wav", 16, {GunBurst(noise)}) && ok;
  ok = WriteSound(sounds, "death_growl.wav", 16, {DeathCry(noise, 160.0, 60.0, 0.3)}) && ok;
  ok = WriteSound(sounds, "death_cry.wav", 16, {DeathCry(noise, 520.0, 220.0, 0.05)}) && ok;
  ok = WriteSound(sounds, "death_metal.wav", 16, {DeathMetal(noise)}) && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kordavan_soundgen <game folder>\n");
    return 2;
  }
  const std::filesystem::path game = argv[1];
  const std::filesystem::path sounds = game / "Data" / "Sounds";
  const std::filesystem::path musicFolder = game / "Data" / "Music";
  std::error_code error;
  std::filesystem::create_directories(sounds, error);
  std::filesystem::create_directories(musicFolder, error);

  Noise noise;
  bool ok = true;
  ok = WriteSound(sounds, "motor_low.wav", 16, {EngineHum(45.0, 3.0, 0.5)}) && ok;
  ok = WriteSound(sounds, "motor_med.wav", 8, {EngineHum(70.0, 5.0, 0.6)}) && ok;
  ok = WriteSound(sounds, "motor_high.wav", 16, {EngineHum(105.0, 8.0, 0.7)}) && ok;
  ok = WriteSound(sounds, "shot_gun.wav", 16, {GunShot(noise)}) && ok;
  ok = WriteSound(sounds, "shot_rocket.wav", 8, {RocketLaunch(noise)}) && ok;
  ok = WriteSound(sounds, "shot_plasma.wav", 16, {PlasmaShot()}) && ok;
  ok = WriteSound(sounds, "fire_gun_flame.wav", 16, {GunShot(noise)}) && ok;
  ok = WriteSound(sounds, "explosion.wav", 16, {Explosion(noise)}) && ok;
  ok = WriteSound(sounds, "hit.wav", 8, {Hit(noise)}) && ok;
  ok = WriteSound(sounds, "pickup.wav", 8, {PickUp()}) && ok;
  ok = WriteSound(sounds, "super.wav", 16, {SuperSweep()}) && ok;
  ok = WriteSound(sounds, "menu_move.wav", 8, Click(1800.0, 0.08, 0.004)) && ok;
  ok = WriteSound(sounds, "menu_select.wav", 16, Confirm()) && ok;
  ok = WriteEnemySounds(sounds, noise) && ok;
  ok = WriteSound(sounds, "say_point.wav", 16, {Chime({659.25, 880.0}, 0.12)}) && ok;
  ok = WriteSound(sounds, "say_show.wav", 16, {Chime({523.25}, 0.12)}) && ok;
  ok = WriteSound(sounds, "say_critical.wav", 16, {Chime({440.0, 349.23, 440.0, 349.23}, 0.14)}) && ok;
  ok = WriteSound(sounds, "say_super.wav", 16, {Chime({523.25, 659.25, 784.0, 1046.5}, 0.08)}) && ok;

  constexpr int kMusicRate = 22050;
  const std::string track = (musicFolder / "theme.ogg").string();
  if (!MusicStream::WriteFile(track, MusicTrack(kMusicRate), 2, kMusicRate, true)) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", track.c_str());
    ok = false;
  }
  const std::string ending = (musicFolder / "end.ogg").string();
  if (!MusicStream::WriteFile(ending, EndTrack(kMusicRate), 2, kMusicRate, true)) {
    std::fprintf(stderr, "soundgen: cannot write %s\n", ending.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}
