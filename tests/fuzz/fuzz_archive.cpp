// Game archives: the input is mounted as "Data\game1.dat" and every file its
// directory names is read back through the file reader, scrambled or not.
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/File.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/game1.dat", data, size);
  MountArchives();
  // Names the demo archive holds, and names a damaged one may not.
  for (const char* name : {"Data\\w_info.dat", "Data\\Scripts\\list.dat", "data\\effects\\_default.fx", "x"}) {
    CPFile file(name, false);
    if (SUCCEEDED(file.Load())) {
      file.ReadInt();
      file.ReadFloat();
      file.ReadString();
    }
    CPFile scrambled(name, true);
    scrambled.Load();
  }
  UnmountArchives();
  return 0;
}
