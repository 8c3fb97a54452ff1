/*
 * Counts script draws in a file-level counter that NewScriptDrawFrame resets each render frame.
 */
#include "Script/ScriptDraws.h"

#include "Core/Log.h"
#include "Script/LuaScript.h"

namespace {

int drawsTaken = 0;

}  // namespace

bool TakeScriptDraw() {
  ++drawsTaken;
  // Only the first draw past the limit logs.
  if (drawsTaken == MOST_SCRIPT_DRAWS_PER_FRAME + 1) {
    LOG_PRINT(0, "%s: no more objects drawn this frame: scripts may draw %d a frame\n", RunningScriptName().c_str(),
              MOST_SCRIPT_DRAWS_PER_FRAME);
  }
  return drawsTaken <= MOST_SCRIPT_DRAWS_PER_FRAME;
}

void NewScriptDrawFrame() { drawsTaken = 0; }
