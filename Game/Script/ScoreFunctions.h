#pragma once
// Script functions of the score table and the score of the game in progress.
#include "Script/ScriptValues.h"

int LuaAddScore(lua_State* state);
int LuaGetScore(lua_State* state);
int LuaIsInTable(lua_State* state);
int LuaSetScoreLine(lua_State* state);
int LuaGetScoreLine(lua_State* state);
