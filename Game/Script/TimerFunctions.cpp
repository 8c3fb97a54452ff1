#include "Game/Script/TimerFunctions.h"

#include <cstdint>
#include <string>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Render/PAVIPlayer.h"
#include "Script/LuaScript.h"
#include "Sound/NSound.h"

// ClearTimer(): this frame lasts no time, and slow motion ends.
int LuaClearTimer(lua_State*) {
  deltaTime = 0.0f;
  timeScale = 1.0f;
  return 0;
}

int LuaIsTimerStopped(lua_State* state) {
  const CPGlobalTimer* timer = CPGlobalTimer::GetInstance();
  lua_pushboolean(state, timer != nullptr && timer->IsStopped() ? 1 : 0);
  return 1;
}

// StopGlobalTimer(): the pause. The kernel takes the timer out at its next
// pass, so nothing moves until StartGlobalTimer.
int LuaStopGlobalTimer(lua_State*) {
  if (CPGlobalTimer* timer = CPGlobalTimer::GetInstance()) {
    timer->Stop();
  }
  deltaTime = 0.0f;
  return 0;
}

// StartGlobalTimer(): the timer joins the kernel again, which starts it; a
// timer still running is left as it is.
int LuaStartGlobalTimer(lua_State*) {
  CPGlobalTimer* timer = CPGlobalTimer::GetInstance();
  CPKernel* kernel = CPKernel::GetInstance();
  if (timer != nullptr && kernel != nullptr && !timer->IsStarted()) {
    kernel->AddTask(CPRef<IPTask>(timer));
  }
  return 0;
}

// ClearGlobalTimer(): as ClearTimer, and sounds started from now on play at
// their own pitch again.
int LuaClearGlobalTimer(lua_State*) {
  deltaTime = 0.0f;
  timeScale = 1.0f;
  CNSound::SetFrequencyFactor(1.0f);
  return 0;
}

// PlayVideo(file): the clip plays as a task at priority 400; a clip that
// cannot be opened still ends with one "video_end" to the interface scripts.
int LuaPlayVideo(lua_State* state) {
  const std::string name(CheckText(state, 1));
  CPAVIPlayer::PlayVideo(name);
  return 0;
}

int LuaStopVideo(lua_State*) {
  CPAVIPlayer::StopVideo();
  return 0;
}

// StopScript(script): the kernel stops and removes the script at its next pass.
int LuaStopScript(lua_State* state) {
  if (CPLuaScript* script = ToObject<CPLuaScript>(state, 1)) {
    script->SetCanKill(true);
  }
  return 0;
}

// SaveLog(text): a line for the engine's log, seen only in a logged run.
int LuaSaveLog(lua_State* state) {
  const std::string text(ReadText(state, 1));
  LOG_PRINT(3, "%s", text.c_str());
  return 0;
}

// GetChar(code): the one-character text of the code's low byte; "" for 0.
int LuaGetChar(lua_State* state) {
  const char byte = static_cast<char>(static_cast<uint8_t>(static_cast<uint32_t>(ReadInt(state, 1))));
  if (byte == '\0') {
    lua_pushstring(state, "");
  } else {
    lua_pushlstring(state, &byte, 1);
  }
  return 1;
}

// SetKills(...): kept for the scripts that call it; it does nothing.
int LuaSetKills(lua_State*) { return 0; }
