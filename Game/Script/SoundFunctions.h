#pragma once
// Script functions of sounds and music the scripts start themselves, and of
// the two volumes.
#include "Script/ScriptValues.h"

int LuaPlaySpecialSound3D(lua_State* state);
int LuaPlaySpecialSound(lua_State* state);
int LuaStopSounds(lua_State* state);
int LuaPlayMusicNoLoop(lua_State* state);
int LuaGetMusicName(lua_State* state);
int LuaGetSoundVolume(lua_State* state);
int LuaSetSoundVolume(lua_State* state);
int LuaGetMusicVolume(lua_State* state);
int LuaSetMusicVolume(lua_State* state);
