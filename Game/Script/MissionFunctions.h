#pragma once
// Script functions of a mission: its checkpoint records and enemy sources,
// which enemy to send next and from where, a free place for it around the
// car, making it, and counting the enemies alive.
#include "Script/ScriptValues.h"

int LuaGetAICount(lua_State* state);
int LuaGetEnemyData(lua_State* state);
int LuaAddEnemy(lua_State* state);
int LuaGetPositionForEnemy(lua_State* state);
int LuaGetEnemyType(lua_State* state);
int LuaLoadMissionInfo(lua_State* state);
int LuaGetCheckPointInfo(lua_State* state);
int LuaIsEnemySourceNear(lua_State* state);
int LuaGetCheckPointsCount(lua_State* state);
int LuaDumpAIInfo(lua_State* state);
