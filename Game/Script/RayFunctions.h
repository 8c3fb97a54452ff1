#pragma once
// Script functions that look into the level along a line: whether the way
// from a point is clear, what lies under a point of the screen (and where
// that line meets the ground), and the heading of a direction.
#include "Script/ScriptValues.h"

int LuaCrossPlayerRay(lua_State* state);
int LuaCrossInterfaceRay(lua_State* state);
int LuaGetMoveDirection(lua_State* state);
