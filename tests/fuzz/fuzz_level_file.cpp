// A level file ("Data\Levels\<name>.lvl"): read, and a level that reads is
// written and must read back.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Game/World/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LevelFileData level;
  std::string error;
  if (!ReadLevelFile(data, size, level, error)) {
    return 0;
  }
  for (const auto& object : level.objects) {
    LevelSourceKey(LevelBaseName(object.name));
  }
  const std::vector<uint8_t> written = WriteLevelFile(level);
  LevelFileData again;
  if (!ReadLevelFile(written.data(), written.size(), again, error)) {
    __builtin_trap();  // a level we wrote must read back
  }
  return 0;
}
