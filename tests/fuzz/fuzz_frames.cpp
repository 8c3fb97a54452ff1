// Frame files of models animated frame by frame.
#include <string>

#include "FuzzSupport.h"
#include "Render/PMeshFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FrameFile frames;
  std::string error;
  ParseFrameFile(data, size, frames, error);
  return 0;
}
