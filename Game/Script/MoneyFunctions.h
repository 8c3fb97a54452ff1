#pragma once
// Script functions of money, the mission number, the difficult flag, buying a
// ready-made car, and bonus pick-ups at checkpoints.
#include "Script/ScriptValues.h"

int LuaSetMoney(lua_State* state);
int LuaGetMoney(lua_State* state);
int LuaAutoSetting(lua_State* state);
int LuaSetBonus(lua_State* state);
int LuaGetCurrentMission(lua_State* state);
int LuaSetCurrentMission(lua_State* state);
int LuaGetDifficult(lua_State* state);
int LuaSetDifficult(lua_State* state);
