#pragma once
// Script functions of saved games.
#include "Script/ScriptValues.h"

int LuaSaveGame(lua_State* state);
int LuaLoadGame(lua_State* state);
int LuaGetSaves(lua_State* state);
