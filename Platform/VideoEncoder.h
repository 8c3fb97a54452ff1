#pragma once
// Writes the game's generated video clips: a test pattern drawn frame by frame
// and encoded as MPEG-1 video in an MPEG program stream, with an optional mono
// tone. The content tool and the video tests share it, so the clip the demo
// plays and the clips the tests probe come from the same code.
//
// The pattern, for a clip of width w and height h:
//   rows [0, h/3)      four still bars, left to right red, green, blue, white;
//   rows [h/3, 2h/3)   dark grey with a yellow bar w/8 wide that moves right
//                      by 8 pixels a frame and wraps;
//   rows [2h/3, h)     the frame number in binary, eight blocks of w/8 pixels,
//                      most significant bit on the left: white for 1, black for 0.
#include <cstdint>
#include <string>
#include <vector>

enum class VideoContainer {
  // MPEG-1 video (and MPEG audio layer II) in an MPEG program stream, the
  // form of the shipped clips.
  MpegProgramStream,
  // MPEG-4 part 2 video in a Matroska file whose frames carry their own
  // timestamps but whose stream declares no frame rate.
  MatroskaWithoutFrameRate,
};

struct VideoClipDesc {
  int width = 320;
  int height = 240;
  int framesPerSecond = 25;
  int frameCount = 75;
  // A mono tone at 44.1 kHz: 440 Hz at a quarter of full scale, beeping for
  // the first fifth of every second, or sounding throughout when steadyTone
  // is set. The sound lasts as long as the pictures plus extraSoundSeconds.
  bool withSound = false;
  bool steadyTone = false;
  double extraSoundSeconds = 0.0;
  // The tone starts in stereo and turns mono halfway through the sound, as
  // in a clip spliced from two sources: the channel layout changes mid-stream.
  bool stereoThenMono = false;
  VideoContainer container = VideoContainer::MpegProgramStream;
};

namespace VideoPattern {
// The frame number the binary blocks can carry.
constexpr int kCounterBits = 8;
// Colours of the still bars, RGB, left to right.
constexpr uint8_t kBarColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
constexpr uint8_t kBackground = 64;
constexpr uint8_t kMovingBar[3] = {255, 255, 0};
constexpr int kMovingBarStep = 8;
}  // namespace VideoPattern

// Draws frame `index` of the pattern as RGBA, top row first (width*height*4 bytes).
void DrawVideoPatternFrame(int index, int width, int height, std::vector<uint8_t>& rgba);

// Encodes a clip of the pattern into a file. False, with a reason in `error`,
// when the description is unusable or the encoder or the file fails; a
// partial file is removed then.
bool WriteVideoPatternClip(const std::string& path, const VideoClipDesc& desc, std::string& error);
