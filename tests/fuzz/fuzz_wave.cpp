// WAVE files: the input is opened as a sound file, its samples read in two
// pieces, rewound and read again, as a sound buffer fills itself.
#include <vector>

#include "FuzzSupport.h"
#include "Sound/PWaveFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/Sounds/fuzz.wav", data, size);
  CPWaveFile wave;
  if (FAILED(wave.Open("Data\\Sounds\\fuzz.wav", nullptr, WAVEFILE_READ))) {
    return 0;
  }
  // Never more than the file could hold, whatever the header claims.
  const uint32_t claimed = wave.GetSize();
  if (claimed > size) {
    __builtin_trap();
  }
  std::vector<uint8_t> samples(claimed);
  uint32_t read = 0;
  wave.Read(samples.data(), claimed / 2, &read);
  wave.Read(samples.data(), claimed - claimed / 2, &read);
  wave.ResetFile();
  wave.Read(samples.data(), claimed, &read);
  wave.Close();
  return 0;
}
