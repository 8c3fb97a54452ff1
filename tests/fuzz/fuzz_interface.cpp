// Interface screens ("Data\Interface\<name>1024.int"): the input is loaded
// as a screen among the demo's textures, fonts and cursor models, with the
// render task on the recording device; the screen is shown, its quads are
// built, the mouse moves over it, presses and lets go, and it is hidden.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Interface/PFontManager.h"
#include "Interface/PInterface.h"
#include "Render/PMaterialManager.h"
#include "Render/PMeshBuffer.h"
#include "Script/LuaScript.h"

namespace {

// The demo's screens, shown for the whole run: their pictures stay decoded,
// so an input naming the same one finds it there.
std::vector<CPRef<CPInterface>>* demoScreens = nullptr;

void ShowDemoScreens() {
  demoScreens = new std::vector<CPRef<CPInterface>>();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("Data/Interface", error)) {
    const std::string file = entry.path().filename().string();
    const size_t number = file.rfind("1024.int");
    if (number == std::string::npos || number == 0) {
      continue;
    }
    CPRef<CPInterface> screen(new CPInterface());
    if (screen->Load(file.substr(0, number), 0)) {
      screen->Activate(450);
      demoScreens->push_back(screen);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterDemoGame();
  (new CPFontManager())->LoadFonts();
  ShowDemoScreens();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("Data/Interface/fuzz1024.int", data, size);
  {
    CPRef<CPInterface> screen(new CPInterface());
    if (screen->Load("fuzz", 0)) {
      screen->Activate(450);
      screen->UpdateBuffers();
      for (const float at : {0.0f, 100.0f, 320.0f, 5000.0f}) {
        screen->HandleMouseMove(at, at * 0.75f);
        screen->HandleMouseDown(0, at, at * 0.75f);
        screen->HandleMouseUp(0, at, at * 0.75f);
      }
      screen->Deactivate();
    }
  }
  IPMMObject::CollectGarbage();
  ClearMeshBufferCache();
  fuzz::ForgetRenderCalls();
  return 0;
}
