// The game database's text tables: the first byte picks the file the rest
// becomes, and the whole database is loaded with it.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "Game/Data/PGameData.h"

namespace {

const char* const kTables[] = {"Data/w_info.dat", "Data/m_info.dat",  "Data/b_info.dat",   "Data/sw_info.dat",
                               "Data/e_info.dat", "Data/a_info.dat",  "Data/d_info.dat",   "Data/strings.txt",
                               "Data/shop.dat",   "Data/player.dat", "Data/coeff.dat"};
constexpr size_t kTableCount = sizeof(kTables) / sizeof(kTables[0]);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* table = kTables[fuzz::Selector(data, size) % kTableCount];
  fuzz::WriteGameFile(table, fuzz::Rest(data, size));
  {
    CPGameData game;
    game.LoadAll();
    game.GetCarPrice(game.currentCar);
    game.CommitCar();
    game.GetText("menu_start");
  }
  std::remove(table);
  return 0;
}
