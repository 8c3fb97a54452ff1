// Texture images: TGA, BMP, PNG and JPG (and DDS by its mark), decoded from
// memory as the texture loader does.
#include <string>

#include "FuzzSupport.h"
#include "Platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GfxImage image;
  std::string error;
  if (DecodeImage(data, size, image, error)) {
    for (const GfxImageLevel& level : image.levels) {
      if (level.width <= 0 || level.height <= 0) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
