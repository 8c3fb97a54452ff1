#pragma once
// Script functions of the options menu: mouse, brightness, resolution and
// difficulty settings. Changes live in the settings and are written to
// "config.cfg" at exit.
#include "Script/ScriptValues.h"

// The number at a stack index as a setting's float: false, with a log line
// naming the function, when it is not finite (infinite or NaN, or too large
// for a float), and the value is then left as it was.
bool ReadSettingValue(lua_State* state, int index, const char* function, float& value);
// The same, and false with a log line too for a value that "config.cfg"
// would not keep for the setting of that key (a volume outside 0 to 1, a
// mouse setting of -1 or below): what a script sets is what the next start
// reads.
bool ReadKeptSettingValue(lua_State* state, int index, const char* function, const char* key, float& value);

int LuaGetMouse(lua_State* state);
int LuaSetMouse(lua_State* state);
int LuaGetBrightness(lua_State* state);
int LuaSetBrightness(lua_State* state);
int LuaGetCurrentResolution(lua_State* state);
int LuaSetDifficulty(lua_State* state);
int LuaGetDifficulty(lua_State* state);
