#pragma once
// Script functions of the in-game display: the engine warning, the whole
// per-frame refresh of the display screen (weapon and mine windows, the
// counters, the checkpoint prompt and the arrow toward an unseen
// checkpoint, the cursor of the weapon), the score and the clock.
#include "Platform/Maths.h"
#include "Script/ScriptValues.h"

// Second game table.
int LuaEngineState(lua_State* state);
int LuaUpdateScore(lua_State* state);
int LuaUpdateTime(lua_State* state);
int LuaInitGameInterface(lua_State* state);
int LuaUpdateGameInterface(lua_State* state);

// Where the arrow toward a point q goes on a screen of that size: where the
// line from the centre toward q leaves the screen, 15 pixels back toward the
// centre; (0, 0) when it leaves through no edge.
Vec2 ScreenBorderPoint(const Vec2& q, int width, int height);

// The prompt and the blink keep their time from call to call, whatever the
// screen; a new game (and a test) starts them from 0.
void ResetGameInterfaceTimers();
