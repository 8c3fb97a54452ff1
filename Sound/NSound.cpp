/*
 * Loads a whole 8- or 16-bit PCM WAVE file into one audio source on the current device. A static
 * list holds every sound that got a source, so volume and mute changes reach all of them. The
 * constructor reads, checks and pads the data, creates the source and only then adds itself to the
 * list. The destructor removes the sound through its stored iterator. ReleaseAllBuffers empties
 * the list before the device closes. Each instance method checks the buffer first, so a sound
 * without one does nothing.
 */
#include "Sound/NSound.h"

#include <cmath>
#include <vector>

#include "Core/Log.h"
#include "Platform/Audio.h"

// A std::list keeps each sound's stored liveNode iterator valid while other sounds are added or
// removed, so the destructor erases in constant time.
std::list<CNSound*> CNSound::liveSounds;
float CNSound::globalVolume = 0.0f;
bool CNSound::muted = false;
float CNSound::frequencyFactor = 1.0f;

namespace {

// The playback rates a sound buffer accepts; 0 means "the buffer's own rate".
constexpr double kMinFrequency = 100.0;
constexpr double kMaxFrequency = 200000.0;

bool IsPlayableFormat(const WaveFormat& format) {
  // Anything else (compressed data, more than two channels, other sample sizes, a zero rate) is
  // logged, and the sound is left without a buffer.
  return format.formatTag == WAVE_FORMAT_PCM && (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) && format.samplesPerSec > 0;
}

}  // namespace

// Any mode other than SOUND_MODE_3D becomes plain.
CNSound::CNSound(const std::string& path, int soundMode) : mode(soundMode == SOUND_MODE_3D ? SOUND_MODE_3D : SOUND_MODE_PLAIN) {
  // Without a sound device there is nothing to fill: the sound stays silent,
  // and the files are not read for nothing (the manager said so once).
  if (AudioDevice::GetCurrentId() == 0) {
    return;
  }
  const bool opened = SUCCEEDED(reader.Open(path, nullptr, WAVEFILE_READ));
  bufferSize = reader.GetSize();
  const WaveFormat* format = reader.GetFormat();
  if (!opened || format == nullptr || !IsPlayableFormat(*format) || bufferSize == 0) {
    LOG_PRINT(0, "%s\n", path.c_str());
    return;
  }

  // The whole data at once; the reader never hands out more than the file
  // holds, and whatever is missing plays as silence.
  const uint8_t silence = format->bitsPerSample == 8 ? 128 : 0;
  std::vector<uint8_t> samples(bufferSize, silence);
  uint32_t read = 0;
  // A failed reset or read does not abort; read becomes 0 so that the fill below makes the whole
  // buffer silent.
  if (FAILED(reader.ResetFile()) || FAILED(reader.Read(samples.data(), bufferSize, &read))) {
    read = 0;
  }
  // Overwrites anything past the byte count the reader reported, so only counted bytes are played.
  if (read < bufferSize) {
    std::fill(samples.begin() + read, samples.end(), silence);
  }

  AudioFormat audioFormat;
  audioFormat.channels = format->channels;
  audioFormat.bitsPerSample = format->bitsPerSample;
  // Clamps the rate so it cannot overflow int; for example, 4000000000 becomes 0x7FFFFFFF.
  audioFormat.sampleRate = static_cast<int>(std::min<uint32_t>(format->samplesPerSec, 0x7FFFFFFF));
  auto source = std::make_unique<AudioSource>();
  if (!source->Create(audioFormat, samples.data(), samples.size(), mode == SOUND_MODE_3D)) {
    LOG_PRINT(0, "%s\n", path.c_str());
    return;
  }
  buffer = std::move(source);
  frequency = format->samplesPerSec;
  if (mode == SOUND_MODE_3D) {
    buffer->SetPosition(parameters.position, parameters.velocity);
    buffer->SetDistances(parameters.minDistance, parameters.maxDistance);
  }
  // A sound joins the list only once its source exists, so the list never holds a sound without a
  // buffer.
  liveSounds.push_back(this);
  liveNode = std::prev(liveSounds.end());
  listed = true;
  // A new sound takes on the current global volume and mute at once.
  ApplyVolume();
}

CNSound::~CNSound() {
  buffer.reset();
  reader.Close();
  if (listed) {
    liveSounds.erase(liveNode);
  }
}

HRESULT CNSound::Play(int /*priority*/, int flags) {
  if (!buffer) {
    return S_OK;
  }
  // The rate is whole hertz, as sound buffers take it.
  const double rate = std::trunc(static_cast<double>(frequency) * static_cast<double>(frequencyFactor));
  float pitch = 1.0f;
  if (rate != 0.0) {
    // The negated test also refuses a NaN rate, because every comparison with NaN is false.
    if (!(rate >= kMinFrequency && rate <= kMaxFrequency)) {
      LOG_PRINT(1, "CNSound: cannot play at %g Hz\n", rate);
      return E_FAIL;
    }
    pitch = static_cast<float>(rate / static_cast<double>(frequency));
  }
  // Pitch is set only here, so a new frequency factor reaches a sound at its next Play.
  buffer->SetPitch(pitch);
  buffer->Play((flags & DSBPLAY_LOOPING) != 0);
  return S_OK;
}

void CNSound::Stop() {
  if (buffer) {
    // Pauses rather than stops, so the position is kept for the next Play.
    buffer->Pause();
  }
}

void CNSound::Rewind() {
  if (buffer) {
    buffer->Rewind();
  }
}

bool CNSound::IsPlaying() const { return buffer && buffer->IsPlaying(); }

int CNSound::GetPlayPosition() const { return buffer ? buffer->GetSampleOffset() : 0; }

float CNSound::GetGain() const { return buffer ? buffer->GetGain() : 0.0f; }

float CNSound::GetPitch() const { return buffer ? buffer->GetPitch() : 0.0f; }

void CNSound::SetPosition(const Vec3& position, const Vec3& velocity) {
  if (!buffer || mode != SOUND_MODE_3D) {
    return;
  }
  parameters.position = position;
  parameters.velocity = velocity;
  buffer->SetPosition(position, velocity);
}

void CNSound::SetDistances(float minDistance, float maxDistance) {
  if (!buffer || mode != SOUND_MODE_3D) {
    return;
  }
  parameters.minDistance = minDistance;
  parameters.maxDistance = maxDistance;
  buffer->SetDistances(minDistance, maxDistance);
}

void CNSound::ApplyVolume() {
  if (buffer) {
    buffer->SetGain(muted ? 0.0f : MillibelsToGain(VolumeToMillibels(globalVolume)));
  }
}

void CNSound::SetMuted(bool newMuted) {
  // When nothing changes, this skips walking every live sound.
  if (newMuted == muted) {
    return;
  }
  muted = newMuted;
  ApplyVolumeToAll();
}

void CNSound::ApplyVolumeToAll() {
  for (CNSound* sound : liveSounds) {
    sound->ApplyVolume();
  }
}

void CNSound::SetGlobalVolume(float volume) {
  globalVolume = volume;
  ApplyVolumeToAll();
}

void CNSound::SetFrequencyFactor(float factor) {
  frequencyFactor = factor;
  ApplyVolumeToAll();
}

void CNSound::ReleaseAllBuffers() {
  for (CNSound* sound : liveSounds) {
    sound->buffer.reset();
    // Clearing listed keeps the destructor from erasing through liveNode after the list has been
    // cleared.
    sound->listed = false;
  }
  liveSounds.clear();
}
