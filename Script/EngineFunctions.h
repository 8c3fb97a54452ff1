#pragma once
// The engine table: the 30 native functions every script gets as globals,
// before the two game tables. They cover the command queue, passing engine
// objects around, reference counting, visibility, collision, transforms,
// animation, activation, drawing, models, fade, interface buttons, stopping
// every task, music and a few text conversions.
#include "Script/ScriptValues.h"

// Ended by a row with a null name; registered in row order.
extern const LuaFunctionRow EngineLuaFunctions[];

// Shared with the game table, where they also serve as DeactivateInterface and GetInt.
int LuaDeactivateObject(lua_State* state);
int LuaToInt(lua_State* state);
