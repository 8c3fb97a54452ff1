#pragma once
// What reads a clip for `VideoDecoder`. The reader over the system's codec
// libraries lives in a module of its own ("kordavan_video.so", beside the
// program), loaded when a clip opens and let go when the last one closes: the
// codec libraries and the hundred libraries they pull in cost start-up time
// and memory for the whole run otherwise, and the game plays one clip.
//
// The calls are those of `VideoDecoder`, whose header says what each does;
// `Open` takes a path on the disk, already resolved.
#include <cstdint>
#include <string>
#include <vector>

class VideoClipReader {
 public:
  virtual ~VideoClipReader() = default;

  // False, with a reason in `error`, when the file is not a clip the reader
  // can play.
  virtual bool Open(const std::string& diskPath, std::string& error) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual double GetFrameRate() const = 0;
  virtual bool Advance(double clipSeconds) = 0;
  virtual bool IsFinished() const = 0;
  virtual bool HasFrame() const = 0;
  virtual const uint8_t* GetFrameRGBA() const = 0;
  virtual double GetFrameTime() const = 0;
  virtual int GetFramesShown() const = 0;
  virtual int GetFramesDecoded() const = 0;
  virtual bool HasAudio() const = 0;
  virtual int GetAudioChannels() const = 0;
  virtual int GetAudioSampleRate() const = 0;
  virtual int ReadAudio(double untilClipSeconds, std::vector<int16_t>& out) = 0;
  virtual double GetAudioReadTime() const = 0;
};

// The module's one entry point: a new reader, nothing opened.
#define KORDAVAN_VIDEO_MODULE_ENTRY "KordavanMakeVideoClipReader"
extern "C" {
using MakeVideoClipReaderFunction = VideoClipReader* (*)();
}
