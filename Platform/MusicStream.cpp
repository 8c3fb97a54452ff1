/*
 * Streams a sound file through libsndfile into an OpenAL source, keeping a few buffers queued so
 * decoding runs ahead of playback. Open creates the source and buffers and starts a thread that
 * calls PumpLocked every few milliseconds under the mutex, which the other methods also take.
 * PumpLocked returns played buffers to freeBuffers, FillLocked decodes into free ones while
 * running, and a stopped source is restarted while data is queued. The end of the file is reported
 * once through completeEvent, read and cleared by TakeCompleteEvent.
 */
#include "Platform/MusicStream.h"

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Platform/Audio.h"
#include "Platform/FileSystem.h"

namespace {

// Four buffers of 4096 frames: about a third of a second queued at 44.1 kHz,
// refilled every few milliseconds.
constexpr int kBufferCount = 4;
constexpr int kBufferFrames = 4096;
// The thread waits at most this long between pumps; Close's notify cuts the wait short.
constexpr auto kRefillPeriod = std::chrono::milliseconds(5);

SNDFILE* AsFile(void* handle) { return static_cast<SNDFILE*>(handle); }

}  // namespace

// Destruction closes, which joins the refill thread before the members go away.
MusicStream::~MusicStream() { Close(); }

// An id of 0 means nothing is open; any other id than the current one means the source and buffers
// were made on another device and are left untouched.
bool MusicStream::DeviceValid() const { return deviceId != 0 && deviceId == AudioDevice::GetCurrentId(); }

bool MusicStream::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex);
  return decoder != nullptr;
}

bool MusicStream::Open(const std::string& path) {
  // Closing first makes reopening join the old thread and free its source, buffers and file before
  // anything new is made.
  Close();
  if (AudioDevice::GetCurrentId() == 0) {
    return false;
  }
  const std::string realPath = ResolvePath(path);
  if (realPath.empty() || !IsRegularFile(realPath)) {
    return false;
  }
  SF_INFO info = {};
  SNDFILE* file = sf_open(realPath.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    return false;
  }
  // Only mono and stereo fit the 16-bit formats FillLocked uses; anything else is refused.
  if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
    sf_close(file);
    return false;
  }

  // Clears any earlier error so the checks below see only the errors of these generate calls.
  alGetError();
  ALuint newSource = 0;
  alGenSources(1, &newSource);
  if (alGetError() != AL_NO_ERROR) {
    sf_close(file);
    return false;
  }
  std::vector<ALuint> buffers(kBufferCount, 0);
  alGenBuffers(kBufferCount, buffers.data());
  // On failure the source already made is deleted and the file closed, so a failed Open holds
  // nothing.
  if (alGetError() != AL_NO_ERROR) {
    alDeleteSources(1, &newSource);
    sf_close(file);
    return false;
  }
  // Music plays at the listener, untouched by distance.
  alSourcei(newSource, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(newSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(newSource, AL_ROLLOFF_FACTOR, 0.0f);

  {
    // State is set under the lock before the thread starts; running stays false, so nothing is
    // queued until Run. closing was left true by the Close above and is reset here.
    std::lock_guard<std::mutex> lock(mutex);
    decoder = file;
    channels = info.channels;
    sampleRate = info.samplerate;
    totalFrames = info.frames;
    deviceId = AudioDevice::GetCurrentId();
    source = newSource;
    allBuffers.assign(buffers.begin(), buffers.end());
    freeBuffers = allBuffers;
    queuedFrames.clear();
    playedFrames = 0;
    endOfFile = false;
    running = false;
    completePosted = false;
    completeEvent = false;
    closing = false;
    // A gain set before Open carries over to the new source.
    alSourcef(source, AL_GAIN, gain);
  }
  refillThread = std::thread(&MusicStream::ThreadMain, this);
  return true;
}

void MusicStream::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // closing is set under the lock and the thread woken, so it leaves its wait at once.
    closing = true;
  }
  wake.notify_all();
  if (refillThread.joinable()) {
    // The thread is joined before the source is deleted, so no pump can touch it during teardown.
    refillThread.join();
  }
  std::lock_guard<std::mutex> lock(mutex);
  if (DeviceValid()) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    alDeleteBuffers(static_cast<ALsizei>(allBuffers.size()), allBuffers.data());
  }
  source = 0;
  deviceId = 0;
  allBuffers.clear();
  freeBuffers.clear();
  queuedFrames.clear();
  // Close runs from Open and the destructor alike, and each step copes with a stream that was
  // never opened.
  if (decoder != nullptr) {
    sf_close(AsFile(decoder));
    decoder = nullptr;
  }
  running = false;
  endOfFile = false;
  completeEvent = false;
}

void MusicStream::ThreadMain() {
  std::unique_lock<std::mutex> lock(mutex);
  // The lock is held while pumping and released only inside the wait, so public calls run between
  // pumps.
  while (!closing) {
    PumpLocked();
    wake.wait_for(lock, kRefillPeriod);
  }
}

void MusicStream::Pump() {
  std::lock_guard<std::mutex> lock(mutex);
  PumpLocked();
}

void MusicStream::FillLocked() {
  // Decodes one buffer per pass until no buffer is free, playback is paused or the file ends.
  while (running && !endOfFile && !freeBuffers.empty()) {
    // Holds interleaved samples: 4096 frames by 2 channels is 8192 shorts for stereo.
    scratch.resize(static_cast<size_t>(kBufferFrames) * static_cast<size_t>(channels));
    const sf_count_t frames = sf_readf_short(AsFile(decoder), scratch.data(), kBufferFrames);
    if (frames <= 0) {
      endOfFile = true;
      break;
    }
    const ALuint buffer = freeBuffers.back();
    freeBuffers.pop_back();
    const ALenum format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // Byte count is frames times channels times 2 bytes per sample, e.g. 4096 x 2 x 2 = 16384 for
    // a full stereo buffer.
    alBufferData(buffer, format, scratch.data(), static_cast<ALsizei>(frames * channels * 2), sampleRate);
    alSourceQueueBuffers(source, 1, &buffer);
    // Each buffer's frame count is kept in queue order, so PumpLocked adds exactly what played to
    // playedFrames when it unqueues.
    queuedFrames.push_back(static_cast<int>(frames));
    // A short read marks the end now, so no read past the last frame is tried.
    if (frames < kBufferFrames) {
      endOfFile = true;
    }
  }
}

void MusicStream::PumpLocked() {
  if (decoder == nullptr || !DeviceValid()) {
    return;
  }
  ALint processed = 0;
  // Processed buffers are reclaimed even while paused, so their frames still count toward the
  // position.
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  // Buffers leave the source oldest first, matching queuedFrames from its front.
  while (processed > 0 && !queuedFrames.empty()) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    freeBuffers.push_back(buffer);
    playedFrames += queuedFrames.front();
    queuedFrames.pop_front();
    --processed;
  }
  if (!running) {
    return;
  }
  FillLocked();
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // A paused, stopped or initial source is started whenever buffers are queued; this is also how
  // Run resumes after Stop. With nothing queued at the end of the file, the end is posted.
  if (state != AL_PLAYING) {
    if (!queuedFrames.empty()) {
      // First start, or the source ran dry before a refill came.
      alSourcePlay(source);
    } else if (endOfFile && !completePosted) {
      // completePosted keeps later pumps from posting again until Run or Rewind clears it.
      completePosted = true;
      completeEvent = true;
    }
  }
}

bool MusicStream::Run() {
  std::lock_guard<std::mutex> lock(mutex);
  if (decoder == nullptr || !DeviceValid()) {
    return false;
  }
  running = true;
  // Clearing completePosted lets a finished stream report its end again; the pump here starts
  // playback at once instead of waiting for the thread.
  completePosted = false;
  PumpLocked();
  return true;
}

void MusicStream::Stop() {
  std::lock_guard<std::mutex> lock(mutex);
  running = false;
  if (decoder != nullptr && DeviceValid()) {
    // Pausing keeps the queued buffers and the position, so Run resumes where it left off.
    alSourcePause(source);
  }
}

void MusicStream::ClearQueueLocked() {
  alSourceStop(source);
  ALint processed = 0;
  alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
  // A stopped source has processed its whole queue.
  while (processed > 0) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    --processed;
  }
  // The rewind returns the source to its initial state, so the next pump sees it not playing and
  // starts it once buffers are queued.
  alSourceRewind(source);
  // With the queue empty, every buffer is free again.
  freeBuffers = allBuffers;
  queuedFrames.clear();
}

void MusicStream::Rewind() {
  std::lock_guard<std::mutex> lock(mutex);
  if (decoder == nullptr || !DeviceValid()) {
    return;
  }
  ClearQueueLocked();
  // The decoder restarts at frame 0 and the pump refills at once, but only if running; otherwise
  // the buffers stay free until Run.
  sf_seek(AsFile(decoder), 0, SEEK_SET);
  playedFrames = 0;
  endOfFile = false;
  completePosted = false;
  PumpLocked();
}

bool MusicStream::IsRunning() const {
  std::lock_guard<std::mutex> lock(mutex);
  return running;
}

bool MusicStream::TakeCompleteEvent() {
  std::lock_guard<std::mutex> lock(mutex);
  const bool event = completeEvent;
  completeEvent = false;
  return event;
}

void MusicStream::SetGain(float newGain) {
  std::lock_guard<std::mutex> lock(mutex);
  // Gain is kept within 0 to 1 even with no source open, and applied on the next Open.
  gain = std::clamp(newGain, 0.0f, 1.0f);
  if (decoder != nullptr && DeviceValid()) {
    alSourcef(source, AL_GAIN, gain);
  }
}

float MusicStream::GetGain() const {
  std::lock_guard<std::mutex> lock(mutex);
  // Reads the gain back from the source when there is one, the stored value otherwise.
  ALfloat value = gain;
  if (decoder != nullptr && DeviceValid()) {
    alGetSourcef(source, AL_GAIN, &value);
  }
  return value;
}

double MusicStream::GetPosition() const {
  std::lock_guard<std::mutex> lock(mutex);
  if (decoder == nullptr || sampleRate <= 0) {
    return 0.0;
  }
  ALint offset = 0;
  if (DeviceValid()) {
    alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
  }
  // Frames of buffers already unqueued plus the offset within the playing one; e.g. 12288 played
  // frames plus an offset of 2205 at 44100 Hz give about 0.329 s.
  return static_cast<double>(playedFrames + offset) / sampleRate;
}

double MusicStream::GetDuration() const {
  std::lock_guard<std::mutex> lock(mutex);
  // totalFrames comes from the file header at Open; a zero rate gives 0.
  return sampleRate > 0 ? static_cast<double>(totalFrames) / sampleRate : 0.0;
}

bool MusicStream::IsSounding() const {
  std::lock_guard<std::mutex> lock(mutex);
  if (decoder == nullptr || !DeviceValid()) {
    return false;
  }
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  // Unlike IsRunning, this is false while running if the source ran dry or finished.
  return state == AL_PLAYING;
}

bool MusicStream::WriteFile(const std::string& realPath, const std::vector<int16_t>& samples, int fileChannels,
                            int fileRate, bool vorbis) {
  // Takes interleaved 16-bit samples and writes them as WAV or Ogg Vorbis; only mono and stereo
  // are accepted.
  if (fileChannels < 1 || fileChannels > 2 || fileRate <= 0 || realPath.empty()) {
    return false;
  }
  SF_INFO info = {};
  info.channels = fileChannels;
  info.samplerate = fileRate;
  info.format = vorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  // Written beside the target and renamed over it, so a failed write leaves
  // no half file behind.
  const std::string temporary = realPath + ".tmp";
  SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    return false;
  }
  if (vorbis) {
    double quality = 0.4;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  }
  // Whole frames only: 5 stereo samples write 2 frames and drop the last sample.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<size_t>(fileChannels));
  const bool written = sf_writef_short(file, samples.data(), frames) == frames;
  const bool closed = sf_close(file) == 0;
  // The rename runs only when writing and closing both succeeded; any failure removes the
  // temporary file.
  if (!written || !closed || std::rename(temporary.c_str(), realPath.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
