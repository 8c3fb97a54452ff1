#pragma once
// Script functions on the objects of the world: named shots and effects
// fired from a point of an object, pushes, animations, finding a part by
// name, and moving the current checkpoint.
#include "Script/ScriptValues.h"

// First game table.
int LuaShot(lua_State* state);
int LuaChangeCheckpointPosition(lua_State* state);

// Second game table.
int LuaPlayerShot(lua_State* state);
int LuaJump(lua_State* state);
int LuaIsRigid(lua_State* state);
int LuaStartAnimation(lua_State* state);
int LuaFindObject(lua_State* state);
