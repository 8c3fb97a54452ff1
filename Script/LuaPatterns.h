#pragma once
// string.find, string.match, string.gmatch (and its old name gfind) and
// string.gsub as scripts get them: the Lua 5.1 library's matcher, with the
// work it does in C counted against the step's instruction budget. The
// library's own functions backtrack out of the budget's sight, so a pattern
// such as ".-.-.-b" over a long text would hang the game for minutes.
struct lua_State;

int ScriptFind(lua_State* state);
int ScriptMatch(lua_State* state);
int ScriptGmatch(lua_State* state);
int ScriptGsub(lua_State* state);
