#pragma once
// The sound device, the 3-D listener and one-buffer sound sources, over
// OpenAL Soft.
//
// The game places sounds in its own left-handed, z-up world; OpenAL is
// right-handed. Mirroring one axis (z) of every position, velocity and
// orientation vector on the way in turns one into the other and keeps left
// on the left.
//
// One device is current at a time. Sources remember the device they were
// made on and turn inert when that device is gone, so a sound that outlives
// its device (garbage collection runs late) never touches another device.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Maths.h"

// Volume in hundredths of a decibel for a volume between 0 and 1:
// (1 - v)^4 * -7000, truncated toward zero. Out-of-range volumes are clamped
// first, so 1.5 is full volume and -1 is silence.
int VolumeToMillibels(float volume);
// The linear gain of a volume in hundredths of a decibel: 10^(mB / 2000).
float MillibelsToGain(int millibels);

// Distance attenuation of 3-D sources: full volume within the minimum
// distance, falling as minimum / distance out to the maximum distance, and
// constant beyond it.
constexpr float kDefaultMinDistance = 40.0f;
constexpr float kDefaultMaxDistance = 50.0f;

struct AudioFormat {
  int channels = 0;       // 1 or 2
  int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)
  int sampleRate = 0;
};

class AudioDevice {
 public:
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // The system's default output; null when none opens (no sound card, no
  // server). sampleRate 0 leaves the mixing rate to the system.
  static std::unique_ptr<AudioDevice> OpenDefault(int sampleRate);
  // A device that mixes only when asked (Render), into 32-bit float stereo at
  // the given rate; it needs no backend at all. Null when the library lacks
  // the loopback extension.
  static std::unique_ptr<AudioDevice> OpenLoopback(int sampleRate);

  // The identity of the current device; 0 when none is open.
  static uint32_t GetCurrentId();
  uint32_t GetId() const { return id; }
  bool IsLoopback() const { return loopback; }
  int GetSampleRate() const { return sampleRate; }

  // Loopback only: mixes the next frames into interleaved left/right floats.
  bool Render(float* interleavedStereo, int frames);
  std::vector<float> Render(int frames);

  // The listener, in game coordinates.
  void SetListenerPosition(const Vec3& position, const Vec3& velocity);
  // Top and front, in that order.
  void SetListenerOrientation(const Vec3& top, const Vec3& front);

 private:
  AudioDevice() = default;
  bool CreateContext(const std::vector<int>& attributes);

  void* device = nullptr;   // ALCdevice
  void* context = nullptr;  // ALCcontext
  uint32_t id = 0;
  bool loopback = false;
  int sampleRate = 0;
};

// One buffer of samples and the one source that plays it.
class AudioSource {
 public:
  AudioSource() = default;
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  // Uploads the samples to a new buffer on the current device; false when
  // there is no device, the format is not 8/16-bit mono/stereo, or the device
  // refuses. A 3-D source is placed in the world; a plain one plays at the
  // listener.
  bool Create(const AudioFormat& format, const void* samples, size_t bytes, bool threeD);
  bool IsValid() const;

  // Plays from the current position unless it is already playing (starting a
  // playing source again would restart it).
  void Play(bool loop);
  // Stops and keeps the position.
  void Pause();
  // Current position back to the first sample, playing or not.
  void Rewind();
  bool IsPlaying() const;
  // The play position in sample frames.
  int GetSampleOffset() const;

  void SetPitch(float pitch);
  void SetGain(float gain);
  float GetGain() const;
  float GetPitch() const;

  // 3-D sources only; game coordinates.
  void SetPosition(const Vec3& position, const Vec3& velocity);
  void SetDistances(float minDistance, float maxDistance);

 private:
  uint32_t deviceId = 0;
  unsigned source = 0;
  unsigned buffer = 0;
  bool threeD = false;
};

// A sound fed piece by piece while it plays (a video clip's sound track): one
// source on the current device with a queue of buffers. Buffers that have
// played are taken back and filled again, so the stream holds only what its
// feeder queued ahead. Plays at the listener, untouched by distance. Without
// a device it does nothing.
class AudioStream {
 public:
  // Buffers the queue may hold at once; a feeder that runs this far ahead
  // has its samples refused.
  static constexpr int kMaxBuffers = 32;

  AudioStream() = default;
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Makes the source on the current device for 16-bit samples of 1 or 2
  // interleaved channels; false when there is no device or the format is
  // unusable. A stream already made is dropped first.
  bool Create(int channels, int sampleRate);
  void Destroy();
  bool IsValid() const;
  int GetChannels() const { return channels; }
  int GetSampleRate() const { return sampleRate; }

  // Queues interleaved samples behind those waiting. False when the stream
  // is not valid or the queue is full; the samples are dropped then.
  bool Queue(const int16_t* samples, int frames);
  // Sample frames queued that have not played yet.
  int GetQueuedFrames() const;

  // Plays what is queued, unless already playing; after the queue ran dry
  // this carries on with whatever was queued since.
  void Play();
  // Stops at once and drops everything queued.
  void Stop();
  bool IsPlaying() const;

  // Linear gain, clamped to 0..1; kept across Create.
  void SetGain(float gain);
  float GetGain() const;

 private:
  // Takes back the buffers that have played.
  void Reclaim();

  uint32_t deviceId = 0;
  unsigned source = 0;
  int channels = 0;
  int sampleRate = 0;
  float gain = 1.0f;
  std::vector<unsigned> allBuffers;
  std::vector<unsigned> freeBuffers;
  // Frames of each queued buffer, oldest first.
  std::vector<int> queuedFrames;
};
