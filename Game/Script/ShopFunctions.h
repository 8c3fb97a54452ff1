#pragma once
// Script functions of the shop: the item tables' records and name lists, item
// names, and the game's texts.
#include "Script/ScriptValues.h"

int LuaGetWeaponInfo(lua_State* state);
int LuaGetMineInfo(lua_State* state);
int LuaGetSuperWeaponInfo(lua_State* state);
int LuaGetBumperInfo(lua_State* state);
int LuaGetEquipmentInfo(lua_State* state);
int LuaGetArmorInfo(lua_State* state);
int LuaGetEngineInfo(lua_State* state);

int LuaGetWeaponNames(lua_State* state);
int LuaGetMineNames(lua_State* state);
int LuaGetSuperWeaponNames(lua_State* state);
int LuaGetBumperNames(lua_State* state);
int LuaGetEquipmentNames(lua_State* state);
int LuaGetArmorNames(lua_State* state);
int LuaGetEngineNames(lua_State* state);

int LuaIsValidGameDataName(lua_State* state);
int LuaGetString(lua_State* state);
