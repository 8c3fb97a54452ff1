#pragma once
// Script functions of the options menu: mouse, brightness, resolution and
// difficulty settings. Changes live in the settings and are written to
// "config.cfg" at exit.
#include "Script/ScriptValues.h"

int LuaGetMouse(lua_State* state);
int LuaSetMouse(lua_State* state);
int LuaGetBrightness(lua_State* state);
int LuaSetBrightness(lua_State* state);
int LuaGetCurrentResolution(lua_State* state);
int LuaSetDifficulty(lua_State* state);
int LuaGetDifficulty(lua_State* state);
