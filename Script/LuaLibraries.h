#pragma once
// The standard libraries every script state gets, and the adjustments that let
// scripts written for the older language version run here.
struct lua_State;

// Opens base (with coroutines), io, os, string, math and table, in that order,
// then cuts them down to what content may use: io reads game files inside
// the game folder and writes nothing, os keeps the clock, the calendar and
// the game's own KORDAVAN_ switches, chunks are accepted as text only,
// math.random uses the game's generator, print writes to the log. Raises on
// failure: call it inside a protected call.
void OpenScriptLibraries(lua_State* state);
