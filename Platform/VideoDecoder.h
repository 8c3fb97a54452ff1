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
#include <cstdint>
#include <memory>
#include <string>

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

 private:
  struct State;
  std::unique_ptr<State> state;
  std::string path;
  std::string error;
};
