// Video clips: the input is opened as a clip and played for a few seconds
// of clip time, pictures and sound, as the video player takes them.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/VideoDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  // The decoding module stays loaded for the whole run rather than being
  // loaded again for every input.
  static std::shared_ptr<void> module = VideoDecoder::HoldModule();
  if (!module) {
    std::fprintf(stderr, "fuzz_video: the clip module cannot be loaded\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/Video/fuzz.mpg", data, size);
  VideoDecoder decoder;
  if (!decoder.Open("Data\\Video\\fuzz.mpg")) {
    return 0;
  }
  std::vector<int16_t> sound;
  for (double t = 0.0; t < 3.0 && !decoder.IsFinished(); t += 0.1) {
    decoder.Advance(t);
    if (decoder.HasAudio()) {
      decoder.ReadAudio(t + 0.1, sound);
      sound.clear();
    }
  }
  decoder.Rewind();
  decoder.Advance(0.0);
  return 0;
}
