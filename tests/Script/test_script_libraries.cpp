// The libraries a script state opens, what is taken away, and the older
// language features that scripts may still use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "Platform/Random.h"
#include "Script/EngineFunctions.h"
#include "Script/GameFunctionTables.h"
#include "ScriptTestHelpers.h"
#include "TestSupport.h"

namespace {

// One Lua expression and the truth its value must have.
struct ExpressionCase {
  const char* expression;
  bool expected;
};

class ScriptLibrariesTest : public ::testing::Test {
 protected:
  void TearDown() override { IPMMObject::CollectGarbage(); }

  // Runs a chunk that sets the global "result"; false when the script failed.
  bool Evaluate(const std::string& body, CPRef<CPLuaScript>& script) {
    // MakeScript gives a started script, and one Update runs the chunk to its end or first yield.
    // The script is handed back through the reference so callers can read its globals. Only an
    // error that marks the script for removal counts as failure, so a chunk ended by error({})
    // would still report success.
    script = MakeScript("lib", body);
    script->Update();
    return !script->CanKill();
  }

  // Evaluates each expression as "result = ..." in a script of its own.
  void ExpectResults(const std::vector<ExpressionCase>& cases) {
    for (const ExpressionCase& c : cases) {
      CPRef<CPLuaScript> script;
      // Each case gets a fresh script, so globals from one expression never reach the next, and
      // ASSERT stops the whole list at the first chunk that errors.
      ASSERT_TRUE(Evaluate(std::string("result = ") + c.expression, script)) << c.expression;
      EXPECT_EQ(GlobalFlag(script, "result"), c.expected) << c.expression;
    }
  }

  LogRecorder log;
};

TEST_F(ScriptLibrariesTest, OpensTheGameLibrariesAndNothingThatReachesTheSystemFreely) {
  // The first six check that the game's libraries are open. The rest check that the names reaching
  // programs, temporary files, module loading and the debug library are absent.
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
  // Each attempt runs in a fresh kernel next to a frame task, and the log is cleared so the error
  // checked belongs to this attempt. The removed functions are nil, so every attempt ends in an
  // attempt to call nil, including the one that assembles the name from two strings at run time.
  for (const char* attempt : attempts) {
    SCOPED_TRACE(attempt);
    log.Clear();
    CPKernel kernel;
    CPRef<CPLuaScript> hostile = MakeScript("hostile", attempt, false);
    int frames = 0;
    // The frame task records its frame number and kills every task at frame 3, which ends Execute.
    // Frames reaching 3 shows that the hostile script's failure in the first frame did not stop
    // the loop.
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

// Covers the older names table.getn, math.mod and string.gfind, the implicit arg table with its n
// field, gcinfo, and collectgarbage taking a number. table.setn is present but raises an error,
// and a long string holding a nested [[ does not compile.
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
  // string.dump gives a compiled form of a function, and loadstring must return nil and a message
  // for it. load, fed the same code through a reader that returns it once and then nil, must
  // return nil too.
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
  // print separates its arguments with tabs and writes nil as the word nil.
  EXPECT_TRUE(log.Contains("hello\t1\tnil"));
}

TEST_F(ScriptLibrariesTest, MathRandomUsesTheGameGenerator) {
  CPRef<CPLuaScript> script;
  // The first draws set a, b and c in that order, and reseeding with 5 must then give the same
  // three values again.
  ASSERT_TRUE(Evaluate("math.randomseed(5)\n"
                       "a, b, c = math.random(), math.random(10), math.random(-3, 3)\n"
                       "math.randomseed(5)\n"
                       "same = math.random() == a and math.random(10) == b and math.random(-3, 3) == c",
                       script));
  // Replays the generator in C++: each script draw consumes one RandomInt, so r1, r2 and r3 are
  // the values behind a, b and c.
  RandomSeed(5);
  const double r1 = static_cast<double>(RandomInt() % RANDOM_MAX) / RANDOM_MAX;
  const double r2 = static_cast<double>(RandomInt() % RANDOM_MAX) / RANDOM_MAX;
  const double r3 = static_cast<double>(RandomInt() % RANDOM_MAX) / RANDOM_MAX;
  EXPECT_DOUBLE_EQ(GlobalNumber(script, "a"), r1) << "math.random() is the 15-bit value over 32767";
  // random(n) is floor(r*n)+1 and random(m, n) is floor(r*(n-m+1))+m. For -3..3 that is
  // floor(r*7)-3, which runs from -3 to 3 because r stays below 1.
  EXPECT_EQ(GlobalNumber(script, "b"), std::floor(r2 * 10) + 1);
  EXPECT_EQ(GlobalNumber(script, "c"), std::floor(r3 * 7) - 3);
  EXPECT_TRUE(GlobalFlag(script, "same")) << "the seed reproduces the sequence";

  CPRef<CPLuaScript> empty;
  // math.random(0) has no integer in 1..0, so the script errors and is marked for removal.
  EXPECT_FALSE(Evaluate("math.random(0)", empty)) << "an empty interval is a script error";
  EXPECT_TRUE(log.Contains("interval is empty"));
}

TEST_F(ScriptLibrariesTest, FilesAreReadAndOpenedThroughTheGamePaths) {
  ScratchFolder folder;
  // The file is written with one casing and reached below with other casings and with backslash
  // separators.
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
  // A path climbing out of the folder gives nil from loadfile, with the reason left in
  // outsideMessage.
  EXPECT_EQ(GlobalType(script, "outside"), LUA_TNIL);
  EXPECT_TRUE(GlobalFlag(script, "opened"));
  EXPECT_TRUE(GlobalFlag(script, "refused")) << "paths that leave the game folder are refused";
}

// Scripts are content: what their standard libraries hold, name by name.
// Anything added here reaches scripts that levels and mods bring.
TEST_F(ScriptLibrariesTest, TheStandardLibrariesHoldExactlyWhatContentMayUse) {
  CPRef<CPLuaScript> script;
  // keys lists a table's names sorted and joined by spaces. globals records every name in _G at
  // that point, including the results set on the line before.
  ASSERT_TRUE(Evaluate("local function keys(t)\n"
                       "  local names = {}\n"
                       "  for name in pairs(t) do table.insert(names, name) end\n"
                       "  table.sort(names)\n"
                       "  return table.concat(names, ' ')\n"
                       "end\n"
                       "io_ = keys(io) os_ = keys(os) string_ = keys(string) math_ = keys(math)\n"
                       "table_ = keys(table) coroutine_ = keys(coroutine)\n"
                       "globals = {} for name in pairs(_G) do globals[name] = true end",
                       script));
  EXPECT_EQ(GlobalText(script, "io_"), "close lines open type");
  EXPECT_EQ(GlobalText(script, "os_"), "clock date difftime getenv time");
  EXPECT_EQ(GlobalText(script, "string_"),
            "byte char dump find format gfind gmatch gsub len lower match rep reverse sub upper");
  EXPECT_EQ(GlobalText(script, "math_"),
            "abs acos asin atan atan2 ceil cos cosh deg exp floor fmod frexp huge ldexp log log10 max min mod "
            "modf pi pow rad random randomseed sin sinh sqrt tan tanh");
  EXPECT_EQ(GlobalText(script, "table_"), "concat foreach foreachi getn insert maxn remove setn sort");
  EXPECT_EQ(GlobalText(script, "coroutine_"), "create resume running status wrap yield");

  // The globals that are not the game's own functions.
  std::set<std::string> gameNames = {"Update", "globalObject", "globals", "io_", "os_", "string_",
                                     "math_", "table_", "coroutine_"};
  // Every name registered from the four function tables counts as the game's own, along with the
  // chunk's own globals and Update and globalObject.
  for (const LuaFunctionRow* rows : {EngineLuaFunctions, GameLuaFunctions, PlayLuaFunctions, SceneLuaFunctions}) {
    for (const LuaFunctionRow* row = rows; row->name != nullptr; ++row) {
      gameNames.insert(row->name);
    }
  }
  std::string standard;
  lua_State* state = script->GetLuaState();
  lua_getglobal(state, "globals");
  std::set<std::string> names;
  // lua_next walks the globals table, and popping the value on each pass leaves the key for the
  // next call. Every key here is a global name, so lua_tostring reads it as it is.
  for (lua_pushnil(state); lua_next(state, -2) != 0; lua_pop(state, 1)) {
    names.insert(lua_tostring(state, -2));
  }
  lua_pop(state, 1);
  // std::set iterates in byte order, so _G and _VERSION sort before the lowercase names in the
  // expected text.
  for (const std::string& name : names) {
    if (gameNames.count(name) == 0) {
      standard += (standard.empty() ? "" : " ") + name;
    }
  }
  EXPECT_EQ(standard,
            "_G _VERSION assert collectgarbage coroutine dofile error gcinfo getfenv getmetatable io ipairs load "
            "loadfile loadstring math next os pairs pcall print rawequal rawget rawset select setfenv setmetatable "
            "string table tonumber tostring type unpack xpcall");
}

// A game folder with a text, the clip module, the link file, and links that
// lead out of it to a secret beside it.
class ScriptFileAccessTest : public ScriptLibrariesTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    outside = folder.Path().string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "secret = true";
    folder.WriteFile("Data/Text.txt", "one\ntwo\n");
    folder.WriteFile("kordavan_video.so", "module");
    folder.WriteFile("play.url", "[InternetShortcut]\r\n");
    fs::create_directory_symlink(outside, folder.Path() / "Data" / "Away");
    fs::create_symlink(outside / "secret.txt", folder.Path() / "Data" / "Secret.txt");
    fs::create_symlink(folder.Path() / "Data" / "Text.txt", folder.Path() / "Alias.txt");
  }
  void TearDown() override {
    // outside is not under the scratch folder, so it is removed here before the base TearDown
    // collects.
    std::filesystem::remove_all(outside);
    ScriptLibrariesTest::TearDown();
  }

  ScratchFolder folder;
  std::filesystem::path outside;
};

// Every name and call here would reach the process, the system, or files a
// script must not touch. Each is true when refused.
TEST_F(ScriptFileAccessTest, NamesAndCallsThatReachPastTheGameAreRefused) {
  // The variable is really set for this test, so os.getenv must hide variables that are present,
  // not only unset ones.
  setenv("SANDBOX_SECRET", "hunter2", 1);
  // The descriptor case opens 16 handles and finds the 17th refused by both io.open and io.lines.
  // It then closes one: io.lines takes the freed slot, so io.open is refused again.
  const std::vector<ExpressionCase> cases = {
      // Programs, the process and native code.
      {"os.execute == nil and io.popen == nil", true},
      {"os.exit == nil", true},
      {"package == nil and require == nil and module == nil and loadlib == nil", true},
      {"debug == nil", true},
      // The environment beyond the game's own switches, and the locale.
      {"os.getenv('SANDBOX_SECRET') == nil and os.getenv('HOME') == nil and os.getenv('PATH') == nil", true},
      {"os.setlocale == nil", true},
      // The program's standard streams.
      {"io.stdin == nil and io.stdout == nil and io.stderr == nil", true},
      {"io.input == nil and io.output == nil and io.read == nil and io.write == nil", true},
      {"not pcall(io.lines)", true},
      {"not pcall(io.close)", true},
      // Writing anywhere: the game folder's own files, new files, elsewhere.
      {"os.remove == nil and os.rename == nil and os.tmpname == nil and io.tmpfile == nil", true},
      {"io.open('Data/Text.txt', 'w') == nil", true},
      {"io.open('Data/Text.txt', 'a') == nil", true},
      {"io.open('Data/Text.txt', 'r+') == nil", true},
      {"io.open('kordavan_video.so', 'wb') == nil", true},
      {"io.open('play.url', 'w') == nil", true},
      {"io.open('Created.txt', 'w') == nil", true},
      // Reading outside the game folder, by spelling or through a link.
      {"io.open('../secret.txt') == nil and io.open('/etc/passwd') == nil", true},
      {"io.open('Data/Away/secret.txt') == nil", true},
      {"io.open('data/secret.txt') == nil", true},
      {"not pcall(io.lines, 'Data/Secret.txt')", true},
      {"loadfile('Data/Secret.txt') == nil", true},
      {"not pcall(dofile, 'Data/Away/secret.txt') and secret == nil", true},
      // Values with finalizers, which run out of reach of the instruction budget.
      {"newproxy == nil", true},
      {"getmetatable(io.open('Data/Text.txt')) == false", true},
      // Each handle is one of the process's file descriptors: 16 at most are
      // held open at once, by io.open and io.lines alike.
      {"(function() local kept = {} for i = 1, 16 do kept[i] = io.open('Data/Text.txt') end "
       "local refused = io.open('Data/Text.txt') == nil and not pcall(io.lines, 'Data/Text.txt') "
       "kept[1]:close() kept[1] = io.lines('Data/Text.txt') "
       "return refused and kept[1] ~= nil and io.open('Data/Text.txt') == nil end)()",
       true},
      {"io.open('Data/Text.txt').__index == nil and io.open('Data/Text.txt').__gc == nil", true},
      {"not pcall(function() io.open('Data/Text.txt').__index.__gc = function() end end)", true},
  };
  ExpectResults(cases);
  // Opening in a write mode must not have truncated or changed the game folder's files, and no new
  // file may have appeared.
  EXPECT_EQ(folder.ReadFile("Data/Text.txt"), "one\ntwo\n");
  EXPECT_EQ(folder.ReadFile("kordavan_video.so"), "module");
  EXPECT_EQ(folder.ReadFile("play.url"), "[InternetShortcut]\r\n");
  EXPECT_FALSE(folder.Exists("Created.txt"));
  unsetenv("SANDBOX_SECRET");
}

// What the game's own scripts use of io and os goes on working.
TEST_F(ScriptFileAccessTest, TheGamesOwnCallsStillWork) {
  // A variable named like the game's switches must pass through getenv, while an unset one named
  // the same way gives nil.
  setenv("KORDAVAN_SANDBOX_SWITCH", "30", 1);
  // The hundred opens and hundred io.lines calls go well past the 16-handle limit, so handles
  // dropped without a close must be reclaimed before more can open. io.close returns true, io.type
  // names an open handle file, and os.date in UTC at time 0 gives the epoch date.
  const std::vector<ExpressionCase> cases = {
      {"(function() local f = io.open('DATA/text.txt', 'rb') local all = f:read('*a') f:close() "
       "return all end)() == 'one\\ntwo\\n'",
       true},
      {"(function() local n = 0 for line in io.lines('Alias.txt') do n = n + 1 end return n end)() == 2", true},
      {"io.close(io.open('Data/Text.txt')) == true", true},
      {"io.type(io.open('Data/Text.txt')) == 'file'", true},
      {"os.getenv('KORDAVAN_SANDBOX_SWITCH') == '30' and os.getenv('KORDAVAN_SANDBOX_UNSET') == nil", true},
      {"type(os.clock()) == 'number' and os.difftime(5, 2) == 3", true},
      {"os.date('!%Y-%m-%d', 0) == '1970-01-01' and type(os.time()) == 'number'", true},
      // Handles dropped without a close are closed when more are wanted.
      {"(function() for i = 1, 100 do if io.open('Data/Text.txt') == nil then return false end end "
       "for i = 1, 100 do io.lines('Data/Text.txt') end return true end)()",
       true},
      {"tostring(0.5) == '0.5'", true},
  };
  ExpectResults(cases);
  unsetenv("KORDAVAN_SANDBOX_SWITCH");
}

}  // namespace
