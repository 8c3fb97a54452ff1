#pragma once
// The unattended play-through: a task that plays the game from a plan
// through the player's own input path, for CI and for checking a flow by hand.
//
// KORDAVAN_AUTOPLAY=<plan file> adds it at start-up, just before the input
// task in each frame, so what it presses this frame the input task reads this
// frame. It runs the plan's steps in order (see AutoplayPlan.h); a step that
// acts ends its frame, a wait that is met lets the next step start at once.
//
// When the last step is done the game closes, as the window's close box
// closes it, and the run succeeds. A step that is not done within its timeout,
// a plan that cannot be read, or a game that ends before the plan is done
// fails the run: a line on stderr and in the log names the step, the game
// closes, and the process ends with a failure status.
//
// The plan's waits and timeouts count the game's own time, so that a busy
// or slow machine plays the same game, only slower: each frame counts the
// frame time the global timer gave it, and while a plan plays (and in any
// test run, Core/Application) no frame counts more than LONGEST_FRAME. A frame in which the game's clock stands
// still (the timer stopped for the pause) counts the time it took on the
// wall clock, up to LONGEST_FRAME too, so a step in the pause still ends.
// Only a step that takes WALL_LIMIT_FACTOR times its timeout on the wall
// clock (WALL_LIMIT_LEAST at the least) fails for that alone: a game whose
// clock has all but stopped.
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "Core/Task.h"
#include "Game/Autoplay/AutoplayDriving.h"
#include "Game/Autoplay/AutoplayPlan.h"
#include "Game/Autoplay/AutoplayWorld.h"

class CPInterface;
class CPKernel;
class CPScriptManager;
class CPWindow;

class CPAutoplay : public IPTask {
 public:
  // Just before the input task (12), after the global timer (10).
  static constexpr int PRIORITY = 11;
  // The exit status of a failed run (1 is the game's own start-up failure).
  static constexpr int EXIT_FAILED = 2;
  // The commands heard between two acting steps are kept up to this many.
  static constexpr size_t HEARD_LIMIT = 4096;
  // The most game time one frame counts while a plan plays (seconds, before
  // slow motion): about the frame time the driving was tuned with.
  static constexpr double LONGEST_FRAME = 0.05;
  static constexpr double WALL_LIMIT_FACTOR = 20.0;
  static constexpr double WALL_LIMIT_LEAST = 60.0;

  CPAutoplay(std::string planName, std::vector<AutoplayStep> steps, std::unique_ptr<IAutoplayWorld> world);
  ~CPAutoplay() override;

  // Starts listening to the commands the scripts take.
  bool Start() override;
  void Update() override;
  // The kernel's last word: a plan not done by then fails.
  void Stop() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPAutoplay"; }

  bool IsFinished() const { return finished; }
  bool HasFailed() const { return failed; }
  const std::string& GetFailure() const { return failure; }
  // The step being played (the count of steps when all are done).
  size_t GetCurrentStep() const { return current; }

  // Reports a run that cannot go on (stderr and log), sets the failure
  // status and closes the game.
  static void ReportFailure(const std::string& message);
  // 0, or EXIT_FAILED once a run has failed in this process.
  static int GetExitStatus() { return exitStatus; }
  static void ResetExitStatus() { exitStatus = 0; }

 private:
  enum class Progress {
    Waiting,    // not done: again next frame
    Done,       // done: the next step starts at once
    DoneFrame,  // done, having acted: the next step starts next frame
  };

  struct Heard {
    std::string script;
    std::string command;
    std::string params;
  };

  void BeginStep(const AutoplayStep& step);
  Progress RunStep(const AutoplayStep& step);
  Progress RunClick(const AutoplayStep& step);
  Progress RunType(const AutoplayStep& step);
  Progress RunKey(const AutoplayStep& step);
  Progress RunWaitCommand(const AutoplayStep& step);
  Progress RunWaitLog(const AutoplayStep& step);
  Progress RunDrive(const AutoplayStep& step);
  Progress RunDriveTo(const AutoplayStep& step);
  Progress RunAim(const AutoplayStep& step);

  // Moves the cursor toward a point with one relative move; false when the
  // mouse speed keeps the cursor from moving.
  bool MoveCursorToward(float x, float y);
  // The button a click step aims at, or null with the reason in why.
  CPWindow* FindClickTarget(const AutoplayStep& step, CPInterface*& screen, std::string& why) const;
  // The key of a press, hold or release step; 0 with the reason when it has none.
  int ResolveKey(const AutoplayStep& step, std::string& why) const;
  void ApplyDriveControls(const DriveControls& controls);
  void HoldKey(int code, bool down);
  void ReleaseHeldKeys();

  // Fails a waiting step whose time is up.
  void CheckTimeout(const AutoplayStep& step);
  void Fail(const std::string& message);
  void FinishPlan();
  void Listen(bool on);
  // Hears the engine's log too, passing every line on to the sink it had.
  void ListenToLog(bool on);
  // Adds this frame's time to the plan's clock (see the top of this file).
  void AdvanceClock();
  // The wall clock, in seconds.
  static double WallNow();

  std::string planName;
  std::vector<AutoplayStep> steps;
  std::unique_ptr<IAutoplayWorld> world;
  size_t current = 0;
  bool stepBegun = false;
  // The plan's clock: the game's seconds since the plan began; and the
  // wall clock at the last frame (negative before the first).
  double playTime = 0.0;
  double lastWall = -1.0;
  // The timer's longest step before the plan bounded it, given back at its end.
  double formerLongestStep = 0.0;
  // Frames, the plan's clock and the wall clock when the current step
  // began, and how far it got.
  int stepFrames = 0;
  double stepStart = 0.0;
  double stepWallStart = 0.0;
  int phase = 0;
  // Backs the car out of where it sticks.
  CPStuckWatch stuckWatch;
  // A drive to a point is backing out of the circle it would turn in.
  bool backingOutOfTurn = false;
  // When the drive last logged where the car is (on the plan's clock).
  double lastDriveLog = -1.0e9;
  static constexpr double DRIVE_LOG_INTERVAL = 1.0;
  int stepKey = 0;
  std::string waitingFor;
  std::deque<Heard> heard;
  // The log's lines since the last acting step began (up to HEARD_LIMIT).
  // A worker thread may log too.
  std::deque<std::string> logLines;
  std::mutex logMutex;
  bool listeningToLog = false;
  CPLog::Sink formerLogSink;
  // Keys the plan holds down; they go up when the plan ends.
  std::set<int> heldKeys;
  bool finished = false;
  bool failed = false;
  std::string failure;
  CPScriptManager* listenedTo = nullptr;

  static int exitStatus;
};

// Reads KORDAVAN_AUTOPLAY: without it nothing happens. With it, the plan is
// read and its task added to the kernel; a plan that cannot be read or has
// a bad line is refused whole, reported, and the game closes at once with a
// failure status.
void AddAutoplayTask(CPKernel& kernel);
