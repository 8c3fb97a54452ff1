#pragma once
// The two game tables of script functions, registered in every script state
// right after the engine table: first GameLuaFunctions, then PlayLuaFunctions.
// Each is ended by a row with a null name; the game script API fills them
// row by row.
#include <string>

#include "Script/ScriptValues.h"

extern const LuaFunctionRow GameLuaFunctions[];
extern const LuaFunctionRow PlayLuaFunctions[];
// Functions of our own beyond the two tables, registered after them: what
// the game's content needs that no row gives (the menu backdrop's camera).
extern const LuaFunctionRow SceneLuaFunctions[];
// Every name of each game table in its order, rows filled or not yet; each
// list ends with a null. A table's rows keep this order.
extern const char* const GameTableOrder[];
extern const char* const PlayTableOrder[];

// The first name that occurs twice among Update, the engine table, the two
// game tables and the functions of our own (a later registration would silently replace the earlier
// function); empty when every name is different.
std::string FindRepeatedScriptFunctionName();
