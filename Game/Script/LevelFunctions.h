#pragma once
// Script functions of the level: making, starting, stopping and deleting it,
// its clock and checkpoints, and where the player's car is and faces.
#include "Script/ScriptValues.h"

int LuaInitLevel(lua_State* state);
int LuaStartLevel(lua_State* state);
int LuaStopLevel(lua_State* state);
int LuaDeleteLevel(lua_State* state);
int LuaSetLevelTime(lua_State* state);
int LuaShowCheckPoint(lua_State* state);
int LuaGetPlayerPosition(lua_State* state);
int LuaGetPlayerDirection(lua_State* state);
int LuaGetRotateDirection(lua_State* state);
