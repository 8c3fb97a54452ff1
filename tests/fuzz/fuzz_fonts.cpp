// Bitmap fonts: the first byte picks what the rest is, the font list
// "Data\Fonts\fonts.dat" (beside the demo's metrics files and textures) or
// a metrics file "Data\Fonts\fuzz.fnt" that the demo's list names after its
// own fonts. The fonts are loaded as the game loads them, with the render
// task on the recording device, and every listed font draws a text of every
// character and line break.
#include <fstream>
#include <iterator>
#include <string>

#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Game/World/PGameObject.h"
#include "Interface/FontFiles.h"
#include "Interface/PFontManager.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"

namespace {

std::string demoList;
std::string everyCharacter;
CPFontManager* demoFonts = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  fuzz::CopyDemoData();
  fuzz::StartRecordingRender();
  std::ifstream list("Data/Fonts/fonts.dat", std::ios::binary);
  demoList.assign(std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>());
  // The demo's fonts stay loaded for the whole run, and their textures with
  // them: an input naming the same pictures finds them decoded.
  demoFonts = new CPFontManager();
  demoFonts->LoadFonts();
  for (int c = 1; c < 256; ++c) {
    everyCharacter.push_back(static_cast<char>(c));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string rest = fuzz::Rest(data, size);
  std::string list = demoList;
  if (fuzz::Selector(data, size) % 2 == 0) {
    list = rest;
  } else {
    fuzz::WriteGameFile("Data/Fonts/fuzz.fnt", rest);
    list += "\r\nfuzz\t2\t1\t4\r\n";
  }
  fuzz::WriteGameFile("Data/Fonts/fonts.dat", list);
  {
    CPFontManager fonts;
    fonts.LoadFonts();
    CPRef<CPGameObject> text(new CPGameObject("text"));
    text->renderKind = RENDER_KIND_OBJECT;
    text->renderObject = CPRef<IPMMObject>(new CPRenderObject(text.Get()));
    for (const FontListEntry& entry : ParseFontList(reinterpret_cast<const uint8_t*>(list.data()), list.size())) {
      fonts.DrawText(text.Get(), 10.0f, 20.0f, entry.name, everyCharacter);
    }
  }
  IPMMObject::CollectGarbage();
  fuzz::ForgetRenderCalls();
  return 0;
}
