#pragma once
// The standard libraries every script state gets, and the adjustments that let
// scripts written for the older language version run here.
struct lua_State;

// Opens base (with coroutines), io, os, string, math and table, in that order,
// then replaces what must not reach the system as it stands: io.popen is
// removed, file names go through the game's path rules, chunks are accepted
// as text only, math.random uses the game's generator, print writes to the
// log, os.exit ends the program in order. Raises on failure: call it inside
// a protected call.
void OpenScriptLibraries(lua_State* state);
