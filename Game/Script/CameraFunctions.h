#pragma once
// Script functions of the cameras: the fixed top-down camera of the scripts'
// own layer, where the level's chase camera looks and from which side, and
// the camera of a scene that is no level (the menu's backdrop).
#include "Script/ScriptValues.h"

int LuaSetDefaultCamera(lua_State* state);
int LuaSetCameraPos(lua_State* state);
int LuaSetCameraZAngle(lua_State* state);
int LuaSetSceneCamera(lua_State* state);
