#pragma once
// The plan of an unattended play-through: what to press, click, type and
// wait for, one step a line.
//
// The plan is plain text. "#" starts a comment that runs to the end of the
// line (outside double quotes); empty lines are skipped. Words are separated
// by spaces or tabs; a word with spaces in it goes in double quotes, and a
// doubled quote inside stands for one quote. Steps:
//
//   click <button> [<screen>]        moves the mouse onto the button of an
//                                    active screen and clicks it with the
//                                    left button (only that screen's, when named)
//   type "<text>"                    types the text a character a frame, each
//                                    with its key where the keyboard has one
//   press <key>                      presses a key and lets it go a frame later
//   hold <key>                       presses a key and keeps it down
//   release <key>                    lets a held key go
//   wait <n> frames                  lets n frames pass
//   wait <seconds> seconds           lets that much of the game's own time
//                                    pass (PAutoplay.h says how it counts)
//   wait screen <screen>             until a screen of that name is active
//   wait command <script> <command> [<parameters>]
//                                    until the script takes that command (with
//                                    exactly that parameter text, when given)
//   wait log "<text>"                until the engine's log prints a line
//                                    holding the text (a script's print too)
//   drive                            waits for a mission, then drives it: to
//                                    the next checkpoint, firing at the
//                                    nearest enemy, until the mission ends
//   drive to <x> <y>                 waits for a level, then drives the car to
//                                    that point of the ground (within
//                                    AUTOPLAY_ARRIVED units) and lets the keys go
//   aim <x> <y>                      moves the mouse onto where that point of
//                                    the ground shows, where the car's weapon
//                                    then aims
//
// A key is a key name of the control bindings ("Esc", "Space", "NumPad 8" in
// quotes, "LCtrl"...) or "action <name>": the key that the bindings give the
// action when the step runs. The waiting steps (click, wait screen, wait
// command, wait log, drive, drive to, aim) may end in "timeout <seconds>" (of
// the game's own time, as the waits count); a step that is not done in time
// fails the run. "wait command" and "wait log"
// hear what came since the last step that acted (click, type, press, hold,
// release, drive, drive to, aim) began, so a wait placed after the click
// that causes the command still sees it.
//
// "wait 1.5 seconds" and "wait 1 frame" are fine; numbers use a point.
#include <string>
#include <vector>

struct AutoplayStep {
  enum class Kind {
    Click,
    Type,
    Press,
    Hold,
    Release,
    WaitFrames,
    WaitSeconds,
    WaitScreen,
    WaitCommand,
    WaitLog,
    Drive,
    DriveTo,
    Aim,
  };

  Kind kind = Kind::WaitFrames;
  // Where the step stands in the plan, and its words as written, for messages.
  int line = 0;
  std::string text;

  // click: the button and the screen (empty: any active screen); wait screen:
  // the screen; type: the text, in the game's 8-bit code page; wait log:
  // the text looked for.
  std::string name;
  std::string screen;
  // press, hold, release: the key's code, or 0 with the action's name.
  int keyCode = 0;
  std::string action;
  // wait command: the script, the command and, if given, the parameter text.
  std::string script;
  std::string command;
  std::string params;
  bool matchParams = false;
  int frames = 0;
  double seconds = 0.0;
  // drive to, aim: the point of the ground (level units).
  float x = 0.0f;
  float y = 0.0f;
  // Seconds of the game's time a waiting step may take before the run fails.
  double timeout = 0.0;
};

// How long each kind of waiting step may take unless its line says otherwise.
constexpr double AUTOPLAY_CLICK_TIMEOUT = 10.0;
constexpr double AUTOPLAY_WAIT_TIMEOUT = 30.0;
constexpr double AUTOPLAY_DRIVE_TIMEOUT = 600.0;
// "drive to" is done once the car stands this near its point, across the
// ground: well inside the reach of a pick-up.
constexpr float AUTOPLAY_ARRIVED = 1.5f;
// "aim" is done once the cursor is this near the point's place (pixels).
constexpr float AUTOPLAY_AIMED = 2.0f;

// Reads a whole plan. A plan with any bad line, or with no step at all, is
// refused whole: false, with the reason naming the line number in error.
bool ParseAutoplayPlan(const std::string& text, std::vector<AutoplayStep>& steps, std::string& error);

// Reads the plan file at a path of the host system (absolute, or relative to
// the current folder); false with the reason when it cannot be read or parsed.
bool LoadAutoplayPlan(const std::string& path, std::vector<AutoplayStep>& steps, std::string& error);
