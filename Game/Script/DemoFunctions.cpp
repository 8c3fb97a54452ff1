// Script functions of the demo, registered after the two game tables: the
// menu starts and ends the test drive through them until the game's level
// functions take over.
#include "Game/World/TestDrive.h"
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

}  // namespace

const LuaFunctionRow DemoLuaFunctions[] = {
    {"StartTestDrive", LuaStartTestDrive},
    {"StopTestDrive", LuaStopTestDrive},
    {nullptr, nullptr},
};
