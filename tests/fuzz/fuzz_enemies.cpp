// The enemy-type table "data\enemies.dat".
#include "FuzzSupport.h"
#include "Game/Data/PEnemyTypes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Entered once; every input overwrites the same enemies file there.
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/enemies.dat", data, size);
  CPEnemyTypes types;
  types.Load("data\\enemies.dat");
  // The lookup then queries whatever table the input built.
  types.GetEnemyType("tank");
  return 0;
}
