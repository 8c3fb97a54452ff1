// What one script may take of the machine: a step that runs past its
// instruction budget and a state that passes its memory cap end in a script
// error, and the game and the other scripts run on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "Core/Kernel.h"
#include "Platform/Signals.h"
#include "Platform/Window.h"
#include "Script/LuaLibraries.h"
#include "Script/LuaScriptLimits.h"
#include "Script/ScriptWatch.h"
#include "ScriptTestHelpers.h"
#include "TestSupport.h"

namespace {

// The instruction budget and the memory caps: the step's time is out of
// the way, so that what ends a step is what the test is about on a slow or
// busy machine and in a build checked by the sanitizers.
class ScriptLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { CPScriptWatch::GetInstance().SetStepSeconds(UNTIMED_STEP_SECONDS); }
  void TearDown() override {
    CPScriptWatch::GetInstance().SetStepSeconds(CPScriptWatch::STEP_SECONDS);
    ClearTerminationRequest();
    IPMMObject::CollectGarbage();
  }

  // Runs the script for four frames beside a well-behaved script and
  // another task; both of those must see every frame.
  static void RunFourFrames(const CPRef<CPLuaScript>& script) {
    const GameFrames frames = RunBesideTheGame({script}, 4);
    EXPECT_EQ(frames.game, 4) << "the game ran on";
    EXPECT_EQ(frames.neighbour, 4) << "the other script ran on";
  }

  // A state under the limits with the libraries scripts get; null when it
  // cannot be made or opened.
  static lua_State* OpenLimitedState(LuaScriptLimits& limits) {
    lua_State* state = NewLimitedLuaState(limits);
    if (state == nullptr) {
      return nullptr;
    }
    lua_pushcfunction(state, [](lua_State* opening) {
      OpenScriptLibraries(opening);
      return 0;
    });
    if (lua_pcall(state, 0, 0, 0) != 0) {
      lua_close(state);
      return nullptr;
    }
    return state;
  }

  // A script with the function Busy(seconds): processor work in C, as an
  // engine function does it, for so long; heavy work when its second
  // argument is true.
  static CPRef<CPLuaScript> MakeBusyScript(const std::string& name, const std::string& text) {
    CPRef<CPLuaScript> script = MakeScript(name, text);
    lua_register(script->GetLuaState(), "Busy", [](lua_State* state) {
      const double seconds = lua_tonumber(state, 1);
      const bool heavy = lua_toboolean(state, 2) != 0;
      if (heavy) {
        CPScriptWatch::GetInstance().BeginHeavyWork();
      }
      const CPThreadClock clock;
      const double start = clock.Seconds();
      volatile double sink = 0;
      while (clock.Seconds() - start < seconds) {
        for (int i = 0; i < 10000; ++i) {
          sink = sink + i;
        }
      }
      if (heavy) {
        CPScriptWatch::GetInstance().EndHeavyWork();
      }
      return 0;
    });
    return script;
  }

  // How soon after a terminate signal a running step must have ended: the
  // watch ends it a tenth of a second after it sees the signal; this leaves
  // room for a single long instruction and a busy machine, and is still far
  // short of "never".
  static constexpr double ENDED_WITHIN = 2.0;

  LogRecorder log;
};

// Loops in every place a script can run code: its own chunk, a function
// that catches the error, a coroutine of its own, a library callback, and a
// later step.
TEST_F(ScriptLimitsTest, AStepPastTheInstructionBudgetEndsTheScriptWithItsName) {
  const char* loops[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "coroutine.wrap(function() while true do end end)()",
      "table.sort({3, 2, 1}, function(a, b) while true do end end)",
      "while true do pcall(string.find, string.rep('a', 300), '.-.-b') end",
      "Update() local t = {} while true do t[1] = t end",
  };
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    log.Clear();
    CPRef<CPLuaScript> looper = MakeScript("looper", std::string(loop) + "\nafter = true", false);
    RunFourFrames(looper);
    EXPECT_TRUE(log.Contains("looper: the script ran past its instruction budget without yielding"))
        << "a script error names the script";
    EXPECT_TRUE(looper->IsFinished()) << "the script stopped";
    EXPECT_FALSE(GlobalFlag(looper, "after")) << "nothing after the loop ran";
    IPMMObject::CollectGarbage();
  }
}

// The budget is for one step: work spread over frames is not held against
// the script.
TEST_F(ScriptLimitsTest, TheBudgetIsWholeAgainAtEveryStep) {
  const long long perStep = LuaScriptLimits::INSTRUCTION_BUDGET * 6 / 10;
  CPRef<CPLuaScript> worker = MakeScript(
      "worker", "for step = 1, 2 do for i = 1, " + std::to_string(perStep) + " do end Update() end done = true", false);
  RunFourFrames(worker);
  EXPECT_TRUE(GlobalFlag(worker, "done")) << "two steps of 60% of the budget each";
  EXPECT_FALSE(log.Contains("instruction budget"));
}

// The empty text repeated any number of times is empty: the library would
// otherwise spin where no budget reaches it.
TEST_F(ScriptLimitsTest, RepeatingTheEmptyTextEndlesslyIsEmptyAtOnce) {
  CPRef<CPLuaScript> script = MakeScript("rep", "result = string.rep('', 2^52) == '' and ('ab'):rep(3) == 'ababab'");
  script->Update();
  EXPECT_TRUE(GlobalFlag(script, "result"));
}

// The matcher backtracks in C, where the hook counts nothing: its work is
// counted against the step's budget as instructions are, so a pattern that
// would take minutes ends its step like a loop.
TEST_F(ScriptLimitsTest, PatternMatchingIsCountedAgainstTheBudget) {
  LuaScriptLimits limits;
  lua_State* state = OpenLimitedState(limits);
  ASSERT_NE(state, nullptr);
  const char* cases[] = {
      "string.find(string.rep('a', 300), '.-.-b')",
      "string.match(string.rep('a', 300), '(.-)(.-)b')",
      "for w in string.gmatch(string.rep('a', 300), '.-.-b') do end",
      "string.gsub(string.rep('a', 300), '.-.-b', '')",
      "string.find(string.rep('(', 3000), '%b()')",
      "local s = string.rep('a', 20000) string.find(s .. s, s .. 'b', 1, true)",
  };
  for (const char* code : cases) {
    limits.BeginStep();
    ASSERT_EQ(luaL_dostring(state, code), 0) << code << ": " << lua_tostring(state, -1);
    EXPECT_GT(limits.stepInstructions, uint64_t{1000000}) << code;
  }
  // What a pattern finds is what the library finds.
  ASSERT_EQ(luaL_dostring(state,
                          "local a, b, c = ('key = value'):find('(%w+) = (%w+)')\n"
                          "local d = string.gsub('hello world', '(%w+)', '<%1>')\n"
                          "local e = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do e[#e + 1] = k .. v end\n"
                          "local f = ('THE (quick) fox'):find('%f[%a]%a+', 5)\n"
                          "return a .. b .. c .. ' ' .. d .. ' ' .. table.concat(e, ',') .. ' ' .. f .. ' ' ..\n"
                          "  tostring(('x'):match('()')) .. ' ' .. select(2, ('aaa'):gsub('', '-'))"),
            0)
      << lua_tostring(state, -1);
  EXPECT_STREQ(lua_tostring(state, -1), "111key <hello> <world> a1,b2 6 1 4");
  lua_close(state);
}

// unpack over the widest ranges would overrun the stack, and table.insert
// at a position below 1 would move every slot down to it out of the
// budget's sight: both are script errors; ordinary calls work as before.
TEST_F(ScriptLimitsTest, UnpackAndInsertRefuseRangesTheyCannotServe) {
  CPRef<CPLuaScript> script = MakeScript(
      "tables",
      "wide = pcall(unpack, {}, 0, 2^31 - 1)\n"
      "ok, message = pcall(unpack, {}, -2^31 + 2, 2^31 - 1)\n"
      "local a, b, c = unpack({1, 2, 3}) local d, e = unpack({1, 2, 3}, 2) local f = unpack({1, 2, 3}, 3, 2)\n"
      "unpacked = a + b + c == 6 and d == 2 and e == 3 and f == nil and select('#', unpack({}, 5, 6)) == 2\n"
      "below = pcall(table.insert, {}, -5, 1) or pcall(table.insert, {}, 2^31, 1) or pcall(table.insert, {}, 0, 1)\n"
      "local t = {1, 2} table.insert(t, 1, 0) table.insert(t, 3) table.insert(t, 10, 'x')\n"
      "inserted = table.concat(t, ',', 1, 4) == '0,1,2,3' and t[10] == 'x'");
  script->Update();
  ASSERT_FALSE(script->CanKill()) << GlobalText(script, "message");
  EXPECT_FALSE(GlobalFlag(script, "wide"));
  EXPECT_FALSE(GlobalFlag(script, "ok"));
  EXPECT_NE(GlobalText(script, "message").find("too many results to unpack"), std::string::npos)
      << GlobalText(script, "message");
  EXPECT_TRUE(GlobalFlag(script, "unpacked"));
  EXPECT_FALSE(GlobalFlag(script, "below"));
  EXPECT_TRUE(GlobalFlag(script, "inserted"));
}

// Library functions that work in C for as long as their arguments say: a
// table whose length a few keys make hundreds of millions, texts built or
// searched at great lengths. Each ends its step like a loop; the same calls
// on ordinary arguments work as before.
TEST_F(ScriptLimitsTest, WorkDoneInCIsCountedAgainstTheBudget) {
  constexpr uint64_t budget = 5000000;
  // Its length is 5 * 2^27, from 32 keys.
  std::string long_table = "local t = {1, 2, 3, 4";
  for (int k = 0; k <= 27; ++k) {
    long_table += ", [" + std::to_string(5 << k) + "] = true";
  }
  long_table += "} ";
  const std::string cases[] = {
      long_table + "table.insert(t, 1, 'x')",
      long_table + "table.remove(t, 1)",
      long_table + "table.foreachi(t, type)",
      "for i = 1, 1000 do local s = string.rep('ab', 1000000) end",
      "local t = {} for i = 1, 200000 do t[i] = (i * 7919) % 200000 end for i = 1, 100 do table.sort(t) end",
      // Texts built by single instructions and library calls: what they
      // allocate is their work.
      "local s = '' for i = 1, 100000 do s = s .. 'x' end",
      "local a = ('a'):rep(4000000) for i = 1, 1000 do local u = a:upper() end",
      "local a = ('a'):rep(4000000) for i = 1, 1000 do local u = a:sub(1, -1) end",
      "local a = ('a'):rep(1000000) for i = 1, 1000 do local u = string.format('%s%s', a, a) end",
      "local t = {} for i = 1, 100000 do t[i] = 'abcdefghij' end for i = 1, 1000 do local s = table.concat(t) end",
      // Texts read whole in C, and tables gone through entry by entry.
      "local s = (' '):rep(1000000) for i = 1, 1000 do loadstring(s) end",
      "local s = ('1'):rep(1000000) for i = 1, 1000 do tonumber(s) end",
      "local t = {} for i = 1, 100000 do t[i] = i end for i = 1, 1000 do table.maxn(t) end",
      "local t = {} for i = 1, 100000 do t[i] = i end for i = 1, 1000 do table.foreach(t, io.type) end",
      // A collection goes through all the memory in use.
      "local t = {} for i = 1, 100000 do t[i] = {} end for i = 1, 100000 do collectgarbage('collect') end",
  };
  // Each in a state of its own: once a state's budget is spent, every
  // instruction of it raises the error again.
  for (const std::string& code : cases) {
    LuaScriptLimits limits;
    limits.instructionBudget = budget;
    lua_State* state = OpenLimitedState(limits);
    ASSERT_NE(state, nullptr);
    // As the engine runs a step: the thread is known, so the allocation
    // that spends the budget ends the step at the next instruction.
    limits.running = state;
    limits.BeginStep();
    const bool failed = luaL_dostring(state, code.c_str()) != 0;
    EXPECT_TRUE(failed) << code;
    if (failed) {
      EXPECT_NE(std::string(lua_tostring(state, -1)).find(LuaScriptLimits::BUDGET_MESSAGE), std::string::npos)
          << code << ": " << lua_tostring(state, -1);
    }
    lua_close(state);
  }
  LuaScriptLimits limits;
  limits.instructionBudget = budget;
  lua_State* state = OpenLimitedState(limits);
  ASSERT_NE(state, nullptr);
  limits.BeginStep();
  ASSERT_EQ(luaL_dostring(state,
                          "local t = {1, 2, 3} table.insert(t, 1, 0) local r = table.remove(t, 2)\n"
                          "local n = 0 table.foreachi(t, function(i, v) n = n + v end)\n"
                          "local s = {5, 3, 9, 1} table.sort(s) local d = {5, 3, 9, 1}\n"
                          "table.sort(d, function(a, b) return a > b end)\n"
                          "return table.concat(t, ',') .. ' ' .. r .. ' ' .. n .. ' ' .. table.concat(s, ',') .. ' ' ..\n"
                          "  table.concat(d, ',') .. ' ' .. string.rep('ab', 3) .. ' ' ..\n"
                          "  tostring(pcall(table.sort, {1, 'a'})) .. tostring(pcall(table.sort, {2, 1}, 5)) .. ' ' ..\n"
                          "  select('#', table.remove(t, -500000000)) .. select('#', table.remove(t, -1e300)) .. #t"),
            0)
      << lua_tostring(state, -1);
  EXPECT_STREQ(lua_tostring(state, -1), "0,2,3 1 5 1,3,5,9 9,5,3,1 ababab falsefalse 003")
      << "a position outside the table removes nothing, and costs nothing";
  // A text walked a character at a time costs what the walk costs.
  limits.BeginStep();
  ASSERT_EQ(luaL_dostring(state, "local s = ('ab'):rep(100000) local n = 0\n"
                                 "for i = 1, #s do if s:sub(i, i) == 'a' and s:byte(i) == 97 then n = n + 1 end end\n"
                                 "return n"),
            0)
      << lua_tostring(state, -1);
  EXPECT_EQ(lua_tointeger(state, -1), 100000);
  // A broken order is reported where the script sorted, as the library does.
  limits.BeginStep();
  ASSERT_NE(luaL_dostring(state, "local t = {} for i = 1, 50 do t[i] = i % 7 end\n"
                                 "table.sort(t, function(a, b) return true end)"),
            0);
  EXPECT_NE(std::string(lua_tostring(state, -1)).find(":2: invalid order function for sorting"), std::string::npos)
      << lua_tostring(state, -1);
  lua_pop(state, 1);
  lua_close(state);

  // The engine's SplitString looks for the separator at every place.
  CPRef<CPLuaScript> split =
      MakeScript("split", "local a, b, c = SplitString('x,y,z', ',') split = a .. b .. c\n"
                          "SplitString(string.rep('a', 1000000), string.rep('a', 50000) .. 'b')\n"
                          "after = true");
  split->Update();
  EXPECT_EQ(GlobalText(split, "split"), "xyz");
  EXPECT_TRUE(log.Contains("split: the script ran past its instruction budget without yielding"));
  EXPECT_FALSE(GlobalFlag(split, "after"));
}

// The library matches a pattern by recursion on the C stack: a pattern long
// enough to overflow it (and end the process) is a script error instead.
TEST_F(ScriptLimitsTest, APatternTooLongForTheStackIsAScriptError) {
  CPRef<CPLuaScript> script = MakeScript("patterns",
                                         "local s = string.rep('a', 200000) local p = string.rep('a?', 200000)\n"
                                         "plain = s:find(p, 1, true) == nil\n"
                                         "literal = s:find(string.rep('a', 100000)) == 1\n"
                                         "literalOk = pcall(string.find, s, '%a' .. string.rep('a', 100000))\n"
                                         "findOk, message = pcall(string.find, s, p)\n"
                                         "matchOk = pcall(string.match, s, p)\n"
                                         "gsubOk = pcall(string.gsub, s, p, '')\n"
                                         "gmatchOk = pcall(string.gmatch, s, p)\n"
                                         "short = ('key = value'):match('^(%w+) = (%w+)$') == 'key'");
  script->Update();
  ASSERT_FALSE(script->CanKill());
  EXPECT_TRUE(GlobalFlag(script, "plain")) << "a plain find takes any length";
  EXPECT_TRUE(GlobalFlag(script, "literal")) << "so does a find whose pattern has no special character";
  EXPECT_FALSE(GlobalFlag(script, "literalOk")) << "one special character makes it a pattern";
  EXPECT_FALSE(GlobalFlag(script, "findOk"));
  EXPECT_NE(GlobalText(script, "message").find("pattern too long"), std::string::npos) << GlobalText(script, "message");
  EXPECT_FALSE(GlobalFlag(script, "matchOk"));
  EXPECT_FALSE(GlobalFlag(script, "gsubOk"));
  EXPECT_FALSE(GlobalFlag(script, "gmatchOk"));
  EXPECT_TRUE(GlobalFlag(script, "short"));
}

TEST_F(ScriptLimitsTest, AStatePastItsMemoryCapGetsNotEnoughMemoryAndTheGameRunsOn) {
  constexpr size_t cap = size_t{8} << 20;
  CPRef<CPLuaScript> hog = MakeScript("hog", "local t = {} while true do t[#t + 1] = string.rep('x', 1000) .. #t end",
                                      false);
  hog->SetMemoryCap(cap);
  RunFourFrames(hog);
  EXPECT_TRUE(log.Contains("hog: not enough memory")) << "the library's own error, with the script's name";
  EXPECT_TRUE(hog->IsFinished());
  EXPECT_LT(hog->GetMemoryUsed(), cap / 2) << "what the ended script no longer reaches is given back";

  // A script that catches the error carries on once it lets go.
  log.Clear();
  CPRef<CPLuaScript> careful = MakeScript(
      "careful",
      "local ok, message = pcall(function() local t = {} while true do t[#t + 1] = {} end end)\n"
      "collectgarbage()\n"
      "caught = message\n"
      "while true do Update() end",
      false);
  careful->SetMemoryCap(cap);
  RunFourFrames(careful);
  EXPECT_EQ(GlobalText(careful, "caught"), "not enough memory");
  EXPECT_FALSE(careful->IsFinished()) << "it was still running when the game ended";
}

// Once a terminate signal has come, a step still running has only a short
// budget left, so the game can end at once.
TEST_F(ScriptLimitsTest, AfterATerminateSignalALoopingStepIsCutShort) {
  InstallTerminationHandlers();
  std::raise(SIGTERM);
  ASSERT_TRUE(TerminationRequested());
  CPRef<CPLuaScript> looper = MakeScript("looper", "while true do end");
  const auto start = std::chrono::steady_clock::now();
  looper->Update();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took.count(), ENDED_WITHIN) << "the lowered budget ends the step at once";
  EXPECT_TRUE(log.Contains("looper: the game is ending: the script's step was cut short"));
  EXPECT_TRUE(looper->CanKill());

  CPMessageQueue windows;
  ASSERT_TRUE(windows.PeekMessage()) << "the signal closes the window";
  EXPECT_EQ(windows.GetMessage().type, WindowMessageType::Close);
  EXPECT_FALSE(windows.PeekMessage()) << "once";
}

// The step's time: the watch over the steps is lowered to a fifth of a
// second so that a test meets it quickly.
class ScriptTimeTest : public ScriptLimitsTest {
 protected:
  void SetUp() override { CPScriptWatch::GetInstance().SetStepSeconds(STEP_SECONDS); }
  void TearDown() override { ScriptLimitsTest::TearDown(); }

  static constexpr double STEP_SECONDS = 0.2;
};

// Single instructions that set C to work for long, where a run of ten
// thousand of them would take minutes: joining two long texts the state
// already holds (the result is found, not made), an engine function called
// without end, each in the script's own chunk and in a coroutine of its own.
// Each step ends with a script error that names the script, within its time.
TEST_F(ScriptTimeTest, AStepPastItsTimeEndsWithAScriptErrorNamingIt) {
  const std::string join = "local a = string.rep('x', 4000000) local b = a .. a\n";
  const std::string cases[] = {
      join + "while true do local c = a .. a end",
      "while true do Busy(0.01) end",
      join + "coroutine.wrap(function() while true do local c = a .. a end end)()",
      "local co = coroutine.create(function() while true do Busy(0.01) end end)\n"
      "while true do pcall(coroutine.resume, co) end",
      "while true do pcall(function() Busy(0.01) end) end",
  };
  for (const std::string& code : cases) {
    SCOPED_TRACE(code);
    log.Clear();
    CPRef<CPLuaScript> slow = MakeBusyScript("slow", code + "\nafter = true");
    const auto start = std::chrono::steady_clock::now();
    slow->Update();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(log.Contains("slow: the script's step ran past its time without yielding")) << "after " << took.count()
                                                                                           << " s";
    EXPECT_TRUE(slow->CanKill()) << "the script is removed";
    EXPECT_FALSE(GlobalFlag(slow, "after"));
    IPMMObject::CollectGarbage();
  }
}

// The time is the step's: a script that works a while in every frame runs
// on, and so does one whose step loads a level (heavy work counts at most a
// tenth of the step's time, however long it takes).
TEST_F(ScriptTimeTest, HeavyWorkAndWorkSpreadOverStepsAreNotCutShort) {
  CPRef<CPLuaScript> steady = MakeBusyScript(
      "steady", "for i = 1, 3 do Busy(0.6 * " + std::to_string(STEP_SECONDS) + ") Update() end done = true");
  for (int i = 0; i < 4; ++i) {
    steady->Update();
  }
  EXPECT_TRUE(GlobalFlag(steady, "done")) << "three steps of 60% of the time each";

  CPRef<CPLuaScript> loader =
      MakeBusyScript("loader", "Busy(3 * " + std::to_string(STEP_SECONDS) + ", true) Busy(0.01) loaded = true");
  loader->Update();
  EXPECT_TRUE(GlobalFlag(loader, "loaded")) << "a load three times the step's time";
  EXPECT_FALSE(log.Contains("ran past its time"));
}

// Loads one after the other, with next to no script code between them, end
// the step once what they count passes the step's time: a load counts what
// it takes up to a tenth of the step's time, and counts it while it runs, so
// the end comes whenever the watch looks. Each loop stops by itself far
// beyond that point, so that a step the watch misses fails here instead of
// running on for good.
TEST_F(ScriptTimeTest, ALoopOfLoadsEndsOnceWhatItCountsPassesTheStepsTime) {
  const double share = CPScriptWatch::HEAVY_WORK_PART * STEP_SECONDS;
  struct LoopCase {
    const char* what;
    double load;      // processor seconds of one load
    int most;         // loads after which the loop stops by itself
    const char* code; // %LOAD% stands for the load's seconds, %MOST% for most
  };
  const LoopCase cases[] = {
      {"loads three times their share", 3 * share, 200, "for i = 1, %MOST% do Busy(%LOAD%, true) loads = i end"},
      {"loads half their share", 0.5 * share, 400, "for i = 1, %MOST% do Busy(%LOAD%, true) loads = i end"},
      {"loads in a coroutine", 3 * share, 200,
       "coroutine.wrap(function() for i = 1, %MOST% do Busy(%LOAD%, true) loads = i end end)()"},
      {"loads with a little work between", 3 * share, 200,
       "for i = 1, %MOST% do Busy(%LOAD%, true) Busy(0.001) loads = i end"},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    std::string code = c.code;
    code.replace(code.find("%MOST%"), 6, std::to_string(c.most));
    code.replace(code.find("%LOAD%"), 6, std::to_string(c.load));
    CPRef<CPLuaScript> loop = MakeBusyScript("loop", code + "\nafter = true");
    const CPThreadClock clock;
    const double start = clock.Seconds();
    loop->Update();
    const double took = clock.Seconds() - start;
    const double loads = GlobalNumber(loop, "loads");
    EXPECT_TRUE(log.Contains("loop: the script's step ran past its time without yielding"));
    EXPECT_FALSE(GlobalFlag(loop, "after"));
    // What the step may run: its time, counted as each load's share at most,
    // so ten loads or so of what each takes. Five times that, far short of
    // the loop's own end.
    const double allowed = std::max(STEP_SECONDS, STEP_SECONDS / std::min(c.load, share) * c.load);
    EXPECT_LE(took, 5 * allowed) << "the step ran " << took << " s of processor time after " << loads << " loads";
    EXPECT_LT(loads, c.most / 2) << "the loop was not stopped by the watch";
    EXPECT_GE(loads, 0.9 * STEP_SECONDS / std::min(c.load, share) - 1)
        << "a step may load until its loads have counted its time";
    IPMMObject::CollectGarbage();
  }
}

// The watch makes the step's next instruction run the hook; a step that
// ended just then does not carry that into the script's next step, which
// counts its instructions in runs again.
TEST_F(ScriptLimitsTest, AHookSetJustAsAStepEndedLeavesTheNextStepAlone) {
  CPRef<CPLuaScript> script = MakeScript("late", "Update() for i = 1, 100000 do end done = true");
  script->Update();
  lua_State* state = script->GetLuaState();
  lua_getfield(state, LUA_REGISTRYINDEX, "kordavan.thread");
  lua_State* thread = lua_tothread(state, -1);
  lua_pop(state, 1);
  ForceScriptHook(thread);
  ASSERT_EQ(lua_gethookcount(thread), 1);
  script->Update();
  EXPECT_FALSE(script->CanKill());
  EXPECT_TRUE(GlobalFlag(script, "done"));
  EXPECT_EQ(lua_gethookcount(thread), LuaScriptLimits::COUNT_INTERVAL) << "the hook counts in runs again";
}

// The coroutine library works as the language has it; the watch only has to
// know which coroutine a step goes on in.
TEST_F(ScriptTimeTest, CoroutinesResumeYieldAndFailAsBefore) {
  CPRef<CPLuaScript> script = MakeScript(
      "co",
      "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) error('broke ' .. c) end)\n"
      "local ok1, sum = coroutine.resume(co, 1, 2)\n"
      "local ok2, message = coroutine.resume(co, 'here')\n"
      "local ok3, dead = coroutine.resume(co)\n"
      "local gen = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i, i * 2) end end)\n"
      "local x, y = gen() local z = gen()\n"
      "local failing = coroutine.wrap(function() error('inner') end)\n"
      "local ok4, wrapped = pcall(failing)\n"
      "local ok5, notThread = pcall(coroutine.resume, 5)\n"
      "result = table.concat({tostring(ok1), sum, tostring(ok2), message, tostring(ok3), dead, x, y, z,\n"
      "  tostring(ok4), wrapped, tostring(ok5), notThread, coroutine.status(co)}, '|')\n"
      "for i = 1, 3 do coroutine.wrap(function() Update() end)() end\n"
      "steps = 1");
  script->Update();
  ASSERT_FALSE(script->CanKill());
  EXPECT_EQ(GlobalText(script, "result"),
            "true|3|false|[string \"co\"]:1: broke here|false|cannot resume dead coroutine|1|2|2|false|"
            "[string \"co\"]:7: inner|false|"
            "bad argument #1 to '?' (coroutine expected)|dead");
  EXPECT_EQ(GlobalNumber(script, "steps"), 1) << "Update inside a coroutine yields that coroutine only";
}

// A terminate signal that comes while a step runs ends it soon, whatever
// keeps it busy: Lua code, C work of single instructions, an engine function,
// a collection, loads one after the other, in the chunk or in a coroutine.
TEST_F(ScriptLimitsTest, ASignalDuringAStepOfAnyKindEndsItSoon) {
  const std::string join = "local a = string.rep('x', 4000000) local b = a .. a\n";
  const std::string cases[] = {
      "while true do end",
      join + "while true do local c = a .. a end",
      "local t = {} for i = 1, 200000 do t[i] = {} end while true do collectgarbage() end",
      join + "coroutine.wrap(function() while true do local c = a .. a end end)()",
      "while true do SplitString('a,b,c', ',') end",
      "while true do Busy(0.05, true) end",
  };
  for (const std::string& code : cases) {
    SCOPED_TRACE(code);
    log.Clear();
    ClearTerminationRequest();
    InstallTerminationHandlers();
    CPRef<CPLuaScript> busy = MakeBusyScript("busy", code + "\nafter = true");
    std::chrono::steady_clock::time_point signalled;
    std::thread signaller([&signalled] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      signalled = std::chrono::steady_clock::now();
      std::raise(SIGTERM);
    });
    busy->Update();
    const auto ended = std::chrono::steady_clock::now();
    signaller.join();
    const std::chrono::duration<double> took = ended - signalled;
    // The watch ends the step a tenth of a second after it sees the signal;
    // the instruction running then finishes first.
    EXPECT_LT(took.count(), ENDED_WITHIN) << "the step ended " << took.count() << " s after the signal";
    EXPECT_TRUE(log.Contains("busy: the game is ending: the script's step was cut short"));
    EXPECT_FALSE(GlobalFlag(busy, "after"));
    IPMMObject::CollectGarbage();
  }
}

// The collector's tuning is held to ranges in which its work stays in
// proportion to what the script allocates.
TEST_F(ScriptLimitsTest, TheCollectorsTuningIsHeldToItsRanges) {
  CPRef<CPLuaScript> script = MakeScript(
      "gc",
      "local function set(option, value) collectgarbage(option, value) return collectgarbage(option, 200) end\n"
      "result = table.concat({set('setpause', 0), set('setpause', -5), set('setpause', 150), set('setpause', 1e9),\n"
      "  set('setstepmul', 1e9), set('setstepmul', 0), set('setstepmul', 0/0), set('setstepmul', 400)}, ' ')");
  script->Update();
  ASSERT_FALSE(script->CanKill());
  EXPECT_EQ(GlobalText(script, "result"), "100 100 150 1000 1000 100 100 400");
}

}  // namespace
