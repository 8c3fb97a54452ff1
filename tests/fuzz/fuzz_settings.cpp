// "config.cfg": the input is read as the settings file and written back.
#include "Core/Settings.h"
#include "FuzzSupport.h"

namespace {
CPSettingsManager* settings = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  settings = new CPSettingsManager();
  settings->RegisterAll();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("config.cfg", data, size);
  settings->Load("config.cfg");
  settings->Save("written.cfg");
  return 0;
}
