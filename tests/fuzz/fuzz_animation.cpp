// Part-animation files under Data\Animations, read by the model loader's
// file reader.
#include "FuzzSupport.h"
#include "Render/PAnimationFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/Animations/fuzz.anm", data, size);
  PartAnimationFile file;
  LoadPartAnimationFile("fuzz.anm", file);
  return 0;
}
