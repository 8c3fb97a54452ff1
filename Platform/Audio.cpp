/*
 * Wraps OpenAL behind three classes that share one process-wide record of which device's context
 * is current. AudioDevice::CreateContext stamps each new context with a fresh identity and
 * publishes it as current. AudioSource and AudioStream copy that identity when they are made and
 * compare it with the current one before every library call, so once their device is destroyed or
 * replaced they do nothing. A stream keeps every buffer name it made, the free ones, and the frame
 * count of each queued one; Reclaim moves played buffers back to the free list before Queue and
 * Play use them.
 */
#include "Platform/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The device whose context is current; sources made on another one are inert.
std::atomic<uint32_t> currentDeviceId{0};
// Identities start at 1 so that 0 can mean no device, and fetch_add never hands out the same
// identity twice, so a later device never matches the identity an old source recorded.
std::atomic<uint32_t> nextDeviceId{1};

// Game space is left-handed, OpenAL's right-handed: mirror z.
void ToOpenAl(const Vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

// Enough sources for every live game sound at once.
constexpr int kMonoSources = 512;
constexpr int kStereoSources = 32;
// The game uses no effect slots: without sends every mixer voice is smaller
// (the library makes 256 voices up front, about 0.8 MB less in all).
constexpr int kAuxiliarySends = 0;

// Requested rates outside 8000..192000 Hz (0 included) are left out of OpenDefault's attributes
// and refused by OpenLoopback and AudioStream::Create.
bool ValidRate(int rate) { return rate >= 8000 && rate <= 192000; }

}  // namespace

int VolumeToMillibels(float volume) {
  float v = volume;
  // NaN and out-of-range volumes come from settings files and scripts.
  if (!(v >= 0.0f)) {
    v = 0.0f;
  }
  if (v > 1.0f) {
    v = 1.0f;
  }
  const double quiet = 1.0 - static_cast<double>(v);
  // Worked values: v = 0.5 gives quiet 0.5, 0.5^4 = 0.0625, times -7000 is -437.5, truncated to
  // -437; v = 0 gives -7000 and v = 1 gives 0.
  return static_cast<int>(quiet * quiet * quiet * quiet * -7000.0);
}

// For example -2000 mB gives 10^-1 = 0.1, 0 gives 1, and -7000 (volume 0) gives 10^-3.5, about
// 0.0003.
float MillibelsToGain(int millibels) { return static_cast<float>(std::pow(10.0, millibels / 2000.0)); }

AudioDevice::~AudioDevice() {
  // Only the current device clears the current identity, which turns all of its sources and
  // streams inert; it also unsets the current context before destroying it. A device that is not
  // current leaves another device's context alone.
  if (currentDeviceId.load() == id) {
    currentDeviceId.store(0);
    alcMakeContextCurrent(nullptr);
  }
  if (context != nullptr) {
    alcDestroyContext(static_cast<ALCcontext*>(context));
  }
  if (device != nullptr) {
    alcCloseDevice(static_cast<ALCdevice*>(device));
  }
}

// The attribute list must end with 0; both callers append it. On failure no identity is assigned
// and the device stays open until the destructor closes it.
bool AudioDevice::CreateContext(const std::vector<int>& attributes) {
  ALCdevice* alDevice = static_cast<ALCdevice*>(device);
  ALCcontext* alContext = alcCreateContext(alDevice, attributes.data());
  if (alContext == nullptr) {
    return false;
  }
  if (alcMakeContextCurrent(alContext) != ALC_TRUE) {
    alcDestroyContext(alContext);
    return false;
  }
  context = alContext;
  id = nextDeviceId.fetch_add(1);
  currentDeviceId.store(id);
  ALCint rate = 0;
  // The mixing rate the library actually chose, which can differ from the one asked for or be
  // picked by the system when none was given.
  alcGetIntegerv(alDevice, ALC_FREQUENCY, 1, &rate);
  sampleRate = rate;
  // Matches the attenuation described with kDefaultMinDistance and kDefaultMaxDistance in the
  // header.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return true;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenDefault(int sampleRate) {
  ALCdevice* alDevice = alcOpenDevice(nullptr);
  if (alDevice == nullptr) {
    return nullptr;
  }
  std::unique_ptr<AudioDevice> result(new AudioDevice());
  result->device = alDevice;
  std::vector<int> attributes = {ALC_MONO_SOURCES,        kMonoSources,   ALC_STEREO_SOURCES, kStereoSources,
                                 ALC_MAX_AUXILIARY_SENDS, kAuxiliarySends};
  if (ValidRate(sampleRate)) {
    attributes.push_back(ALC_FREQUENCY);
    attributes.push_back(sampleRate);
  }
  attributes.push_back(0);
  // Returning null destroys result, whose destructor closes the opened device.
  if (!result->CreateContext(attributes)) {
    return nullptr;
  }
  return result;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int sampleRate) {
  // The extension is checked before its functions are looked up, and the rate is required because
  // a loopback device has no system to choose one.
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE || !ValidRate(sampleRate)) {
    return nullptr;
  }
  auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  if (openLoopback == nullptr) {
    return nullptr;
  }
  ALCdevice* alDevice = openLoopback(nullptr);
  if (alDevice == nullptr) {
    return nullptr;
  }
  std::unique_ptr<AudioDevice> result(new AudioDevice());
  result->device = alDevice;
  result->loopback = true;
  // Plain stereo panning, no head-related filtering: tests compare channels.
  const std::vector<int> attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                       ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE,
                                       ALC_MONO_SOURCES, kMonoSources, ALC_STEREO_SOURCES, kStereoSources,
                                       ALC_MAX_AUXILIARY_SENDS, kAuxiliarySends, 0};
  if (!result->CreateContext(attributes)) {
    return nullptr;
  }
  return result;
}

uint32_t AudioDevice::GetCurrentId() { return currentDeviceId.load(); }

bool AudioDevice::Render(float* interleavedStereo, int frames) {
  if (!loopback || interleavedStereo == nullptr || frames <= 0) {
    return false;
  }
  // The render function is looked up on every call rather than stored.
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(static_cast<ALCdevice*>(device), "alcRenderSamplesSOFT"));
  if (render == nullptr) {
    return false;
  }
  render(static_cast<ALCdevice*>(device), interleavedStereo, frames);
  return true;
}

std::vector<float> AudioDevice::Render(int frames) {
  // Two floats a frame, zero-filled, so 480 frames give 960 floats; a non-loopback device returns
  // them still zero.
  std::vector<float> samples(frames > 0 ? static_cast<size_t>(frames) * 2 : 0, 0.0f);
  if (!samples.empty()) {
    Render(samples.data(), frames);
  }
  return samples;
}

void AudioDevice::SetListenerPosition(const Vec3& position, const Vec3& velocity) {
  // Listener calls go to whichever context is current, so a device that is not current must not
  // make them.
  if (currentDeviceId.load() != id) {
    return;
  }
  ALfloat p[3] = {0.0f, 0.0f, 0.0f};
  ALfloat v[3] = {0.0f, 0.0f, 0.0f};
  ToOpenAl(position, p);
  ToOpenAl(velocity, v);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_VELOCITY, v);
}

void AudioDevice::SetListenerOrientation(const Vec3& top, const Vec3& front) {
  if (currentDeviceId.load() != id) {
    return;
  }
  ALfloat orientation[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  // OpenAL takes the front ("at") vector first and the up vector second, the reverse of this
  // method's parameter order.
  ToOpenAl(front, orientation);
  ToOpenAl(top, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
}

// When the device is no longer current its names went with it, so nothing is deleted.
AudioSource::~AudioSource() {
  if (!IsValid()) {
    return;
  }
  alSourceStop(source);
  // The buffer is detached first because OpenAL refuses to delete a buffer still attached to a
  // source.
  alSourcei(source, AL_BUFFER, 0);
  alDeleteSources(1, &source);
  alDeleteBuffers(1, &buffer);
}

bool AudioSource::IsValid() const { return deviceId != 0 && deviceId == currentDeviceId.load(); }

bool AudioSource::Create(const AudioFormat& format, const void* samples, size_t bytes, bool threeDimensional) {
  // A source is made once: after a successful Create this returns false, even after its device is
  // gone.
  if (deviceId != 0 || currentDeviceId.load() == 0) {
    return false;
  }
  ALenum alFormat = AL_NONE;
  if (format.channels == 1 && format.bitsPerSample == 8) {
    alFormat = AL_FORMAT_MONO8;
  } else if (format.channels == 1 && format.bitsPerSample == 16) {
    alFormat = AL_FORMAT_MONO16;
  } else if (format.channels == 2 && format.bitsPerSample == 8) {
    alFormat = AL_FORMAT_STEREO8;
  } else if (format.channels == 2 && format.bitsPerSample == 16) {
    alFormat = AL_FORMAT_STEREO16;
  }
  // Bytes per frame, for example 4 for 16-bit stereo; it is computed before the format check and
  // only used once that check passes.
  const size_t frameBytes = static_cast<size_t>(format.channels) * static_cast<size_t>(format.bitsPerSample / 8);
  // The upper bound keeps the size within the signed ALsizei passed to alBufferData.
  if (alFormat == AL_NONE || format.sampleRate <= 0 || samples == nullptr || bytes == 0 || bytes > 0x7FFFFFFFu) {
    return false;
  }
  // The library refuses a size that is not whole frames: drop a torn last frame.
  const size_t wholeBytes = bytes - bytes % frameBytes;
  if (wholeBytes == 0) {
    return false;
  }
  // Clears any pending error so the checks below see only these calls.
  alGetError();
  ALuint newBuffer = 0;
  alGenBuffers(1, &newBuffer);
  if (alGetError() != AL_NO_ERROR) {
    return false;
  }
  alBufferData(newBuffer, alFormat, samples, static_cast<ALsizei>(wholeBytes), format.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &newBuffer);
    return false;
  }
  ALuint newSource = 0;
  alGenSources(1, &newSource);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &newBuffer);
    return false;
  }
  alSourcei(newSource, AL_BUFFER, static_cast<ALint>(newBuffer));
  if (threeDimensional) {
    alSourcei(newSource, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(newSource, AL_REFERENCE_DISTANCE, kDefaultMinDistance);
    alSourcef(newSource, AL_MAX_DISTANCE, kDefaultMaxDistance);
    alSourcef(newSource, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // Plain sounds play at the listener, untouched by distance.
    alSourcei(newSource, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(newSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(newSource, AL_ROLLOFF_FACTOR, 0.0f);
  }
  // One check covers every setter above; on error both new names are deleted and the source stays
  // unmade.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &newSource);
    alDeleteBuffers(1, &newBuffer);
    return false;
  }
  source = newSource;
  buffer = newBuffer;
  threeD = threeDimensional;
  deviceId = currentDeviceId.load();
  return true;
}

void AudioSource::Play(bool loop) {
  if (!IsValid()) {
    return;
  }
  // Looping is set even on a playing source, so Play(false) on a looping sound lets it finish its
  // current pass.
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  if (!IsPlaying()) {
    alSourcePlay(source);
  }
}

void AudioSource::Pause() {
  if (IsValid() && IsPlaying()) {
    alSourcePause(source);
  }
}

void AudioSource::Rewind() {
  if (!IsValid()) {
    return;
  }
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) {
    // Seeking keeps a playing source playing.
    alSourcei(source, AL_SAMPLE_OFFSET, 0);
  } else {
    // A paused or finished source goes back to its start, not playing.
    alSourceRewind(source);
  }
}

bool AudioSource::IsPlaying() const {
  if (!IsValid()) {
    return false;
  }
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

int AudioSource::GetSampleOffset() const {
  if (!IsValid()) {
    return 0;
  }
  ALint offset = 0;
  alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
  return offset;
}

void AudioSource::SetPitch(float pitch) {
  // Zero, negative and NaN pitches are ignored and the previous pitch kept.
  if (IsValid() && pitch > 0.0f) {
    alSourcef(source, AL_PITCH, pitch);
  }
}

void AudioSource::SetGain(float gain) {
  if (IsValid()) {
    alSourcef(source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
  }
}

float AudioSource::GetGain() const {
  // An inert source reports gain 0 and pitch 0.
  ALfloat gain = 0.0f;
  if (IsValid()) {
    alGetSourcef(source, AL_GAIN, &gain);
  }
  return gain;
}

float AudioSource::GetPitch() const {
  ALfloat pitch = 0.0f;
  if (IsValid()) {
    alGetSourcef(source, AL_PITCH, &pitch);
  }
  return pitch;
}

void AudioSource::SetPosition(const Vec3& position, const Vec3& velocity) {
  // Plain sources stay at the listener, so placement calls are ignored.
  if (!IsValid() || !threeD) {
    return;
  }
  ALfloat p[3] = {0.0f, 0.0f, 0.0f};
  ALfloat v[3] = {0.0f, 0.0f, 0.0f};
  ToOpenAl(position, p);
  ToOpenAl(velocity, v);
  alSourcefv(source, AL_POSITION, p);
  alSourcefv(source, AL_VELOCITY, v);
}

void AudioSource::SetDistances(float minDistance, float maxDistance) {
  if (!IsValid() || !threeD) {
    return;
  }
  // The library refuses negative distances; keep what it accepts.
  if (minDistance >= 0.0f) {
    alSourcef(source, AL_REFERENCE_DISTANCE, minDistance);
  }
  if (maxDistance >= 0.0f) {
    alSourcef(source, AL_MAX_DISTANCE, maxDistance);
  }
}

AudioStream::~AudioStream() { Destroy(); }

bool AudioStream::IsValid() const { return deviceId != 0 && deviceId == currentDeviceId.load(); }

bool AudioStream::Create(int streamChannels, int streamRate) {
  // Dropping first means a failed Create leaves the stream empty; the stored gain survives and is
  // applied to the new source.
  Destroy();
  if (currentDeviceId.load() == 0 || (streamChannels != 1 && streamChannels != 2) || !ValidRate(streamRate)) {
    return false;
  }
  alGetError();
  ALuint newSource = 0;
  alGenSources(1, &newSource);
  if (alGetError() != AL_NO_ERROR) {
    return false;
  }
  alSourcei(newSource, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(newSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(newSource, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(newSource, AL_LOOPING, AL_FALSE);
  alSourcef(newSource, AL_GAIN, gain);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &newSource);
    return false;
  }
  source = newSource;
  channels = streamChannels;
  sampleRate = streamRate;
  deviceId = currentDeviceId.load();
  return true;
}

void AudioStream::Destroy() {
  // When the device is no longer current its names are only forgotten, not deleted.
  if (IsValid()) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    if (!allBuffers.empty()) {
      alDeleteBuffers(static_cast<ALsizei>(allBuffers.size()), allBuffers.data());
    }
  }
  // Names of a device that is gone went with it.
  deviceId = 0;
  source = 0;
  channels = 0;
  sampleRate = 0;
  allBuffers.clear();
  freeBuffers.clear();
  queuedFrames.clear();
}

void AudioStream::Reclaim() {
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  // Buffers come off the source oldest first, in step with queuedFrames, so both stay in the same
  // order; the loop stops when either count is used up.
  while (processed > 0 && !queuedFrames.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    freeBuffers.push_back(buffer);
    queuedFrames.erase(queuedFrames.begin());
    --processed;
  }
  // A source that ran dry counts every buffer queued to it as played, even
  // one queued afterwards: back to the initial state, so new pieces count
  // as waiting.
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED && queuedFrames.empty()) {
    alSourceRewind(source);
  }
}

bool AudioStream::Queue(const int16_t* samples, int frames) {
  // The frame limit keeps frames * channels * 2 bytes within int: at most 0x7FFFFFFF / 4 frames
  // for stereo.
  if (!IsValid() || samples == nullptr || frames <= 0 || frames > 0x7FFFFFFF / (2 * channels)) {
    return false;
  }
  Reclaim();
  alGetError();
  // A new buffer is made only when none is free, up to kMaxBuffers; allBuffers keeps every name so
  // Destroy can delete them all.
  if (freeBuffers.empty()) {
    if (static_cast<int>(allBuffers.size()) >= kMaxBuffers) {
      return false;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
      return false;
    }
    allBuffers.push_back(buffer);
    freeBuffers.push_back(buffer);
  }
  // The buffer stays on the free list until it is queued, so a failed upload or queue leaves it
  // reusable.
  const ALuint buffer = freeBuffers.back();
  const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(buffer, format, samples, static_cast<ALsizei>(frames * channels * 2), sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    return false;
  }
  ALuint queued = buffer;
  alSourceQueueBuffers(source, 1, &queued);
  if (alGetError() != AL_NO_ERROR) {
    return false;
  }
  freeBuffers.pop_back();
  queuedFrames.push_back(frames);
  return true;
}

// The queue here can still hold played buffers that Reclaim has not taken back. For example
// queuedFrames {1000, 1000} with offset 1200 leaves 800 frames.
int AudioStream::GetQueuedFrames() const {
  if (!IsValid()) {
    return 0;
  }
  // The offset counts from the start of the queue, played buffers included.
  int64_t total = 0;
  for (int frames : queuedFrames) {
    total += frames;
  }
  ALint offset = 0;
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED) {
    // Ran dry: everything queued has played.
    return 0;
  }
  alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
  // Clamped so a rounding difference never reports a negative count.
  return static_cast<int>(std::max<int64_t>(total - offset, 0));
}

void AudioStream::Play() {
  if (!IsValid()) {
    return;
  }
  // Reclaim first, so a source that ran dry is back in its initial state; it is only started when
  // something is queued.
  Reclaim();
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING && !queuedFrames.empty()) {
    alSourcePlay(source);
  }
}

void AudioStream::Stop() {
  if (!IsValid()) {
    return;
  }
  // Stopping marks every queued buffer as processed, so the Reclaim after it frees them all and
  // rewinds the source.
  alSourceStop(source);
  // A stopped source has played its whole queue: take every buffer back.
  Reclaim();
}

bool AudioStream::IsPlaying() const {
  if (!IsValid()) {
    return false;
  }
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void AudioStream::SetGain(float newGain) {
  // NaN from a broken setting is silence.
  gain = newGain >= 0.0f ? std::min(newGain, 1.0f) : 0.0f;
  if (IsValid()) {
    alSourcef(source, AL_GAIN, gain);
  }
}

float AudioStream::GetGain() const {
  // Without a valid stream this returns the stored gain that the next Create will apply.
  ALfloat value = gain;
  if (IsValid()) {
    alGetSourcef(source, AL_GAIN, &value);
  }
  return value;
}
