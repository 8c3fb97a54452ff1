// Control bindings "Actions.cfg": read (and mended from the game's own
// bindings), written back, and the written file read again.

#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Input/NInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  // The game's own bindings, which mend what the input lost or broke.
  fuzz::WriteGameFile("Data/DefaultActions.cfg",
                      "fire;Fire;LCtrl\r\nmine;Mine;Space\r\nnext_weapon;Next weapon;E\r\nmenu;Menu;Esc\r\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Actions.cfg", data, size);
  {
    CPRef<CNInput> input(new CNInput());
    if (FAILED(input->LoadActions("Actions.cfg"))) {
      return 0;
    }
    input->SaveActions("written.cfg");
  }
  {
    CPRef<CNInput> again(new CNInput());
    again->LoadActions("written.cfg");
  }
  IPMMObject::CollectGarbage();
  return 0;
}
