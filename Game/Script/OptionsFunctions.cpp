#include "Game/Script/OptionsFunctions.h"

#include "Core/Settings.h"
#include "Render/PRender.h"

namespace {

// The darkest the screen may be set: below it nothing would be seen.
constexpr float kMinimumBrightness = 0.05f;

}  // namespace

int LuaGetMouse(lua_State* state) {
  lua_pushnumber(state, mouse);
  return 1;
}

// SetMouse(value): the input task moves the cursor by (value + 1) times the mouse.
int LuaSetMouse(lua_State* state) {
  mouse = static_cast<float>(ReadNumber(state, 1));
  return 0;
}

int LuaGetBrightness(lua_State* state) {
  lua_pushnumber(state, brightness);
  return 1;
}

// SetBrightness(value): at least 0.05; anything that is not a number counts
// as the least.
int LuaSetBrightness(lua_State* state) {
  const float value = static_cast<float>(ReadNumber(state, 1));
  // Written so that NaN fails the test and takes the least value too.
  brightness = value >= kMinimumBrightness ? value : kMinimumBrightness;
  if (CPRender* render = CPRender::GetInstance()) {
    render->SetBrightness(brightness);
  }
  return 0;
}

// GetCurrentResolution(): the screen's width in pixels.
int LuaGetCurrentResolution(lua_State* state) {
  lua_pushnumber(state, screenWidth);
  return 1;
}

// SetDifficulty(value): the setting, as an integer (0.9 is 0).
int LuaSetDifficulty(lua_State* state) {
  difficulty = ReadInt(state, 1);
  return 0;
}

// GetDifficulty(): true for any setting but 0.
int LuaGetDifficulty(lua_State* state) {
  lua_pushboolean(state, difficulty != 0 ? 1 : 0);
  return 1;
}
