#pragma once
// One music track decoded from a file (Ogg Vorbis, WAVE, FLAC...) and
// streamed into one sound source by a small refill thread of its own, so the
// music keeps playing while the game is inactive and its frames stall.
//
// The stream behaves like a media player the game polls once a frame: Run,
// Stop (the position stays), Rewind, and one "played to the end" event that
// the owner takes. After the end the stream still counts as running until it
// is stopped, as such players do.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class MusicStream {
 public:
  MusicStream() = default;
  ~MusicStream();
  MusicStream(const MusicStream&) = delete;
  MusicStream& operator=(const MusicStream&) = delete;

  // Opens a loose file (game path) on the current sound device and starts
  // the refill thread; false when there is no device, the file is missing or
  // cannot be decoded, or it has more than two channels.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const;

  bool Run();
  // Stops playing; the position stays.
  void Stop();
  // Back to the first sample, running or not.
  void Rewind();
  // Running from Run until Stop, also after the track has played out.
  bool IsRunning() const;
  // True once for each time the track played to its end.
  bool TakeCompleteEvent();

  // Linear gain, clamped to 0..1.
  void SetGain(float gain);
  float GetGain() const;
  // Seconds played since the start of the track.
  double GetPosition() const;
  double GetDuration() const;
  // True while samples are actually coming out.
  bool IsSounding() const;

  // Decodes and queues what the source can take. The refill thread calls it;
  // the owner may too (the work is shared under one lock).
  void Pump();

  // Writes 16-bit interleaved samples to a new file: Ogg Vorbis when
  // vorbis is set, else 16-bit PCM WAVE. For the content tools and tests.
  static bool WriteFile(const std::string& realPath, const std::vector<int16_t>& samples, int channels,
                        int sampleRate, bool vorbis);

 private:
  void PumpLocked();
  void FillLocked();
  void ClearQueueLocked();
  bool DeviceValid() const;
  void ThreadMain();

  mutable std::mutex mutex;
  std::condition_variable wake;
  std::thread refillThread;
  bool closing = false;

  void* decoder = nullptr;  // SNDFILE
  int channels = 0;
  int sampleRate = 0;
  int64_t totalFrames = 0;
  uint32_t deviceId = 0;
  unsigned source = 0;
  std::vector<unsigned> freeBuffers;
  std::vector<unsigned> allBuffers;
  // Frames of each queued buffer, oldest first.
  std::deque<int> queuedFrames;
  // Frames of the buffers that have played out since the last rewind.
  int64_t playedFrames = 0;
  bool endOfFile = false;
  bool running = false;
  bool completePosted = false;
  bool completeEvent = false;
  float gain = 1.0f;
  std::vector<int16_t> scratch;
};
