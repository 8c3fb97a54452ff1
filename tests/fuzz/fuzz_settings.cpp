// "config.cfg": the input is read as the settings file and written back, and
// what was written must read back to the same settings without a value put
// back to its default.
#include <string>
#include <vector>

#include "Core/Settings.h"
#include "FuzzSupport.h"

namespace {
CPSettingsManager* settings = nullptr;

const char* const kKeys[] = {"screenWidth", "screenHeight", "screenBPP",   "fullScreen", "statistic",
                             "bboxes",      "channels",     "frequency",   "bitrate",    "soundVolume",
                             "musicVolume", "mouse",        "brightness",  "difficulty"};

std::vector<std::string> Values() {
  std::vector<std::string> values;
  for (const char* key : kKeys) {
    values.push_back(settings->GetDator(key)->ToString());
  }
  return values;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  settings = new CPSettingsManager();
  settings->RegisterAll();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("config.cfg", data, size);
  settings->Load("config.cfg");
  if (FAILED(settings->Save("written.cfg"))) {
    return 0;
  }
  const std::vector<std::string> read = Values();
  settings->Load("written.cfg");
  if (Values() != read) {
    __builtin_trap();  // what the game wrote must read back the same
  }
  return 0;
}
