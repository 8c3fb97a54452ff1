// DDS textures: our own reader of compressed and masked formats with mips.
#include <string>

#include "FuzzSupport.h"
#include "Platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GfxImage image;
  std::string error;
  DecodeDds(data, size, image, error);
  return 0;
}
