// The sound list "Data\Sounds\Sounds.dat", read by the sound manager of a
// machine without a sound device (every listed name a silent sound).
#include "FuzzSupport.h"
#include "Platform/Audio.h"
#include "Sound/NAudio.h"

namespace {
CNAudio* audio = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  audio = new CNAudio();
  audio->InitWithDevice(nullptr, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/Sounds/Sounds.dat", data, size);
  audio->ReadSoundList();
  audio->GetSound("explosion");
  audio->ClearSounds();
  IPMMObject::CollectGarbage();
  return 0;
}
