#pragma once
// Reads a video clip frame by frame into an RGBA picture, at the pace of a
// clock its user drives.
//
// The user says what time of the clip it is (`Advance`), and the decoder
// shows the latest frame due by then. It never shows a frame early and holds
// at most one decoded frame in reserve (it must decode a frame to learn when
// that frame is due). Catching up after a long stall decodes a bounded number
// of frames per call and leaves the rest for the next, so a call never costs
// more than a few frame decodes.
//
// Clip time 0 is the first frame, whatever timestamp the file gives it
// (MPEG program streams usually start half a second in). A clip that
// declares no frame rate is timed by its frames' own timestamps; frames with
// no timestamp at all follow the previous one by one frame duration (the
// declared rate, else 25 a second).
//
// A clip's sound (its first audio stream, if any) is decoded alongside and
// handed out as 16-bit interleaved samples at the stream's own rate, mono or
// stereo (more channels are mixed down to two), on the same clip time as the
// pictures: the user asks for the sound up to a little ahead of the clock and
// queues it for playing. Sound nobody takes falls behind the clock and is
// dropped, so an unheard clip never piles samples up. Reading ahead for sound
// keeps at most 64 packets of pictures waiting, and a few seconds of samples.
//
// The decoding itself is done by a module loaded with the first open clip
// and let go with the last (see VideoClipReader.h). Without the module a
// clip does not open, with a reason saying so.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VideoClipReader;
class VideoModule;

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens a clip by game path ("Data\\Video\\intro.mpg", either separator,
  // any case). False, with a reason in GetError, when the file is missing,
  // is not a clip, or has no video the decoder can read; the decoder is
  // closed then.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const;
  // Back to the start of the clip with no frame shown (reopens the file).
  bool Rewind();
  const std::string& GetError() const { return error; }

  int GetWidth() const;
  int GetHeight() const;
  // Frames a second the clip declares; 0 when it declares none.
  double GetFrameRate() const;

  // Shows the latest frame due at `clipSeconds`; true when the picture changed.
  bool Advance(double clipSeconds);
  // True once the last frame has been shown for its full duration at the
  // time of the latest Advance: the clip has ended.
  bool IsFinished() const;

  bool HasFrame() const;
  // width * height * 4 bytes, top row first; null before the first frame.
  const uint8_t* GetFrameRGBA() const;
  // Clip time of the frame on show (seconds since the first frame).
  double GetFrameTime() const;
  // Frames shown since opening (skipped ones included), and frames taken
  // from the codec so far (shown ones plus the one held in reserve).
  int GetFramesShown() const;
  int GetFramesDecoded() const;

  // True when the clip has a sound stream the decoder can read.
  bool HasAudio() const;
  // 1 or 2, and frames a second, of the samples ReadAudio hands out; 0
  // without sound.
  int GetAudioChannels() const;
  int GetAudioSampleRate() const;
  // Appends to `out` the clip's sound from where the previous call stopped
  // (or from the clock of the latest Advance, when that is later: sound
  // the user did not take in time is skipped) up to `untilClipSeconds`.
  // Silence fills a stretch before the sound begins. Reads ahead in the file
  // only a bounded amount per call; returns the sample frames appended.
  int ReadAudio(double untilClipSeconds, std::vector<int16_t>& out);
  // Clip time up to which sound has been handed out.
  double GetAudioReadTime() const;

  // Starts loading the decoding module on a thread of its own, so that the
  // first clip, which is usually opened while the program starts, finds it
  // ready. The module stays loaded until the first clip closes.
  static void PreloadModule();
  // Keeps the module loaded for as long as the handle is held, by a program
  // that opens many clips one after another. Null without the module.
  static std::shared_ptr<void> HoldModule();
  // Where the module is looked for first; empty for the usual places (beside
  // the program, then where the build puts it). For tests.
  static void SetModulePath(const std::string& path);
  // True while the module is held by anyone in this process.
  static bool IsModuleLoaded();
  // False in builds with a leak checker, where a module let go stays mapped.
  static bool UnloadsModule();

 private:
  // Declared before the reader, which comes from the module and must go first.
  std::shared_ptr<VideoModule> module;
  std::unique_ptr<VideoClipReader> reader;
  std::string path;
  std::string error;
};
