// The script list "Data\Scripts\list.dat": every listed script of the demo
// (or any other name) is read and compiled in a state of its own.
#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  fuzz::CopyDemoData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/Scripts/list.dat", data, size);
  {
    CPScriptManager scripts;
    scripts.LoadScriptList();
    scripts.GetScript("main");
    scripts.GetCategory("interface");
  }
  IPMMObject::CollectGarbage();
  return 0;
}
