// kordavan_makeclip <output file> [seconds] [width height]
//
// Writes a clip of the moving test pattern (colour bars, a moving bar and a
// frame counter) with a quiet beeping tone, as MPEG-1 in an MPEG program
// stream: the form the game's video player reads.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/VideoEncoder.h"

namespace {

bool ReadCount(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < low || number > high) {
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s <output file> [seconds] [width height]\n", argv[0]);
    return 2;
  }
  VideoClipDesc desc;
  desc.withSound = true;
  int seconds = 4;
  if (argc >= 3 && !ReadCount(argv[2], 1, 60, seconds)) {
    std::fprintf(stderr, "%s: seconds must be 1 to 60\n", argv[0]);
    return 2;
  }
  if (argc == 5 && (!ReadCount(argv[3], 16, 4096, desc.width) || !ReadCount(argv[4], 16, 4096, desc.height))) {
    std::fprintf(stderr, "%s: width and height must be 16 to 4096\n", argv[0]);
    return 2;
  }
  desc.frameCount = seconds * desc.framesPerSecond;
  std::string error;
  if (!WriteVideoPatternClip(argv[1], desc, error)) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
    return 1;
  }
  return 0;
}
