#include "Game/Script/OptionsFunctions.h"

#include <cmath>

#include "Core/Log.h"
#include "Core/Settings.h"
#include "Render/PRender.h"

bool ReadSettingValue(lua_State* state, int index, const char* function, float& value) {
  const double number = ReadNumber(state, index);
  // A number past the largest float is infinite once it is one.
  const float asFloat = static_cast<float>(number);
  if (!std::isfinite(asFloat)) {
    LOG_PRINT(0, "%s: %g is not a value a setting can keep; the setting stays as it was\n", function, number);
    return false;
  }
  value = asFloat;
  return true;
}

bool ReadKeptSettingValue(lua_State* state, int index, const char* function, const char* key, float& value) {
  float read = 0.0f;
  if (!ReadSettingValue(state, index, function, read)) {
    return false;
  }
  if (!IsKeptSettingValue(key, read)) {
    LOG_PRINT(0, "%s: %g is outside what the setting can keep; the setting stays as it was\n", function,
              static_cast<double>(read));
    return false;
  }
  value = read;
  return true;
}

int LuaGetMouse(lua_State* state) {
  lua_pushnumber(state, mouse);
  return 1;
}

// SetMouse(value): the input task moves the cursor by (value + 1) times the
// mouse. A value that is not finite is refused, and so is -1 or below, where
// the cursor would stop or run backwards (as "config.cfg" refuses it).
int LuaSetMouse(lua_State* state) {
  float value = 0.0f;
  if (ReadKeptSettingValue(state, 1, "SetMouse", "mouse", value)) {
    mouse = value;
  }
  return 0;
}

int LuaGetBrightness(lua_State* state) {
  lua_pushnumber(state, brightness);
  return 1;
}

// SetBrightness(value): at least 0.05; anything that is not a number counts
// as the least. An infinite value is refused: kept, it would be written to
// "config.cfg" as a word that reads back as 0, a black screen.
int LuaSetBrightness(lua_State* state) {
  const double number = ReadNumber(state, 1);
  float value = kLeastBrightness;
  if (!std::isnan(number) && !ReadSettingValue(state, 1, "SetBrightness", value)) {
    return 0;
  }
  // Written so that NaN fails the test and takes the least value too.
  brightness = value >= kLeastBrightness ? value : kLeastBrightness;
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

// SetDifficulty(value): the setting, as an integer (0.9 is 0). A value that
// is not finite is refused.
int LuaSetDifficulty(lua_State* state) {
  float value = 0.0f;
  if (ReadSettingValue(state, 1, "SetDifficulty", value)) {
    difficulty = ReadInt(state, 1);
  }
  return 0;
}

// GetDifficulty(): true for any setting but 0.
int LuaGetDifficulty(lua_State* state) {
  lua_pushboolean(state, difficulty != 0 ? 1 : 0);
  return 1;
}
