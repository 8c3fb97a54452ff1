// The script task: one coroutine step per frame, the rules for going on or
// ending, errors, restarts, separate states and the shut-down step.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTestHelpers.h"
#include "TestSupport.h"

namespace {

// Each test gets a log recorder so it can search logged messages with Contains, and TearDown runs
// the collector once the test's own references are gone.
class LuaScriptTest : public ::testing::Test {
 protected:
  void TearDown() override { IPMMObject::CollectGarbage(); }

  LogRecorder log;
};

TEST_F(LuaScriptTest, UpdateRunsOneLoopPassPerFrame) {
  // The chunk counts a pass and then calls Update(), which hands control back to the host. Each
  // script->Update() therefore resumes it for exactly one loop pass, and after frame n the count
  // is n.
  CPRef<CPLuaScript> script = MakeScript("loop", "passes = 0\nwhile true do passes = passes + 1 Update() end");
  EXPECT_EQ(GlobalType(script, "passes"), LUA_TNIL) << "the chunk does not run before its first step";
  for (int frame = 1; frame <= 3; ++frame) {
    script->Update();
    EXPECT_EQ(GlobalNumber(script, "passes"), frame) << "frame " << frame;
  }
  EXPECT_FALSE(script->IsFinished());
  EXPECT_FALSE(script->CanKill());
}

struct YieldCase {
  const char* yield;
  bool continues;
};

TEST_F(LuaScriptTest, YieldingSevenContinuesAnythingElseFinishes) {
  const YieldCase cases[] = {
      {"coroutine.yield(7)", true},  {"coroutine.yield(7.9)", true}, {"coroutine.yield(8)", false},
      {"coroutine.yield()", false},  {"coroutine.yield(-7)", false}, {"coroutine.yield(\"text\")", false},
      {"coroutine.yield(0/0)", false},
  };
  for (const YieldCase& c : cases) {
    // After the first step, step is 1 and the chunk is suspended at the yield. The second step
    // resumes it only when the yielded value lets it go on; it then sets step to 2 before the
    // final Update(), and otherwise step stays 1. 7.9 goes on like 7, while 8, -7, no value, a
    // string and NaN all end the run.
    CPRef<CPLuaScript> script = MakeScript("yield", std::string("step = 1\n") + c.yield + "\nstep = 2\nUpdate()");
    script->Update();
    script->Update();
    EXPECT_EQ(GlobalNumber(script, "step"), c.continues ? 2 : 1) << c.yield;
    EXPECT_EQ(script->IsFinished(), !c.continues) << c.yield;
    EXPECT_FALSE(script->CanKill()) << c.yield << ": a finished script stays in the kernel, idle";
  }
}

TEST_F(LuaScriptTest, ReturningFinishesAndAResumeAfterReturningSevenIsRefused) {
  CPRef<CPLuaScript> plain = MakeScript("plain", "done = true");
  plain->Update();
  EXPECT_TRUE(GlobalFlag(plain, "done"));
  EXPECT_TRUE(plain->IsFinished());
  EXPECT_FALSE(plain->CanKill());

  // A chunk that returns 7 asks for another step it cannot have.
  CPRef<CPLuaScript> seven = MakeScript("seven", "return 7");
  // Returning 7 counts like yielding 7, so the first step leaves the script unfinished. The second
  // step resumes a coroutine that has already returned, which fails with the logged Lua error and
  // marks the script for removal, unlike the plain return above.
  seven->Update();
  EXPECT_FALSE(seven->IsFinished());
  seven->Update();
  EXPECT_TRUE(seven->IsFinished());
  EXPECT_TRUE(seven->CanKill()) << "an ended coroutine is never resumed: the script is removed";
  EXPECT_TRUE(log.Contains("cannot resume dead coroutine"));
}

TEST_F(LuaScriptTest, RestartingAnEndedScriptRemovesIt) {
  CPRef<CPLuaScript> script = MakeScript("ended", "x = 1");
  script->Update();
  // Stop followed by Start succeeds on an ended script. The next step, though, resumes the ended
  // coroutine, so it fails as in the return-7 case and the script is removed.
  script->Stop();
  ASSERT_TRUE(script->Start());
  script->Update();
  EXPECT_TRUE(script->CanKill());
  EXPECT_TRUE(script->IsFinished());
}

// One failing chunk, whether its error should mark the script for removal, and a text the log must
// contain, or null when nothing is checked.
struct ErrorCase {
  const char* body;
  bool killed;
  const char* logged;
};

TEST_F(LuaScriptTest, TextErrorsAreLoggedAndEndTheTaskOtherValuesOnlyFinishIt) {
  const ErrorCase cases[] = {
      {"error(\"boom\")", true, "boom"},
      {"local t = nil\nt.x = 1", true, "attempt to index"},
      {"error(42)", true, "42"},
      {"error({})", false, nullptr},
      {"error(nil)", false, nullptr},
  };
  for (const ErrorCase& c : cases) {
    LogRecorder caseLog;
    CPRef<CPLuaScript> script = MakeScript("failing", c.body);
    script->Update();
    EXPECT_TRUE(script->IsFinished()) << c.body;
    EXPECT_EQ(script->CanKill(), c.killed) << c.body;
    if (c.logged != nullptr) {
      EXPECT_TRUE(caseLog.Contains(c.logged)) << c.body << " should log " << c.logged;
      // error(42) carries only the number, with no chunk position in front, so only the text cases
      // are required to name the chunk.
      EXPECT_TRUE(caseLog.Contains("[string \"failing\"]") || std::string(c.logged) == "42")
          << "the message names the chunk by the script name";
    }
    script->Update();
    EXPECT_TRUE(script->IsFinished()) << "a failed script does nothing at its later steps";
  }
}

TEST_F(LuaScriptTest, CompileErrorIsReportedAndEndsTheScriptAtItsFirstStep) {
  CPRef<CPLuaScript> script(new CPLuaScript());
  EXPECT_EQ(script->LoadScriptText("broken", "x = = 1"), CPLuaScript::LOAD_COMPILE_FAILED);
  EXPECT_NE(script->GetLuaState(), nullptr) << "the script keeps its state";
  EXPECT_TRUE(log.Contains("broken - [string \"broken\"]:1:")) << "the syntax error is logged with the name";

  // Start is called after the failed load. The first step then fails with an attempt to call a
  // string value, as the log shows, and the script is removed.
  script->Start();
  script->Update();
  EXPECT_TRUE(script->CanKill());
  EXPECT_TRUE(script->IsFinished());
  EXPECT_TRUE(log.Contains("attempt to call a string value"));
}

TEST_F(LuaScriptTest, CompiledChunksAreRefused) {
  CPRef<CPLuaScript> script(new CPLuaScript());
  // The five given bytes are refused as a compiled chunk with the same code a syntax error gets,
  // and the first step removes the script just the same.
  EXPECT_EQ(script->LoadScriptText("binary", std::string("\x1bLua\x51", 5)), CPLuaScript::LOAD_COMPILE_FAILED);
  script->Start();
  script->Update();
  EXPECT_TRUE(script->CanKill());
}

TEST_F(LuaScriptTest, StoppedAndRestartedScriptContinuesAfterItsLastUpdate) {
  CPRef<CPLuaScript> script = MakeScript("resume", "stage = 1 Update() stage = 2 Update() stage = 3 Update()");
  script->Update();
  script->Update();
  ASSERT_EQ(GlobalNumber(script, "stage"), 2);
  script->Stop();
  // While the script is stopped, QueueCommand refuses commands, so this one is dropped and the
  // queue is still empty after the restart.
  EXPECT_FALSE(script->QueueCommand(MakeScriptCommand("lost", "")));
  ASSERT_TRUE(script->Start());
  EXPECT_FALSE(script->Start()) << "a started script cannot be started twice";
  script->Update();
  EXPECT_EQ(GlobalNumber(script, "stage"), 3) << "the chunk is not run again from the top";
  EXPECT_EQ(script->GetQueueSize(), 0u);
}

TEST_F(LuaScriptTest, EveryScriptHasItsOwnGlobalsAndGlobalObject) {
  CPRef<CPLuaScript> first = MakeScript("first", "shared = 1 Update()");
  CPRef<CPLuaScript> second = MakeScript("second", "seen = shared Update()");
  first->Update();
  second->Update();
  EXPECT_EQ(GlobalType(second, "seen"), LUA_TNIL) << "a global of one script is not visible to another";

  // Each script owns its own lua_State. globalObject is a light userdata holding that script's
  // address, which ToObject turns back into the script; both values are popped so the stacks end
  // as they began.
  lua_State* a = first->GetLuaState();
  lua_State* b = second->GetLuaState();
  lua_getglobal(a, "globalObject");
  lua_getglobal(b, "globalObject");
  EXPECT_EQ(lua_type(a, -1), LUA_TLIGHTUSERDATA);
  EXPECT_NE(lua_touserdata(a, -1), lua_touserdata(b, -1)) << "globalObject differs per script";
  EXPECT_EQ(ToObject<CPLuaScript>(a, -1), first.Get()) << "globalObject leads back to its own script";
  lua_pop(a, 1);
  lua_pop(b, 1);
}

// Drains the command queue at each step, appending what GetCurrentCommand gives for every command
// plus a semicolon to got, then yields for the frame.
const char* const kReleaseWatcher =
    "got = \"\"\n"
    "while true do\n"
    "  while SetNextCommand(globalObject) do got = got .. GetCurrentCommand(globalObject) .. \";\" end\n"
    "  Update()\n"
    "end";

TEST_F(LuaScriptTest, ReleaseAllRunsTheScriptOnlyWhileItIsRunning) {
  CPRef<CPLuaScript> running = MakeScript("running", kReleaseWatcher);
  running->Update();
  running->QueueCommand(MakeScriptCommand("first", ""));
  running->Stop();  // the kernel stops every task before the shut-down
  // The script was stopped, yet ReleaseAll still resumes it because it has not finished. The
  // commands reach the chunk in queue order, with release_all after first.
  running->ReleaseAll();
  EXPECT_EQ(GlobalText(running, "got"), "first;release_all;") << "one step runs at once, reading release_all last";

  CPRef<CPLuaScript> finished = MakeScript("finished", std::string("coroutine.yield(8)\n") + kReleaseWatcher);
  finished->Update();
  ASSERT_TRUE(finished->IsFinished());
  finished->ReleaseAll();
  EXPECT_EQ(GlobalType(finished, "got"), LUA_TNIL) << "a finished script's code does not run";

  CPRef<CPLuaScript> neverStarted = MakeScript("never", kReleaseWatcher, false);
  neverStarted->ReleaseAll();
  EXPECT_EQ(GlobalType(neverStarted, "got"), LUA_TNIL);
}

TEST_F(LuaScriptTest, ClassNameAndKind) {
  CPRef<CPLuaScript> script = MakeScript("gamemenu", "", false);
  // The class name is the class followed by a dash and the script name. New scripts are of system
  // kind until SetKind changes it.
  EXPECT_EQ(script->GetClassName(), "CPLuaScript-gamemenu");
  EXPECT_EQ(script->GetKind(), TASK_KIND_SYSTEM);
  script->SetKind(TASK_KIND_LEVEL);
  EXPECT_EQ(script->GetKind(), TASK_KIND_LEVEL);
  EXPECT_FALSE(script->IsStarted());
  EXPECT_TRUE(script->IsFinished()) << "a script does nothing until it is started";
}

}  // namespace
