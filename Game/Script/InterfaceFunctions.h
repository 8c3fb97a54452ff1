#pragma once
// The script functions of the interface screens: creating, showing, drawing
// and hiding a screen, its windows, texts and cursor. Each has its row in one
// of the two game tables (Script/GameFunctionTables.cpp).
#include "Script/ScriptValues.h"

// First game table.
int LuaUpdateInterface(lua_State* state);
int LuaCreateInterface(lua_State* state);
int LuaActivateInterface(lua_State* state);
int LuaSetWindowVisible(lua_State* state);
int LuaSetWindowPosition(lua_State* state);
int LuaSetText(lua_State* state);
int LuaSetTextString(lua_State* state);
int LuaUpdateInterfaceBuffers(lua_State* state);
int LuaSetWindowPositionShop(lua_State* state);

// Second game table.
int LuaSetCursor(lua_State* state);
int LuaGetCursor(lua_State* state);
int LuaGetWindowPosition(lua_State* state);
