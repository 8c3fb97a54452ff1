// The libraries a script state opens, what is taken away, and the older
// language features that scripts may still use.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "Platform/Random.h"
#include "ScriptTestHelpers.h"
#include "TestSupport.h"

namespace {

struct ExpressionCase {
  const char* expression;
  bool expected;
};

class ScriptLibrariesTest : public ::testing::Test {
 protected:
  void TearDown() override { IPMMObject::CollectGarbage(); }

  // Runs a chunk that sets the global "result"; false when the script failed.
  bool Evaluate(const std::string& body, CPRef<CPLuaScript>& script) {
    script = MakeScript("lib", body);
    script->Update();
    return !script->CanKill();
  }

  // Evaluates each expression as "result = ..." in a script of its own.
  void ExpectResults(const std::vector<ExpressionCase>& cases) {
    for (const ExpressionCase& c : cases) {
      CPRef<CPLuaScript> script;
      ASSERT_TRUE(Evaluate(std::string("result = ") + c.expression, script)) << c.expression;
      EXPECT_EQ(GlobalFlag(script, "result"), c.expected) << c.expression;
    }
  }

  LogRecorder log;
};

TEST_F(ScriptLibrariesTest, OpensTheGameLibrariesAndNothingThatReachesTheSystemFreely) {
  const std::vector<ExpressionCase> cases = {
      {"type(coroutine.create) == 'function'", true},
      {"type(io.open) == 'function'", true},
      {"type(os.time) == 'function'", true},
      {"type(string.format) == 'function'", true},
      {"type(math.floor) == 'function'", true},
      {"type(table.insert) == 'function'", true},
      {"io.popen == nil", true},
      {"os.execute == nil", true},
      {"os.tmpname == nil", true},
      {"package == nil", true},
      {"debug == nil", true},
      {"require == nil", true},
      {"loadlib == nil", true},
  };
  ExpectResults(cases);
}

// Scripts are data files anyone can drop in or pack: one that tries to run a
// program fails with a script error, creates nothing, and the game runs on.
TEST_F(ScriptLibrariesTest, AScriptThatTriesToRunAProgramFailsAndTheGameRunsOn) {
  ScratchFolder folder;
  const char* attempts[] = {"os.execute('touch x')", "local name = os.tmpname() io.open(name, 'w')",
                            "io.popen('touch x')", "local f = os['exec' .. 'ute'] f('touch x')"};
  for (const char* attempt : attempts) {
    SCOPED_TRACE(attempt);
    log.Clear();
    CPKernel kernel;
    CPRef<CPLuaScript> hostile = MakeScript("hostile", attempt, false);
    int frames = 0;
    CPRef<FrameTask> game(new FrameTask([&](int frame) {
      frames = frame;
      if (frame == 3) {
        kernel.KillAllTasks();
      }
    }));
    ASSERT_TRUE(kernel.AddTask(hostile));
    ASSERT_TRUE(kernel.AddTask(game));
    kernel.Execute();
    EXPECT_EQ(frames, 3) << "the rest of the game kept running";
    EXPECT_TRUE(log.Contains("attempt to call")) << "the script failed with a script error";
    EXPECT_FALSE(folder.Exists("x")) << "no program ran";
    IPMMObject::CollectGarbage();
  }
}

TEST_F(ScriptLibrariesTest, OlderLanguageFeaturesStillAvailable) {
  const std::vector<ExpressionCase> cases = {
      {"table.getn({1, 2, 3}) == 3", true},
      {"math.mod(7, 3) == 1", true},
      {"type(string.gfind) == 'function'", true},
      {"(function(...) return arg.n end)(1, 2) == 2", true},
      {"collectgarbage(100) == nil", true},
      {"type(gcinfo()) == 'number'", true},
      {"loadstring('return 1')() == 1", true},
      {"pcall(table.setn, {}, 1) == false", true},
      {"loadstring('x = [[ a [[ b ]] ]]') == nil", true},
  };
  ExpectResults(cases);
}

TEST_F(ScriptLibrariesTest, CompiledChunksAreRefusedEverywhere) {
  CPRef<CPLuaScript> script;
  ASSERT_TRUE(Evaluate("local code = string.dump(function() return 1 end)\n"
                       "f, message = loadstring(code)\n"
                       "local given = false\n"
                       "g = load(function() if given then return nil end given = true return code end)",
                       script));
  EXPECT_EQ(GlobalType(script, "f"), LUA_TNIL);
  EXPECT_NE(GlobalText(script, "message").find("compiled chunks are not accepted"), std::string::npos);
  EXPECT_EQ(GlobalType(script, "g"), LUA_TNIL);
}

TEST_F(ScriptLibrariesTest, PrintWritesToTheLog) {
  CPRef<CPLuaScript> script;
  ASSERT_TRUE(Evaluate("print('hello', 1, nil)", script));
  EXPECT_TRUE(log.Contains("hello\t1\tnil"));
}

TEST_F(ScriptLibrariesTest, MathRandomUsesTheGameGenerator) {
  CPRef<CPLuaScript> script;
  ASSERT_TRUE(Evaluate("math.randomseed(5)\n"
                       "a, b, c = math.random(), math.random(10), math.random(-3, 3)\n"
                       "math.randomseed(5)\n"
                       "same = math.random() == a and math.random(10) == b and math.random(-3, 3) == c",
                       script));
  RandomSeed(5);
  const double r1 = static_cast<double>(RandomInt() % RANDOM_MAX) / RANDOM_MAX;
  const double r2 = static_cast<double>(RandomInt() % RANDOM_MAX) / RANDOM_MAX;
  const double r3 = static_cast<double>(RandomInt() % RANDOM_MAX) / RANDOM_MAX;
  EXPECT_DOUBLE_EQ(GlobalNumber(script, "a"), r1) << "math.random() is the 15-bit value over 32767";
  EXPECT_EQ(GlobalNumber(script, "b"), std::floor(r2 * 10) + 1);
  EXPECT_EQ(GlobalNumber(script, "c"), std::floor(r3 * 7) - 3);
  EXPECT_TRUE(GlobalFlag(script, "same")) << "the seed reproduces the sequence";

  CPRef<CPLuaScript> empty;
  EXPECT_FALSE(Evaluate("math.random(0)", empty)) << "an empty interval is a script error";
  EXPECT_TRUE(log.Contains("interval is empty"));
}

TEST_F(ScriptLibrariesTest, FilesAreReadAndOpenedThroughTheGamePaths) {
  ScratchFolder folder;
  folder.WriteFile("Data/Scripts/Helper.lua", "helped = (helped or 0) + 1 return 'done'");
  folder.WriteFile("secret.txt", "x");
  CPRef<CPLuaScript> script;
  ASSERT_TRUE(Evaluate("done = dofile('data\\\\scripts\\\\helper.lua')\n"
                       "loaded = loadfile('DATA/Scripts/HELPER.lua') ~= nil\n"
                       "outside, outsideMessage = loadfile('..\\\\secret.txt')\n"
                       "handle = io.open('Data\\\\Scripts\\\\HELPER.LUA', 'r')\n"
                       "opened = handle ~= nil\n"
                       "if handle then handle:close() end\n"
                       "refused = io.open('../secret.txt') == nil and io.open('/etc/passwd') == nil",
                       script));
  EXPECT_EQ(GlobalText(script, "done"), "done");
  EXPECT_EQ(GlobalNumber(script, "helped"), 1);
  EXPECT_TRUE(GlobalFlag(script, "loaded")) << "names are matched without regard to case";
  EXPECT_EQ(GlobalType(script, "outside"), LUA_TNIL);
  EXPECT_TRUE(GlobalFlag(script, "opened"));
  EXPECT_TRUE(GlobalFlag(script, "refused")) << "paths that leave the game folder are refused";
}

}  // namespace
