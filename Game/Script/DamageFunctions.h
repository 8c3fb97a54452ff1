#pragma once
// Script functions of the player's car's life and arms: the car script
// answers every "damage" it hears with DamagePlayer (the only way the armour
// falls) and kills the car when that says it is done; SetCurrentWeapon picks
// the weapon model by name.
#include "Script/ScriptValues.h"

int LuaDamagePlayer(lua_State* state);
int LuaKillPlayer(lua_State* state);
int LuaSetCurrentWeapon(lua_State* state);
