#pragma once
// Script functions of the controls screen: the bindings as the player sees
// them, rebinding a key and writing the bindings back to "Actions.cfg".
#include "Script/ScriptValues.h"

int LuaSetActions(lua_State* state);
int LuaGetActionNames(lua_State* state);
int LuaSetAssignKey(lua_State* state);
int LuaSetAction(lua_State* state);
int LuaSaveActions(lua_State* state);
