#pragma once
// Script functions of the player's car: the configuration the shop fits, the
// one committed to the road, the starting car, and the super weapon.
#include "Script/ScriptValues.h"

int LuaGetCarInfo(lua_State* state);
int LuaSetCarInfo(lua_State* state);
int LuaGetRealCarInfo(lua_State* state);
int LuaCommitCarSettings(lua_State* state);
int LuaInitPlayer(lua_State* state);
int LuaSmartBomb(lua_State* state);
