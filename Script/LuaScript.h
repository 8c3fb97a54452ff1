#pragma once
// One script of the game: a task that owns its own Lua state and runs the
// compiled chunk as a coroutine, resumed once a frame.
//
// The chunk reads its command queue, acts through the script functions, and
// calls the global Update whenever it waits for the next frame; it keeps
// running only while it keeps doing so. One script object may be held by
// several game objects and screens at once: they share its state and queue.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Core/Task.h"
#include "Script/LuaScriptLimits.h"
#include "Script/ObjectRegistry.h"
#include "Script/ScriptCommand.h"

struct lua_State;

class CPLuaScript : public IPTask {
 public:
  // A command is queued only while the queue holds at most this many records
  // (so a queue reaches one more, the current command included).
  static constexpr size_t QUEUE_LIMIT = 100;

  // What LoadScript reports.
  static constexpr int LOAD_FILE_MISSING = -1;
  static constexpr int LOAD_COMPILE_FAILED = 0;
  static constexpr int LOAD_OK = 1;

  CPLuaScript();
  ~CPLuaScript() override;

  // Reads "Data\\Scripts\\<name>.lua" (loose, else from the archives) and
  // compiles it into a new state. A text that fails to compile still gets its
  // state; the script then ends at its first step.
  int LoadScript(const std::string& name);
  // The same from text already in memory.
  int LoadScriptText(const std::string& name, const std::string& text);

  // Shut-down: "release_all" goes in behind every queued command, whatever
  // the queue limit and the started flag, and one step runs at once.
  void ReleaseAll();

  bool Start() override;
  void Update() override;
  int GetKind() const override { return kind; }
  int GetSize() const override { return static_cast<int>(sizeof(*this) + text.size()); }
  std::string GetClassName() const override { return "CPLuaScript-" + name; }

  void SetKind(int value) { kind = value; }
  const std::string& GetName() const { return name; }
  // A finished script does nothing at its steps until it is started again.
  bool IsFinished() const { return finished; }
  // The state whose globals the script sees (null until loaded).
  lua_State* GetLuaState() const { return state; }
  ScriptObjectId GetObjectId() const { return handle.GetId(); }
  // The script whose step is running now, null between steps.
  static CPLuaScript* GetRunningScript();
  // The bytes the script's state holds, and the most it may hold (tests
  // lower the cap to see a script meet it quickly).
  size_t GetMemoryUsed() const { return limits.memoryUsed; }
  void SetMemoryCap(size_t bytes) { limits.memoryCap = bytes; }

  // The queue: new commands enter at the front, the script reads from the back.
  // True while the task is started and the queue holds at most QUEUE_LIMIT.
  bool CanTakeCommand() const { return IsStarted() && queue.size() <= QUEUE_LIMIT; }
  // Queues the command when the script can take it; false when it is dropped.
  bool QueueCommand(const ScriptCommand& command);
  void QueueCommandUnchecked(const ScriptCommand& command);
  // Drops the current command, if any, and makes the oldest waiting one
  // current; false when none is left.
  bool NextCommand();
  // Null when there is no current command.
  const ScriptCommand* GetCurrentCommand() const { return hasCurrent ? &queue.back() : nullptr; }
  size_t GetQueueSize() const { return queue.size(); }

 private:
  bool CreateScriptState();
  void CloseState();
  // Logs how a failed or cut-short step ended and ends the script.
  void EndFailedStep(int status);

  int kind = TASK_KIND_SYSTEM;
  std::string name;
  lua_State* state = nullptr;
  lua_State* thread = nullptr;
  std::vector<uint8_t> text;
  bool finished = true;
  // The chunk has returned or failed: resuming it again is not allowed.
  bool coroutineEnded = false;
  // Inside lua_resume: a nested step would resume a running coroutine.
  bool resuming = false;
  std::deque<ScriptCommand> queue;
  bool hasCurrent = false;
  // Counted by the state's allocator and instruction hook: it lives as long
  // as the state.
  LuaScriptLimits limits;
  CPScriptHandle handle{this};
};

// The name of the script whose step is running, for log lines about what it
// asked for.
std::string RunningScriptName();
