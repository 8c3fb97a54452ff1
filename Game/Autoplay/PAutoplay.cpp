/*
 * Plays a parsed plan as a kernel task, one Update call a frame. Each frame it advances its own
 * play clock, then begins and runs steps until one waits, one ends the frame, or the plan runs out
 * and the game is asked to close. Steps act only by injecting keys, characters, mouse moves and
 * clicks, and the waits poll the live screens, the commands heard from the script manager, the
 * lines caught from the log and the IAutoplayWorld. Start installs the command observer and log
 * sink and replaces the timer's longest step; Stop and the destructor undo this. The first failure
 * is kept, every held key is let go, the exit status is set and the game is asked to close.
 */
#include "Game/Autoplay/PAutoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Game/Autoplay/AutoplayInput.h"
#include "Input/NInput.h"
#include "Interface/PInterface.h"
#include "Interface/PWindow.h"
#include "Platform/Clock.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

// Stays 0 unless a failure sets EXIT_FAILED; AddAutoplayTask resets it before it loads a plan.
int CPAutoplay::exitStatus = 0;

namespace {

// When the program's static data was set up: after its libraries were
// loaded. What the start-up figure counts from when the system cannot say
// when the process started.
const std::chrono::steady_clock::time_point kStaticDataSetUp = std::chrono::steady_clock::now();

// Milliseconds since the program was started, its libraries' loading included.
double MillisecondsSinceStart() {
  // A negative figure means the system could not say when the process started; the fallback then
  // misses the time before the static data was set up.
  const double sinceProcessStart = MillisecondsSinceProcessStart();
  return sinceProcessStart >= 0.0
             ? sinceProcessStart
             : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStaticDataSetUp).count();
}

constexpr int LEFT_SHIFT = 0x2A;
constexpr int KEY_UP = 0xC8;
constexpr int KEY_DOWN = 0xD0;
constexpr int KEY_LEFT = 0xCB;
constexpr int KEY_RIGHT = 0xCD;
// How the autoplay's own lines in the log begin.
constexpr const char* LOG_PREFIX = "Autoplay: ";
// The action whose key the driver fires with.
constexpr const char* FIRE_ACTION = "fire";
// The action whose key fires the super weapon.
constexpr const char* SUPER_ACTION = "super";

std::string Seconds(double seconds) {
  char text[32];
  // %g keeps short numbers short: 10.0 prints as "10 s" and 1.5 as "1.5 s".
  std::snprintf(text, sizeof(text), "%g s", seconds);
  return text;
}

// The point of a drive to or aim step, as "(x, y)".
std::string PointText(const AutoplayStep& step) {
  char text[64];
  std::snprintf(text, sizeof(text), "(%g, %g)", static_cast<double>(step.x), static_cast<double>(step.y));
  return text;
}

// BeginStep clears the heard commands and the caught log lines only before these kinds.
bool IsActing(AutoplayStep::Kind kind) {
  switch (kind) {
    case AutoplayStep::Kind::Click:
    case AutoplayStep::Kind::Type:
    case AutoplayStep::Kind::Press:
    case AutoplayStep::Kind::Hold:
    case AutoplayStep::Kind::Release:
    case AutoplayStep::Kind::Drive:
    case AutoplayStep::Kind::DriveTo:
    case AutoplayStep::Kind::Aim:
      return true;
    default:
      return false;
  }
}

// The rectangle the mouse must be in to reach a window: a button answers
// the mouse in its normal picture's rectangle, wherever it is drawn.
const CPWindow& HitArea(const CPWindow& window) {
  // dynamic_cast gives null for anything but a button, and a button without a first image also
  // falls back to its own rectangle.
  if (const auto* button = dynamic_cast<const CPButton*>(&window)) {
    if (button->images[0]) {
      return *button->images[0];
    }
  }
  return window;
}

}  // namespace

CPAutoplay::CPAutoplay(std::string planName, std::vector<AutoplayStep> steps, std::unique_ptr<IAutoplayWorld> world)
    : planName(std::move(planName)), steps(std::move(steps)), world(std::move(world)) {
  priority = PRIORITY;
  // With no world given, a null world answers, so drive steps simply wait until their timeout.
  if (!this->world) {
    this->world = std::make_unique<CPNullAutoplayWorld>();
  }
}

CPAutoplay::~CPAutoplay() {
  // Both calls do nothing when nothing is installed, so the destructor may always make them, after
  // Stop too.
  Listen(false);
  ListenToLog(false);
  // Only a started task has replaced the timer's longest step, so only then is it put back.
  if (IsStarted()) {
    CPGlobalTimer::SetLongestStep(formerLongestStep);
  }
}

bool CPAutoplay::Start() {
  if (!IPTask::Start()) {
    return false;
  }
  // The former value is kept for Stop and the destructor to put back.
  formerLongestStep = CPGlobalTimer::GetLongestStep();
  CPGlobalTimer::SetLongestStep(LONGEST_FRAME);
  Listen(true);
  ListenToLog(true);
  LOG_PRINT(3, "Autoplay: playing %s, %zu steps\n", planName.c_str(), steps.size());
  return true;
}

void CPAutoplay::Stop() {
  // An unfinished plan at stop counts as a failure, so a game closed any other way fails the run.
  if (!finished) {
    Fail("the game ended before the plan was done");
  }
  ReleaseHeldKeys();
  Listen(false);
  ListenToLog(false);
  CPGlobalTimer::SetLongestStep(formerLongestStep);
  IPTask::Stop();
}

void CPAutoplay::Listen(bool on) {
  CPScriptManager* scripts = CPScriptManager::GetInstance();
  // The observer is cleared only on the manager it was set on; either way it is forgotten, and a
  // second Listen(true) replaces it.
  if (listenedTo != nullptr && listenedTo == scripts) {
    scripts->SetCommandObserver(nullptr);
  }
  listenedTo = nullptr;
  if (on && scripts != nullptr) {
    listenedTo = scripts;
    scripts->SetCommandObserver([this](const std::string& script, const std::string& command,
                                       const std::string& params) {
      heard.push_back(Heard{script, command, params});
      // Only the last HEARD_LIMIT commands are kept, the oldest dropped, so a long wait cannot
      // grow the queue without bound.
      if (heard.size() > HEARD_LIMIT) {
        heard.pop_front();
      }
    });
  }
}

void CPAutoplay::ListenToLog(bool on) {
  // Without this guard a second ListenToLog(true) would keep this task's own sink as the former
  // one, and the sink would then call itself.
  if (on == listeningToLog) {
    return;
  }
  listeningToLog = on;
  CPLog& log = CPLog::GetInstance();
  if (!on) {
    // The sink captures this, so it goes back to the former sink before the task can be destroyed.
    log.SetSink(std::move(formerLogSink));
    formerLogSink = nullptr;
    const std::lock_guard<std::mutex> lock(logMutex);
    logLines.clear();
    return;
  }
  formerLogSink = log.SetSink([this](int level, const std::string& text) {
    // Every line still reaches the former sink first, so the log goes where it went before.
    if (formerLogSink) {
      formerLogSink(level, text);
    }
    // The plan's own steps, as they are told, are not what it waits for.
    if (text.rfind(LOG_PREFIX, 0) == 0) {
      return;
    }
    // The lock guards logLines, which the sink fills and RunWaitLog and BeginStep read and clear.
    const std::lock_guard<std::mutex> lock(logMutex);
    logLines.push_back(text);
    if (logLines.size() > HEARD_LIMIT) {
      logLines.pop_front();
    }
  });
}

double CPAutoplay::WallNow() {
  IClock& clock = GetClock();
  const int64_t frequency = clock.GetCounterFrequency();
  // The counter is used when it reports a positive frequency; otherwise the millisecond clock is.
  if (frequency > 0) {
    return static_cast<double>(clock.GetCounter()) / static_cast<double>(frequency);
  }
  return clock.GetMilliseconds() / 1000.0;
}

void CPAutoplay::AdvanceClock() {
  const double wall = WallNow();
  // The first call counts a step of 0, and a wall clock that goes backward counts 0 too.
  const double wallStep = lastWall < 0.0 ? 0.0 : std::max(0.0, wall - lastWall);
  lastWall = wall;
  // Runs just after the global timer: deltaTime is this frame's, as every
  // task after it reads it.
  const CPGlobalTimer* timer = CPGlobalTimer::GetInstance();
  // While the global timer runs, play time follows the game's own deltaTime; otherwise it follows
  // the wall clock capped at LONGEST_FRAME a frame, so a 2-second stall adds only LONGEST_FRAME.
  if (timer != nullptr && timer->IsStarted() && !timer->IsStopped()) {
    playTime += deltaTime;
  } else {
    playTime += std::min(wallStep, LONGEST_FRAME);
  }
}

void CPAutoplay::CheckTimeout(const AutoplayStep& step) {
  // A step without a positive timeout is never failed here.
  if (step.timeout <= 0.0) {
    return;
  }
  const double taken = playTime - stepStart;
  if (taken > step.timeout) {
    Fail(waitingFor + " within " + Seconds(step.timeout));
    return;
  }
  // A second limit on the wall clock, the larger of WALL_LIMIT_LEAST and the timeout times
  // WALL_LIMIT_FACTOR, catches a game whose own time hardly moves.
  const double wallLimit = std::max(WALL_LIMIT_LEAST, step.timeout * WALL_LIMIT_FACTOR);
  if (WallNow() - stepWallStart > wallLimit) {
    char gameTime[32];
    std::snprintf(gameTime, sizeof(gameTime), "%.1f s", taken);
    Fail(waitingFor + " within " + Seconds(wallLimit) + " on the wall clock, in which the game's own time ran only " +
         gameTime);
  }
}

void CPAutoplay::Update() {
  if (finished) {
    return;
  }
  AdvanceClock();
  // stepFrames counts the frames after the one in which the step began, so "wait 1 frames" begun
  // now is done next frame and "wait 0 frames" is done at once.
  if (stepBegun) {
    ++stepFrames;
  }
  // Done moves on to the next step in the same frame, DoneFrame moves on but ends the frame, and
  // Waiting ends the frame after the timeout check.
  while (current < steps.size()) {
    const AutoplayStep& step = steps[current];
    if (!stepBegun) {
      BeginStep(step);
    }
    const Progress progress = RunStep(step);
    // A step may have failed the run; then it stops without a timeout check or moving on.
    if (finished) {
      return;
    }
    if (progress == Progress::Waiting) {
      CheckTimeout(step);
      return;
    }
    ++current;
    stepBegun = false;
    if (progress == Progress::DoneFrame) {
      return;
    }
  }
  // finished set here makes every later Update return at once.
  FinishPlan();
}

void CPAutoplay::BeginStep(const AutoplayStep& step) {
  stepBegun = true;
  stepFrames = 0;
  // Wait seconds and both timeouts measure from these two starts.
  stepStart = playTime;
  stepWallStart = WallNow();
  // phase and stepKey carry a step's progress from one frame to the next and begin at 0 for every
  // step.
  phase = 0;
  stepKey = 0;
  waitingFor.clear();
  if (IsActing(step.kind)) {
    heard.clear();
    const std::lock_guard<std::mutex> lock(logMutex);
    logLines.clear();
  }
  LOG_PRINT(3, "Autoplay: line %d: %s\n", step.line, step.text.c_str());
}

CPAutoplay::Progress CPAutoplay::RunStep(const AutoplayStep& step) {
  switch (step.kind) {
    case AutoplayStep::Kind::Click:
      return RunClick(step);
    case AutoplayStep::Kind::Type:
      return RunType(step);
    case AutoplayStep::Kind::Press:
    case AutoplayStep::Kind::Hold:
    case AutoplayStep::Kind::Release:
      return RunKey(step);
    case AutoplayStep::Kind::WaitFrames:
      // These two waits return Done, not DoneFrame, so the next step runs in the same frame they
      // end.
      return stepFrames >= step.frames ? Progress::Done : Progress::Waiting;
    case AutoplayStep::Kind::WaitSeconds:
      return playTime - stepStart >= step.seconds ? Progress::Done : Progress::Waiting;
    case AutoplayStep::Kind::WaitScreen:
      // Only an active screen whose name matches exactly ends the wait.
      for (const CPInterface* screen : LiveInterfaces) {
        if (screen->IsScreenActive() && screen->name == step.name) {
          LOG_PRINT(3, "Autoplay: the screen %s is up %.0f ms after the program started\n", step.name.c_str(),
                    MillisecondsSinceStart());
          return Progress::Done;
        }
      }
      waitingFor = "no screen \"" + step.name + "\" became active";
      return Progress::Waiting;
    case AutoplayStep::Kind::WaitCommand:
      return RunWaitCommand(step);
    case AutoplayStep::Kind::WaitLog:
      return RunWaitLog(step);
    case AutoplayStep::Kind::Drive:
      return RunDrive(step);
    case AutoplayStep::Kind::DriveTo:
      return RunDriveTo(step);
    case AutoplayStep::Kind::Aim:
      return RunAim(step);
  }
  return Progress::Done;
}

CPWindow* CPAutoplay::FindClickTarget(const AutoplayStep& step, CPInterface*& screen, std::string& why) const {
  // The general reason stands unless a matching button is found hidden or locked; then the last
  // such one found is named.
  why = step.screen.empty() ? "no active screen has a button \"" + step.name + "\""
                            : "the screen \"" + step.screen + "\" is not active or has no button \"" + step.name + "\"";
  for (CPInterface* candidate : LiveInterfaces) {
    if (!candidate->IsScreenActive() || (!step.screen.empty() && candidate->name != step.screen)) {
      continue;
    }
    CPWindow* window = candidate->FindWindow(step.name);
    if (window == nullptr) {
      continue;
    }
    // A button that is visible but not enabled is reported as locked.
    if (!window->visible || !window->enabled) {
      why = "the button \"" + step.name + "\" of the screen \"" + candidate->name + "\" stayed " +
            (window->visible ? "locked" : "hidden");
      continue;
    }
    screen = candidate;
    return window;
  }
  return nullptr;
}

bool CPAutoplay::MoveCursorToward(float x, float y) {
  const CNInput* input = CNInput::GetInstance();
  // The input task moves the cursor by (1 + mouse) pixels a count.
  const float speed = 1.0f + mouse;
  // A mouse setting at -1 or below, or NaN, gives no positive speed, so no count could move the
  // cursor.
  if (input == nullptr || !(speed > 0.0f)) {
    return false;
  }
  // For example, with the cursor at x 100, a target at 160 and a mouse setting of 2, the speed is
  // 3 and dx is 20 counts, 60 pixels.
  const float dx = (x - input->GetCursorX()) / speed;
  const float dy = (y - input->GetCursorY()) / speed;
  int countX = static_cast<int>(std::lround(dx));
  int countY = static_cast<int>(std::lround(dy));
  // A fast mouse may need less than a count: nudge by one rather than stall.
  if (countX == 0 && countY == 0) {
    // For example, at speed 5 a target 2 pixels off gives 0.4, rounding to 0; the nudge of one
    // count moves 5 pixels, and the next frames move back until the hit test or AUTOPLAY_AIMED is
    // met.
    countX = dx > 0.0f ? 1 : (dx < 0.0f ? -1 : 0);
    countY = dy > 0.0f ? 1 : (dy < 0.0f ? -1 : 0);
  }
  InjectMouseMove(countX, countY);
  return true;
}

CPAutoplay::Progress CPAutoplay::RunClick(const AutoplayStep& step) {
  if (phase == 1) {
    // Pressed last frame: the release over the button is the click.
    InjectMouseButton(0, false);
    return Progress::DoneFrame;
  }
  CPInterface* screen = nullptr;
  CPWindow* target = FindClickTarget(step, screen, waitingFor);
  const CNInput* input = CNInput::GetInstance();
  if (target == nullptr || input == nullptr) {
    if (input == nullptr) {
      waitingFor = "there is no input task to move the mouse";
    }
    return Progress::Waiting;
  }
  // The target point and the hit test both use the area the button answers in.
  const CPWindow& area = HitArea(*target);
  const float cursorX = input->GetCursorX();
  const float cursorY = input->GetCursorY();
  if (area.HitTest(cursorX, cursorY)) {
    // The button is pressed only once its screen focuses it; phase 1 makes the next frame release
    // it.
    if (screen->focusedWindow.Get() == target) {
      InjectMouseButton(0, true);
      phase = 1;
      return Progress::Waiting;
    }
    // The focus follows the mouse's moves: wiggle it, as a player would,
    // in case the button opened under a cursor that stood still.
    waitingFor = "the cursor is on the button \"" + step.name + "\" but its screen gives it no focus";
    // One pixel each way on alternate frames keeps the cursor in place over two frames.
    InjectMouseMove(stepFrames % 2 == 0 ? 1 : -1, 0);
    return Progress::Waiting;
  }
  if (!MoveCursorToward(area.x + area.w * 0.5f, area.y + area.h * 0.5f)) {
    // Fail marks the run finished, so the Waiting returned below is never timed out.
    Fail("the mouse speed setting keeps the cursor from moving");
  }
  waitingFor = "the cursor did not reach the button \"" + step.name + "\"";
  return Progress::Waiting;
}

CPAutoplay::Progress CPAutoplay::RunType(const AutoplayStep& step) {
  // Two frames a character: its key down with the character, then up.
  const size_t index = static_cast<size_t>(phase / 2);
  const uint8_t character = static_cast<uint8_t>(step.name[index]);
  const CharacterKey key = FindCharacterKey(character);
  const bool down = phase % 2 == 0;
  // Shift goes down in the frame its key goes down and up in the frame its key goes up.
  if (key.shift && down) {
    InjectKey(LEFT_SHIFT, true);
  }
  // A character with no key, code 0, is still injected as a character, with no key events.
  if (key.code != 0) {
    InjectKey(key.code, down);
  }
  if (down) {
    InjectCharacter(character);
  } else if (key.shift) {
    InjectKey(LEFT_SHIFT, false);
  }
  ++phase;
  return static_cast<size_t>(phase) >= step.name.size() * 2 ? Progress::DoneFrame : Progress::Waiting;
}

int CPAutoplay::ResolveKey(const AutoplayStep& step, std::string& why) const {
  // A literal key comes straight from the plan; an action is looked up in the bindings when the
  // step runs, so a rebinding made earlier in the run counts.
  if (step.action.empty()) {
    return step.keyCode;
  }
  const CNInput* input = CNInput::GetInstance();
  const ActionBinding* binding = input != nullptr ? input->FindActionBinding(step.action) : nullptr;
  if (binding == nullptr || binding->keyCode == 0) {
    why = "the action \"" + step.action + "\" has no key";
    return 0;
  }
  return binding->keyCode;
}

CPAutoplay::Progress CPAutoplay::RunKey(const AutoplayStep& step) {
  if (phase == 1) {
    InjectKey(stepKey, false);
    return Progress::DoneFrame;
  }
  std::string why;
  stepKey = ResolveKey(step, why);
  // A key that cannot be found fails the run at once instead of waiting.
  if (stepKey == 0) {
    Fail(why);
    return Progress::Waiting;
  }
  if (step.kind == AutoplayStep::Kind::Release) {
    // HoldKey injects a key up only for a key this task holds; releasing any other key does
    // nothing.
    HoldKey(stepKey, false);
    return Progress::DoneFrame;
  }
  if (step.kind == AutoplayStep::Kind::Press) {
    // Down now, up next frame, so the input task sees both.
    InjectKeyPress(stepKey);
    phase = 1;
    return Progress::Waiting;
  }
  // Hold records the key in heldKeys, so a later release, the drive keys and the end of the run
  // all know it is down.
  InjectKeyPress(stepKey);
  heldKeys.insert(stepKey);
  return Progress::DoneFrame;
}

CPAutoplay::Progress CPAutoplay::RunWaitCommand(const AutoplayStep& step) {
  for (auto it = heard.begin(); it != heard.end(); ++it) {
    if (it->script == step.script && it->command == step.command && (!step.matchParams || it->params == step.params)) {
      // The matched command and every one before it are used up, so a second identical wait needs
      // a fresh command.
      heard.erase(heard.begin(), it + 1);
      return Progress::Done;
    }
  }
  waitingFor = "the script \"" + step.script + "\" took no command \"" + step.command + "\"" +
               (step.matchParams ? " with \"" + step.params + "\"" : "");
  return Progress::Waiting;
}

CPAutoplay::Progress CPAutoplay::RunWaitLog(const AutoplayStep& step) {
  const std::lock_guard<std::mutex> lock(logMutex);
  for (auto it = logLines.begin(); it != logLines.end(); ++it) {
    if (it->find(step.name) != std::string::npos) {
      // The matched line and every one before it are used up, as with commands.
      logLines.erase(logLines.begin(), it + 1);
      return Progress::Done;
    }
  }
  waitingFor = "the log printed no line with \"" + step.name + "\"";
  return Progress::Waiting;
}

CPAutoplay::Progress CPAutoplay::RunDriveTo(const AutoplayStep& step) {
  DriveView view;
  if (!world->IsMissionRunning() || !world->GetPlayer(view.position, view.forward)) {
    // All keys go up while there is no car, so nothing stays pressed between levels.
    ApplyDriveControls(DriveControls{});
    waitingFor = "no level with a car began";
    return Progress::Waiting;
  }
  const float dx = step.x - view.position.x;
  const float dy = step.y - view.position.y;
  // For example, 1.2 units across and 0.9 along gives 2.25, exactly AUTOPLAY_ARRIVED squared,
  // which counts as arrived.
  if (dx * dx + dy * dy <= AUTOPLAY_ARRIVED * AUTOPLAY_ARRIVED) {
    ApplyDriveControls(DriveControls{});
    backingOutOfTurn = false;
    return Progress::DoneFrame;
  }
  waitingFor = "the car did not reach " + PointText(step);
  // Nothing but the point: no enemy to fire at, no super weapon.
  view.hasCheckpoint = true;
  view.checkpoint = Vec3(step.x, step.y, 0.0f);
  DriveControls controls = DecideDrive(view);
  backingOutOfTurn =
      IsInsideTurn(view.position, view.forward, view.checkpoint, backingOutOfTurn ? DRIVE_TURN_CLEAR : 1.0f);
  if (backingOutOfTurn) {
    // Turning now would circle the point. Straight on passes near enough
    // when the point lies ahead close to the car's line; otherwise straight
    // back brings it out of the circle soonest.
    const float angle = TurnToward(view.position, view.forward, view.checkpoint);
    const bool passes = std::fabs(angle) < 1.5707964f &&
                        std::sqrt(dx * dx + dy * dy) * std::fabs(std::sin(angle)) < AUTOPLAY_ARRIVED;
    controls.ahead = passes;
    controls.back = !passes;
    backingOutOfTurn = !passes;
    controls.left = false;
    controls.right = false;
  }
  // stuckWatch gets the position, the frame's deltaTime and the controls before they become key
  // states.
  stuckWatch.Apply(view.position, deltaTime, controls);
  ApplyDriveControls(controls);
  // The log line is written at most once every DRIVE_LOG_INTERVAL of play time.
  if (playTime - lastDriveLog >= DRIVE_LOG_INTERVAL) {
    lastDriveLog = playTime;
    LOG_PRINT(3, "Autoplay: the car at (%.1f, %.1f) facing (%.2f, %.2f)%s%s%s\n", view.position.x, view.position.y,
              view.forward.x, view.forward.y, controls.back ? ", backing out" : "", controls.left ? ", left" : "",
              controls.right ? ", right" : "");
  }
  return Progress::Waiting;
}

CPAutoplay::Progress CPAutoplay::RunAim(const AutoplayStep& step) {
  const CNInput* input = CNInput::GetInstance();
  float x = 0.0f;
  float y = 0.0f;
  if (input == nullptr || !world->ProjectToScreen(Vec3(step.x, step.y, 0.0f), x, y)) {
    waitingFor = "the point " + PointText(step) + " did not show on the screen";
    return Progress::Waiting;
  }
  if (std::fabs(input->GetCursorX() - x) <= AUTOPLAY_AIMED && std::fabs(input->GetCursorY() - y) <= AUTOPLAY_AIMED) {
    return Progress::DoneFrame;
  }
  if (!MoveCursorToward(x, y)) {
    Fail("the mouse speed setting keeps the cursor from moving");
  }
  waitingFor = "the cursor did not reach the point " + PointText(step);
  return Progress::Waiting;
}

CPAutoplay::Progress CPAutoplay::RunDrive(const AutoplayStep&) {
  const bool running = world->IsMissionRunning();
  // Phase 0 waits for a mission to begin; phase 1 means one was seen, so its end finishes the
  // step.
  if (phase == 0) {
    if (!running) {
      waitingFor = "no mission began";
      return Progress::Waiting;
    }
    phase = 1;
  }
  DriveView view;
  if (!running || !world->GetPlayer(view.position, view.forward)) {
    ApplyDriveControls(DriveControls{});
    // A running mission without a car keeps waiting with every key up; a mission that has ended
    // finishes the step.
    return running ? Progress::Waiting : Progress::DoneFrame;
  }
  waitingFor = "the mission did not end";
  view.hasCheckpoint = world->GetNextCheckpoint(view.checkpoint);
  view.hasEnemy = world->GetNearestEnemy(view.enemy);
  view.hasTimeLeft = world->GetTimeLeft(view.timeLeft);
  view.hasArmour = world->GetArmour(view.armour);
  // The count of enemies within DRIVE_SUPER_RANGE goes to DecideDrive along with the rest of the
  // view.
  view.enemiesNear = world->CountEnemiesWithin(view.position, DRIVE_SUPER_RANGE);
  DriveControls controls = DecideDrive(view);
  stuckWatch.Apply(view.position, deltaTime, controls);
  ApplyDriveControls(controls);
  if (playTime - lastDriveLog >= DRIVE_LOG_INTERVAL) {
    lastDriveLog = playTime;
    float upright = 1.0f;
    // upright stays 1 when the world cannot tell, so no "tipped over" is logged then.
    world->GetUpright(upright);
    LOG_PRINT(3, "Autoplay: the car at (%.1f, %.1f) facing (%.2f, %.2f), the next checkpoint %s (%.1f, %.1f), %.0f s left, armour %.0f%%%s%s%s%s%s%s\n",
              view.position.x, view.position.y, view.forward.x, view.forward.y, view.hasCheckpoint ? "at" : "none",
              view.checkpoint.x, view.checkpoint.y, view.timeLeft, view.armour * 100.0f, controls.back ? ", backing out" : controls.ahead ? "" : ", standing",
              controls.left ? ", left" : "", controls.right ? ", right" : "", controls.fire ? ", firing" : "",
              controls.super ? ", super" : "", upright < DRIVE_TIPPED ? ", tipped over" : "");
  }
  // The weapon turns toward the ground under the crosshair (the pointer's
  // ray met with the ground plane), so the crosshair goes onto the ground
  // under the enemy: on the enemy's body, above the ground, the ray meets
  // the ground well behind it, and from the car that is off to one side.
  float x = 0.0f;
  float y = 0.0f;
  // The cursor moves only while an enemy's ground point shows on screen; a mouse that cannot move
  // does not fail the drive.
  if (view.hasEnemy && world->ProjectToScreen(Vec3(view.enemy.x, view.enemy.y, 0.0f), x, y)) {
    MoveCursorToward(x, y);
  }
  // The step never ends while the mission runs; only the mission's end or the timeout finishes it.
  return Progress::Waiting;
}

void CPAutoplay::ApplyDriveControls(const DriveControls& controls) {
  // The arrow keys are fixed codes; fire and super go through their bindings each frame, and an
  // action with no key is skipped.
  HoldKey(KEY_UP, controls.ahead);
  HoldKey(KEY_DOWN, controls.back);
  HoldKey(KEY_LEFT, controls.left);
  HoldKey(KEY_RIGHT, controls.right);
  const CNInput* input = CNInput::GetInstance();
  const ActionBinding* fire = input != nullptr ? input->FindActionBinding(FIRE_ACTION) : nullptr;
  if (fire != nullptr && fire->keyCode != 0) {
    HoldKey(fire->keyCode, controls.fire);
  }
  const ActionBinding* super = input != nullptr ? input->FindActionBinding(SUPER_ACTION) : nullptr;
  if (super != nullptr && super->keyCode != 0) {
    HoldKey(super->keyCode, controls.super);
  }
}

void CPAutoplay::HoldKey(int code, bool down) {
  const bool held = heldKeys.count(code) != 0;
  // Only a change of state injects anything, so calling this every frame with the same controls
  // sends no events; heldKeys is this task's record, not the keyboard's.
  if (down == held) {
    return;
  }
  if (down) {
    InjectKeyPress(code);
    heldKeys.insert(code);
  } else {
    InjectKey(code, false);
    heldKeys.erase(code);
  }
}

void CPAutoplay::ReleaseHeldKeys() {
  // Every key this task still holds goes up, so after a failure in mid-drive none stays pressed
  // once the run ends.
  for (int code : heldKeys) {
    InjectKey(code, false);
  }
  heldKeys.clear();
}

void CPAutoplay::ReportFailure(const std::string& message) {
  // The message goes to the log at level 0 and to stderr, and the game is asked to close; being
  // static, it also serves AddAutoplayTask before any task exists.
  LOG_PRINT(0, "%s\n", message.c_str());
  std::fprintf(stderr, "%s\n", message.c_str());
  exitStatus = EXIT_FAILED;
  InjectClose();
}

void CPAutoplay::Fail(const std::string& message) {
  // Only the first failure is kept and reported; later calls are ignored.
  if (finished) {
    return;
  }
  finished = true;
  failed = true;
  std::string where = "Autoplay: " + planName;
  // The line and its text are named only while a step is current.
  if (current < steps.size()) {
    where += " line " + std::to_string(steps[current].line) + " (" + steps[current].text + ")";
  }
  failure = where + ": " + message;
  ReleaseHeldKeys();
  ReportFailure(failure);
}

void CPAutoplay::FinishPlan() {
  // finished is set before the game closes, so Stop does not count the close as a failure.
  finished = true;
  ReleaseHeldKeys();
  LOG_PRINT(3, "Autoplay: %s is done; the game closes\n", planName.c_str());
  InjectClose();
}

void AddAutoplayTask(CPKernel& kernel) {
  const char* path = std::getenv("KORDAVAN_AUTOPLAY");
  // Without the environment variable no task is added and the game runs as usual.
  if (path == nullptr) {
    return;
  }
  CPAutoplay::ResetExitStatus();
  std::vector<AutoplayStep> steps;
  std::string error;
  if (!LoadAutoplayPlan(path, steps, error)) {
    // A refused plan sets the failed exit status, asks the game to close and adds no task.
    CPAutoplay::ReportFailure("Autoplay: " + std::string(path) + ": " + error + "; the plan is refused");
    return;
  }
  // The path read from the environment also names the plan in every message.
  kernel.AddTask(CPRef<IPTask>(new CPAutoplay(path, std::move(steps), CreateAutoplayWorld())));
}
