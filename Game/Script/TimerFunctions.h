#pragma once
// Script functions of the frame timer (pause and slow motion), video clips,
// stopping a script, and a few small conversions for the scripts' own use.
#include "Script/ScriptValues.h"

int LuaClearTimer(lua_State* state);
int LuaIsTimerStopped(lua_State* state);
int LuaStopGlobalTimer(lua_State* state);
int LuaStartGlobalTimer(lua_State* state);
int LuaClearGlobalTimer(lua_State* state);
int LuaPlayVideo(lua_State* state);
int LuaStopVideo(lua_State* state);
int LuaStopScript(lua_State* state);
int LuaSaveLog(lua_State* state);
int LuaGetChar(lua_State* state);
int LuaSetKills(lua_State* state);
