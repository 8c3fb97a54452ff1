#include "Game/Script/InterfaceFunctions.h"

#include <algorithm>
#include <string>

#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Interface/PFontManager.h"
#include "Interface/PInterface.h"
#include "Interface/PWindow.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderObject.h"
#include "Script/LuaScript.h"
#include "Script/ScriptDraws.h"
#include "Script/ScriptMemory.h"

// Every function reads its arguments first (a strict one may end the
// script, see Script/ScriptValues.h) and does nothing for a screen that does
// not exist.

namespace {

constexpr int kInterfacePriority = 450;
// A screen's name becomes a path: one longer than any path names no file.
constexpr size_t MOST_SCREEN_NAME_BYTES = 255;

CPWindow* FindWindow(CPInterface* screen, std::string_view name) {
  return screen != nullptr ? screen->FindWindow(std::string(name)) : nullptr;
}

CPRenderObject* TextQuads(const InterfaceText& element) {
  return element.textObject ? dynamic_cast<CPRenderObject*>(element.textObject->renderObject.Get()) : nullptr;
}

// What a text element's quads take (what their arrays hold, not only use).
size_t TextBytes(const InterfaceText& element) {
  const CPRenderObject* quads = TextQuads(element);
  if (quads == nullptr) {
    return 0;
  }
  return (quads->modelVertices.capacity() + quads->worldVertices.capacity()) * sizeof(Vertex48) +
         quads->indices.capacity() * sizeof(uint16_t);
}

// Redraws a text element with a new text; nothing for a name the screen lacks.
// A screen that scripts made counts its texts against the scripts' memory:
// a text past their bound is not shown.
void WriteText(CPInterface* screen, std::string_view name, const std::string& text) {
  InterfaceText* element = screen->FindText(std::string(name));
  CPFontManager* fonts = CPFontManager::GetInstance();
  if (element == nullptr || fonts == nullptr) {
    return;
  }
  const size_t before = TextBytes(*element);
  fonts->DrawText(element->textObject.Get(), element->x, element->y, element->fontName, text);
  if (!CPObjectRegistry::GetInstance().ChangeScriptCharge(screen, before, TextBytes(*element))) {
    LOG_PRINT(0, "%s: the text %s is not shown: all scripts hold %zu bytes of their %zu\n", RunningScriptName().c_str(),
              std::string(name).c_str(), CPScriptMemory::GetInstance().GetUsed(),
              CPScriptMemory::GetInstance().GetBound());
    fonts->DrawText(element->textObject.Get(), element->x, element->y, element->fontName, std::string());
    if (CPRenderObject* quads = TextQuads(*element)) {
      quads->modelVertices.shrink_to_fit();
      quads->worldVertices.shrink_to_fit();
      quads->indices.shrink_to_fit();
    }
    CPObjectRegistry::GetInstance().ChangeScriptCharge(screen, before, TextBytes(*element));
  }
}

void MoveWindow(lua_State* state, float shift) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  const std::string_view name = ReadText(state, 2);
  const float x = static_cast<float>(ReadNumber(state, 3));
  const float y = static_cast<float>(ReadNumber(state, 4));
  if (CPWindow* window = FindWindow(screen, name)) {
    window->x = x - shift;
    window->y = y - shift;
  }
}

}  // namespace

int LuaCreateInterface(lua_State* state) {
  const std::string_view nameText = ReadText(state, 1);
  const int layerBase = std::clamp(ReadInt(state, 2), -MOST_SCRIPT_LAYER, MOST_SCRIPT_LAYER);
  // A name longer than any path is no screen, as a missing file is none.
  if (nameText.size() > MOST_SCREEN_NAME_BYTES) {
    LOG_PRINT(0, "%s: no screen made: its name is %zu bytes long\n", RunningScriptName().c_str(), nameText.size());
    PushObject(state, nullptr);
    return 1;
  }
  const std::string name(nameText);
  if (!HasRoomForAnObject()) {
    PushObject(state, nullptr);
    return 1;
  }
  // The screen counts against the scripts' memory for what making it took.
  const CPHeapGrowth growth;
  CPRef<CPInterface> screen(new CPInterface());
  screen->Load(name, layerBase);
  // The script holds the screen until it gives it back with Release; one
  // it may not hold is null.
  const bool held = CPObjectRegistry::GetInstance().TakeScriptReference(screen.Get(), growth.Bytes());
  PushObject(state, held ? screen.Get() : nullptr);
  return 1;
}

int LuaActivateInterface(lua_State* state) {
  if (CPInterface* screen = ToObject<CPInterface>(state, 1)) {
    screen->Activate(kInterfacePriority);
  }
  return 0;
}

int LuaUpdateInterface(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  CPRender* render = CPRender::GetInstance();
  if (screen == nullptr || render == nullptr || !TakeScriptDraw()) {
    return 0;
  }
  if (screen->lightOn && render->GetLightCount() < GFX_MAX_LIGHTS) {
    render->AddLight(screen->light);
  }
  if (CPRef<CPRenderBlock> block = render->GetRenderBlock()) {
    block->AddObjectTree(CPRef<CPGameObject>(screen));
  }
  return 0;
}

int LuaUpdateInterfaceBuffers(lua_State* state) {
  if (CPInterface* screen = ToObject<CPInterface>(state, 1)) {
    screen->UpdateBuffers();
  }
  return 0;
}

int LuaSetWindowVisible(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  const std::string_view name = ReadText(state, 2);
  const bool visible = ReadFlag(state, 3);
  if (CPWindow* window = FindWindow(screen, name)) {
    window->SetVisible(visible);
  }
  return 0;
}

int LuaSetWindowPosition(lua_State* state) {
  MoveWindow(state, 0.0f);
  return 0;
}

int LuaSetWindowPositionShop(lua_State* state) {
  // The half-pixel shift a window line gets when it is read.
  MoveWindow(state, 0.5f);
  return 0;
}

int LuaGetWindowPosition(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  const std::string_view name = ReadText(state, 2);
  const CPWindow* window = FindWindow(screen, name);
  if (window == nullptr) {
    return 0;
  }
  lua_pushnumber(state, window->x);
  lua_pushnumber(state, window->y);
  return 2;
}

int LuaSetText(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  const std::string_view name = ReadText(state, 2);
  const std::string_view text = ReadText(state, 3);
  if (screen != nullptr) {
    WriteText(screen, name, std::string(text));
  }
  return 0;
}

int LuaSetTextString(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  const std::string_view name = ReadText(state, 2);
  const std::string_view key = ReadText(state, 3);
  if (screen != nullptr) {
    CPGameData* data = CPGameData::GetInstance();
    WriteText(screen, name, data != nullptr ? data->GetText(std::string(key)) : std::string());
  }
  return 0;
}

int LuaSetCursor(lua_State* state) {
  const std::string_view name = CheckText(state, 2);
  if (CPInterface* screen = ToObject<CPInterface>(state, 1)) {
    screen->SelectCursor(std::string(name));
  }
  return 0;
}

int LuaGetCursor(lua_State* state) {
  const CPInterface* screen = ToObject<CPInterface>(state, 1);
  if (screen == nullptr) {
    return 0;
  }
  lua_pushlstring(state, screen->currentCursorName.data(), screen->currentCursorName.size());
  return 1;
}
