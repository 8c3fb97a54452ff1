#pragma once
// Script functions of the player's car: driving it, aiming and firing its
// weapon, dropping mines and changing weapons.
#include "Script/ScriptValues.h"

int LuaSetCarParams(lua_State* state);
int LuaSetWeaponPos(lua_State* state);
int LuaSetShot(lua_State* state);
int LuaSetMineShot(lua_State* state);
int LuaSetPrevWeapon(lua_State* state);
int LuaSetNextWeapon(lua_State* state);
