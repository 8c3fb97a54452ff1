// Script functions of the demo, registered after the two game tables: the
// menu starts and ends the test drive through them until the game's level
// functions take over, and the start-up script plays and skips the opening
// clip with them.
#include <string>

#include "Game/World/TestDrive.h"
#include "Render/PAVIPlayer.h"
#include "Script/GameFunctionTables.h"

namespace {

// StartTestDrive([autopilot]): true when the drive began.
int LuaStartTestDrive(lua_State* state) {
  const bool autopilot = ReadFlag(state, 1);
  lua_pushboolean(state, CPTestDrive::Begin(autopilot) ? 1 : 0);
  return 1;
}

// StopTestDrive(): ends the drive, if one runs; the demo scene comes back.
int LuaStopTestDrive(lua_State*) {
  CPTestDrive::End();
  return 0;
}

// PlayVideo(file name): plays "Data\Video\<file name>" as the game's own
// function will, for the opening clip; the name must be text.
int LuaPlayVideo(lua_State* state) {
  const std::string_view name = CheckText(state, 1);
  CPAVIPlayer::PlayVideo(std::string(name));
  return 0;
}

// StopVideo(): the clip leaves the screen at once, without a "video_end".
int LuaStopVideo(lua_State*) {
  CPAVIPlayer::StopVideo();
  return 0;
}

}  // namespace

const LuaFunctionRow DemoLuaFunctions[] = {
    {"StartTestDrive", LuaStartTestDrive},
    {"StopTestDrive", LuaStopTestDrive},
    // Until the game's own table carries the two video functions.
    {"PlayVideo", LuaPlayVideo},
    {"StopVideo", LuaStopVideo},
    {nullptr, nullptr},
};
