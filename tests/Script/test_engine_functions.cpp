// The engine table as scripts see it: registration, strict and lenient
// arguments, the command functions, object ids, references and the kernel.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Script/EngineFunctions.h"
#include "Script/GameFunctionTables.h"
#include "Script/ScriptManager.h"
#include "ScriptTestHelpers.h"
#include "TestSupport.h"

namespace {

// An engine object of another kind than a script, that scripts can see.
class Marker : public IPMMObject {
 public:
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "Marker"; }

 private:
  // Marker's only state is a CPScriptHandle made from the object itself. The tests below find a
  // Marker by its id through StringToPointer, as an engine object that is not a script.
  CPScriptHandle handle{this};
};

// What the functions do, not how long a step of them takes: the step's
// time is out of the way.
class EngineFunctionsTest : public ::testing::Test {
 protected:
  // The step time is pushed out of reach so that only errors and explicit Update calls end a step.
  // TearDown puts back STEP_SECONDS because the watch is one shared instance and later tests
  // expect its normal time.
  void SetUp() override { CPScriptWatch::GetInstance().SetStepSeconds(UNTIMED_STEP_SECONDS); }
  void TearDown() override {
    CPScriptWatch::GetInstance().SetStepSeconds(CPScriptWatch::STEP_SECONDS);
    IPMMObject::CollectGarbage();
  }

  // Runs a one-step script; true when it was not removed for an error.
  bool RunsCleanly(const std::string& body) {
    // The script is started. One Update runs its body to its end or to its first uncaught error.
    // CanKill then tells whether the host marked it for removal.
    CPRef<CPLuaScript> script = MakeScript("probe", body);
    script->Update();
    return !script->CanKill();
  }

  LogRecorder log;
  CPScriptManager manager;
};

// The order of the engine table is fixed, and the test checks it name by name.
// FindRepeatedScriptFunctionName answers with an empty string when no name appears twice across
// the three tables.
TEST_F(EngineFunctionsTest, TheEngineTableHasItsThirtyFunctionsInOrder) {
  const std::vector<std::string> expected = {
      "GetDeltaTime",     "AddRef",           "DumpObjects",       "Release",          "SendCommandByName",
      "SendCommandByObject", "SendCommandByCategory", "SetNextCommand", "GetCurrentCommand", "GetCurrentParams",
      "PointerToString",  "StringToPointer",  "SetPTransformation", "CheckString",     "GetChildObject",
      "SetVisible",       "SetCollision",     "SplitString",       "LoadRenderObject", "DrawDynamicObject",
      "SetAnimation",     "GetParentObject",  "ActivateObject",    "DeactivateObject", "SetFade",
      "LockButton",       "UnlockButton",     "KillAllTasks",      "ToInt",            "PlayMusic"};
  std::vector<std::string> names;
  // The table ends with a row whose name is null, and the walk stops there.
  for (const LuaFunctionRow* row = EngineLuaFunctions; row->name != nullptr; ++row) {
    names.push_back(row->name);
  }
  EXPECT_EQ(names, expected);
  EXPECT_EQ(FindRepeatedScriptFunctionName(), "") << "no name of the three tables may repeat";

  // The script is never started: the functions, Update among them, are globals as soon as its text
  // is loaded.
  CPRef<CPLuaScript> script = MakeScript("names", "", false);
  for (const std::string& name : expected) {
    EXPECT_EQ(GlobalType(script, name.c_str()), LUA_TFUNCTION) << name << " is a global of every script";
  }
  EXPECT_EQ(GlobalType(script, "Update"), LUA_TFUNCTION);
}

// A call to run as a whole script, and whether the script is expected to survive it.
struct ArgumentCase {
  const char* call;
  bool runs;
};

// Strict arguments raise a Lua error that ends the script. Lenient ones read a wrong type as empty
// or null, and the script goes on. SendCommandByName takes the numbers 5 and 6 as text but dies on
// a missing third argument. LoadRenderObject dies on "x" but runs on the numeric text "3". ToInt
// accepts anything.
TEST_F(EngineFunctionsTest, StrictArgumentsEndTheScriptLenientOnesReadAsEmpty) {
  const ArgumentCase cases[] = {
      {"SendCommandByName(nil, \"a\", \"\")", false},
      {"SendCommandByName(\"x\", 5, 6)", true},
      {"SendCommandByName(\"x\", \"a\")", false},
      {"SendCommandByCategory(\"c\", \"a\", {})", false},
      {"SendCommandByObject(nil, nil, nil)", true},
      {"StringToPointer(nil)", false},
      {"StringToPointer(12)", true},
      {"CheckString({})", false},
      {"CheckString()", false},
      {"GetChildObject(nil, nil)", false},
      {"SplitString(\"a\", nil)", false},
      {"LoadRenderObject(\"car.rdf\", \"x\")", false},
      {"LoadRenderObject(\"car.rdf\", \"3\")", true},
      {"ToInt(\"x\")", true},
      {"ToInt()", true},
      {"SetFade(\"dark\")", true},
      {"SetAnimation(nil, {}, \"fast\")", true},
      {"SetPTransformation(nil, \"a\")", true},
      {"PlayMusic({})", true},
      {"LockButton(nil, nil)", true},
      {"ActivateObject(nil, \"high\")", true},
      {"SetNextCommand(42)", true},
      {"AddRef(\"object\") Release(nil)", true},
  };
  for (const ArgumentCase& c : cases) {
    EXPECT_EQ(RunsCleanly(c.call), c.runs) << c.call;
  }
  // The text is the standard luaL argument-check message, logged as the library formed it.
  EXPECT_TRUE(log.Contains("bad argument #1 to 'SendCommandByName' (string expected, got nil)"))
      << "the library's own argument message is logged";
}

TEST_F(EngineFunctionsTest, ConversionsReturnWhatTheScriptExpects) {
  // Trace: ToInt truncates toward zero (7.9 to 7, -7.9 to -7), reads NaN as 0, and clamps 1e300
  // and -1e300 to INT_MAX and INT_MIN. Numeric text converts ("12.5" to 12). SplitString on " x ,
  // \"y, z\" ,, w " gives four trimmed fields: x, then y, z (quoted), then an inner empty field,
  // then w.
  CPRef<CPLuaScript> script = MakeScript("convert",
                                         "a = ToInt(7.9) b = ToInt(-7.9) c = ToInt(0/0) d = ToInt(1e300)\n"
                                         "e = ToInt(-1e300) f = ToInt(\"12.5\") g = CheckString(12)\n"
                                         "h = select('#', SplitString(\" x , \\\"y, z\\\" ,, w \", \",\"))\n"
                                         "i, j, k, l = SplitString(\" x , \\\"y, z\\\" ,, w \", \",\")");
  script->Update();
  EXPECT_EQ(GlobalNumber(script, "a"), 7);
  EXPECT_EQ(GlobalNumber(script, "b"), -7) << "integer parts are truncated toward zero";
  EXPECT_EQ(GlobalNumber(script, "c"), 0) << "NaN saturates to 0";
  EXPECT_EQ(GlobalNumber(script, "d"), INT_MAX);
  EXPECT_EQ(GlobalNumber(script, "e"), INT_MIN);
  EXPECT_EQ(GlobalNumber(script, "f"), 12) << "numeric text is a number";
  EXPECT_EQ(GlobalText(script, "g"), "12") << "CheckString hands a number back as text";
  EXPECT_EQ(GlobalNumber(script, "h"), 4);
  EXPECT_EQ(GlobalText(script, "i"), "x");
  EXPECT_EQ(GlobalText(script, "j"), "y, z") << "quotes keep their commas and are removed";
  EXPECT_EQ(GlobalText(script, "k"), "");
  EXPECT_EQ(GlobalText(script, "l"), "w");
}

TEST_F(EngineFunctionsTest, GetDeltaTimeReadsTheFrameTime) {
  // deltaTime is a global, so it is put back before any assertion can return. 0.25 is exact in
  // both float and double, so the equality check is exact.
  const float saved = deltaTime;
  deltaTime = 0.25f;
  CPRef<CPLuaScript> script = MakeScript("time", "dt = GetDeltaTime()");
  script->Update();
  deltaTime = saved;
  EXPECT_EQ(GlobalNumber(script, "dt"), 0.25);
}

TEST_F(EngineFunctionsTest, ScriptsReadTheirQueueThroughTheCommandFunctions) {
  // Update splits the body into two steps. The first step records that nothing is current and
  // yields. The second runs after the test sends a command. There SetNextCommand makes it current
  // and answers true. A second call removes it and answers false, leaving nothing current. Calls
  // on nil answer false or return nothing.
  CPRef<CPLuaScript> script = MakeScript("reader",
                                         "before = select('#', GetCurrentCommand(globalObject))\n"
                                         "Update()\n"
                                         "first = SetNextCommand(globalObject)\n"
                                         "name = GetCurrentCommand(globalObject)\n"
                                         "p1, p2, p3 = GetCurrentParams(globalObject)\n"
                                         "second = SetNextCommand(globalObject)\n"
                                         "after = select('#', GetCurrentCommand(globalObject))\n"
                                         "nullNext = SetNextCommand(nil)\n"
                                         "nullParams = select('#', GetCurrentParams(nil))");
  // Filed so that SendCommandByName can find the script by name.
  manager.FileScript("reader", script, {});
  script->Update();
  EXPECT_EQ(GlobalNumber(script, "before"), 0) << "nothing is current before the first SetNextCommand";
  // Sent between the two steps, so the second step finds it queued. The text splits into 100, an
  // empty field, and a, b.
  manager.SendCommandByName("reader", "set_money", "100,, \"a, b\"");
  script->Update();
  EXPECT_TRUE(GlobalFlag(script, "first"));
  EXPECT_EQ(GlobalText(script, "name"), "set_money");
  EXPECT_EQ(GlobalText(script, "p1"), "100");
  EXPECT_EQ(GlobalText(script, "p2"), "");
  EXPECT_EQ(GlobalText(script, "p3"), "a, b");
  EXPECT_FALSE(GlobalFlag(script, "second")) << "a queue of one: the second call removes it and answers false";
  EXPECT_EQ(GlobalNumber(script, "after"), 0);
  EXPECT_FALSE(GlobalFlag(script, "nullNext"));
  EXPECT_EQ(GlobalNumber(script, "nullParams"), 0);
}

// Fields "0,1,2,..." of a parameter text.
std::string Fields(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += std::to_string(i) + ",";
  }
  return text;
}

struct ResultsCase {
  const char* what;
  const char* body;
};

// Two functions that return one result per field. Each body yields once. The test then queues a
// command, and the next step counts the results.
const ResultsCase kManyResults[] = {
    {"GetCurrentParams", "Update() SetNextCommand(globalObject)\n"
                         "count = select('#', GetCurrentParams(globalObject))"},
    {"SplitString", "Update() SetNextCommand(globalObject)\n"
                    "count = select('#', SplitString(GetCurrentCommand(globalObject), \",\"))"},
};

TEST_F(EngineFunctionsTest, TwoHundredResultsComeBackWhole) {
  const std::string text = Fields(200);
  for (const ResultsCase& c : kManyResults) {
    CPRef<CPLuaScript> script = MakeScript("many", c.body);
    script->Update();
    // The same text serves as both the command's name and its parameters, so each case sees the
    // same number of fields.
    script->QueueCommand(MakeScriptCommand(text, text));
    script->Update();
    EXPECT_FALSE(script->CanKill()) << c.what;
    EXPECT_EQ(GlobalNumber(script, "count"), 200) << c.what;
  }
}

// Twenty thousand fields are more than the Lua stack takes. The function raises "too many results"
// as a script error, so the script is only marked for removal. Each case records its own log, so a
// message from the first case cannot pass the second.
TEST_F(EngineFunctionsTest, MoreResultsThanTheStackTakesAreAScriptErrorNotACrash) {
  const std::string text = Fields(20000);
  for (const ResultsCase& c : kManyResults) {
    LogRecorder caseLog;
    CPRef<CPLuaScript> script = MakeScript("huge", c.body);
    script->Update();
    script->QueueCommand(MakeScriptCommand(text, text));
    script->Update();
    EXPECT_TRUE(script->CanKill()) << c.what;
    EXPECT_TRUE(caseLog.Contains("too many results")) << c.what;
  }
}

// A split that runs out of the script's memory is a script error the
// script may catch, again and again, leaving nothing behind; with memory
// back it splits as before.
TEST_F(EngineFunctionsTest, ASplitPastTheMemoryCapFailsCleanlyAndWorksOnceThereIsRoom) {
  // Trace: s is 400000 x's followed by ",y". hog grows under pcall until an allocation fails at
  // the cap. With memory full, each of the 20 splits fails under pcall. Freeing hog lets the split
  // succeed with a of 400000 characters and b = "y". Two million commas then overflow the stack,
  // and that error is not caught.
  CPRef<CPLuaScript> script = MakeScript(
      "split",
      "local s = string.rep('x', 400000) .. ',y'\n"
      "local hog = {}\n"
      "pcall(function() while true do hog[#hog + 1] = string.rep('z', 10000) .. #hog end end)\n"
      "failures = 0\n"
      "for i = 1, 20 do if not pcall(SplitString, s, ',') then failures = failures + 1 end end\n"
      "hog = nil collectgarbage()\n"
      "local a, b = SplitString(s, ',') after = #a == 400000 and b == 'y'\n"
      "fields = select('#', SplitString(string.rep(',', 2000000), ','))",
      false);
  // size_t{8} << 20 is 8388608 bytes, 8 MiB. It is set before Start on a script made unstarted.
  script->SetMemoryCap(size_t{8} << 20);
  script->Start();
  script->Update();
  EXPECT_EQ(GlobalNumber(script, "failures"), 20);
  EXPECT_TRUE(GlobalFlag(script, "after"));
  EXPECT_TRUE(script->CanKill()) << "two million fields are more than the stack takes";
  EXPECT_TRUE(log.Contains("too many results"));
}

// A command's parameters are held to 64 KiB: each field is a string of its
// own in every receiving queue, outside the sender's memory cap.
// Parameters past their size, or with more fields than a receiving script's
// stack can take, fail in the script that sends them; the receiver reads the
// most a command may carry.
TEST_F(EngineFunctionsTest, CommandParametersPastTheirSizeAreAScriptError) {
  // The receiver loops for ever. Each step reads every queued command, stores its parameter count
  // under the command's name, and then yields.
  CPScriptManager manager;
  CPRef<CPLuaScript> receiver = MakeScript("receiver",
                                           "fields = {}\n"
                                           "while true do\n"
                                           "  while SetNextCommand(globalObject) do\n"
                                           "    fields[GetCurrentCommand(globalObject)] = select('#', GetCurrentParams(globalObject))\n"
                                           "  end\n"
                                           "  Update()\n"
                                           "end");
  manager.FileScript("receiver", receiver, {"listeners"});
  // Trace: most is 999 "x," and a final "x", so 1000 fields. One more field is refused by name and
  // by category alike. 9000 commas are too many fields. 65536 x's are a single field of exactly 64
  // KiB and pass, while ten million are too long. A name of 1024 characters passes, and 1025 fails
  // on either route.
  CPRef<CPLuaScript> sender = MakeScript(
      "sender",
      "local most = string.rep('x,', 999) .. 'x'\n"
      "SendCommandByName('receiver', 'most', most)\n"
      "byName = pcall(SendCommandByName, 'receiver', 'more', most .. ',x')\n"
      "byCategory = pcall(SendCommandByCategory, 'listeners', 'more', most .. ',x')\n"
      "fieldsOk, fieldsMessage = pcall(SendCommandByName, 'receiver', 'more', string.rep(',', 9000))\n"
      "long = pcall(SendCommandByName, 'receiver', 'more', string.rep('x', 65536))\n"
      "ok, message = pcall(SendCommandByName, 'receiver', 'more', string.rep('x', 10000000))\n"
      // The command's name goes into the queues too.
      "SendCommandByName('receiver', string.rep('c', 1024), 'x')\n"
      "nameOk, nameMessage = pcall(SendCommandByName, 'receiver', string.rep('c', 1025), '')\n"
      "categoryNameOk = pcall(SendCommandByCategory, 'listeners', string.rep('c', 1025), '')");
  sender->Update();
  // If the sender died, the message it caught is shown.
  ASSERT_FALSE(sender->CanKill()) << GlobalText(sender, "message");
  EXPECT_FALSE(GlobalFlag(sender, "byName"));
  EXPECT_FALSE(GlobalFlag(sender, "byCategory"));
  EXPECT_FALSE(GlobalFlag(sender, "fieldsOk"));
  EXPECT_NE(GlobalText(sender, "fieldsMessage").find("too many command parameters"), std::string::npos)
      << GlobalText(sender, "fieldsMessage");
  EXPECT_TRUE(GlobalFlag(sender, "long")) << "a long text of one field is within the size";
  EXPECT_NE(GlobalText(sender, "message").find("command parameters too long"), std::string::npos)
      << GlobalText(sender, "message");
  EXPECT_FALSE(GlobalFlag(sender, "nameOk"));
  EXPECT_NE(GlobalText(sender, "nameMessage").find("command name too long"), std::string::npos)
      << GlobalText(sender, "nameMessage");
  EXPECT_FALSE(GlobalFlag(sender, "categoryNameOk"));
  receiver->Update();
  receiver->Update();
  ASSERT_FALSE(receiver->CanKill()) << "the receiver read what it was sent";
  lua_State* state = receiver->GetLuaState();
  // The chunk runs in the receiver's own state and leaves three results. They are read at -3 to -1
  // and then popped.
  ASSERT_EQ(luaL_dostring(state, "return fields.most, fields.more, fields[string.rep('c', 1024)]"), 0);
  EXPECT_EQ(lua_tonumber(state, -3), 1000) << "the most fields a command may carry all reach the receiver";
  EXPECT_EQ(lua_tonumber(state, -2), 1) << "the long text of one field too";
  EXPECT_EQ(lua_tonumber(state, -1), 1) << "and the longest name";
  lua_pop(state, 3);
  IPMMObject::CollectGarbage();
}

// PointerToString gives an object's id as decimal text, and StringToPointer maps it back.
// Unparsable text gives a null light userdata. That, like nil, prints as "0", and SetNextCommand
// on it answers false. A full userdata such as io.stdout is refused the same way.
TEST_F(EngineFunctionsTest, ObjectIdsRoundTripThroughTextAndJunkReadsAsNull) {
  CPRef<CPLuaScript> script = MakeScript("ids",
                                         "own = PointerToString(globalObject)\n"
                                         "back = StringToPointer(own) == globalObject\n"
                                         "junk = StringToPointer(\"abc\")\n"
                                         "junkType = type(junk)\n"
                                         "junkText = PointerToString(junk)\n"
                                         "junkNext = SetNextCommand(junk)\n"
                                         "nilText = PointerToString(nil)\n"
                                         "fileNext = SetNextCommand(io.stdout)");
  script->Update();
  EXPECT_EQ(GlobalText(script, "own"), std::to_string(script->GetObjectId()));
  EXPECT_TRUE(GlobalFlag(script, "back"));
  EXPECT_EQ(GlobalText(script, "junkType"), "userdata") << "a null object is a light userdata, not nil";
  EXPECT_EQ(GlobalText(script, "junkText"), "0");
  EXPECT_FALSE(GlobalFlag(script, "junkNext"));
  EXPECT_EQ(GlobalText(script, "nilText"), "0");
  EXPECT_FALSE(GlobalFlag(script, "fileNext")) << "a full userdata is no engine object";
}

TEST_F(EngineFunctionsTest, IdsInTheUpperHalfPrintNegativeAndStillRoundTrip) {
  // 0x80000005 is 2147483653. Read as a signed 32-bit number it is 2147483653 - 4294967296 =
  // -2147483643, the text expected below, and that text still parses back to the same object.
  CPObjectRegistry::GetInstance().SetNextId(0x80000005u);
  CPRef<CPLuaScript> high = MakeScript("high", "text = PointerToString(globalObject)\n"
                                               "back = StringToPointer(text) == globalObject");
  high->Update();
  EXPECT_EQ(GlobalText(high, "text"), "-2147483643");
  EXPECT_TRUE(GlobalFlag(high, "back"));
  EXPECT_EQ(StringToPointer<CPLuaScript>("-2147483643"), high.Get());
}

TEST_F(EngineFunctionsTest, StaleAndWrongTypeIdsReadAsNull) {
  std::string staleText;
  {
    // The inner scope drops the only reference, so the collection below deletes the script and
    // leaves its id naming nothing.
    CPRef<CPLuaScript> gone = MakeScript("gone", "", false);
    staleText = PointerToString(gone.Get());
  }
  IPMMObject::CollectGarbage();
  EXPECT_EQ(StringToPointer(staleText), nullptr) << "the id of a deleted object names nothing";

  CPRef<Marker> marker(new Marker());
  const std::string markerText = PointerToString(marker.Get());
  // The lookup is typed. A Marker's id resolves as a Marker but not as a CPLuaScript, while
  // PointerToString gives the same text whatever the type.
  EXPECT_EQ(StringToPointer<Marker>(markerText), marker.Get());
  EXPECT_EQ(StringToPointer<CPLuaScript>(markerText), nullptr) << "an object of another type reads as null";

  CPRef<CPLuaScript> script = MakeScript("stale", "staleNext = SetNextCommand(StringToPointer(\"" + staleText +
                                                      "\"))\nmarkerNext = SetNextCommand(StringToPointer(\"" +
                                                      markerText + "\"))\nmarkerBack = PointerToString(StringToPointer(\"" +
                                                      markerText + "\"))");
  script->Update();
  EXPECT_FALSE(script->CanKill());
  EXPECT_FALSE(GlobalFlag(script, "staleNext"));
  EXPECT_FALSE(GlobalFlag(script, "markerNext")) << "SetNextCommand wants a script";
  EXPECT_EQ(GlobalText(script, "markerBack"), markerText) << "an object of any kind keeps its id";
}

// base is the engine's own count. The script takes two references, yields, then releases four
// times. Only the two it took are given back. The other two are logged as ignored, and the object
// stays alive.
TEST_F(EngineFunctionsTest, ReleaseBeyondTheReferencesScriptsTookIsIgnored) {
  CPRef<Marker> marker(new Marker());
  const int base = marker->GetRefCount();
  CPRef<CPLuaScript> script = MakeScript("refs", "local m = StringToPointer(\"" + PointerToString(marker.Get()) +
                                                     "\")\nAddRef(m) AddRef(m)\nUpdate()\nRelease(m) Release(m) "
                                                     "Release(m) Release(m)");
  script->Update();
  EXPECT_EQ(marker->GetRefCount(), base + 2);
  EXPECT_EQ(CPObjectRegistry::GetInstance().GetScriptReferences(marker.Get()), 2);
  script->Update();
  EXPECT_EQ(marker->GetRefCount(), base) << "only the two references the script took are given back";
  EXPECT_FALSE(marker->IsReleased()) << "the engine's own reference keeps the object alive";
  EXPECT_TRUE(log.Contains("Release of Marker ignored"));
}

// Scripts hold a bounded number of references: past it one is refused (the
// object is left as it was), and a Release makes room again.
TEST_F(EngineFunctionsTest, ReferencesPastWhatScriptsMayHoldAreRefused) {
  // The cap is on script references in all: the references other objects still hold count against
  // it. So the script's most + 5 AddRefs leave between most - 10 and most here. In the next step
  // one Release and one AddRef leave the count unchanged, and the last step gives everything back.
  constexpr int most = CPObjectRegistry::MOST_SCRIPT_REFERENCES;
  CPRef<Marker> marker(new Marker());
  const int base = marker->GetRefCount();
  CPRef<CPLuaScript> script = MakeScript(
      "hoarder", "local m = StringToPointer(\"" + PointerToString(marker.Get()) + "\")\n" +
                     "for i = 1, " + std::to_string(most + 5) + " do AddRef(m) end\nUpdate()\nRelease(m) AddRef(m)\n"
                     "Update()\nfor i = 1, " + std::to_string(most) + " do Release(m) end");
  script->Update();
  const int held = CPObjectRegistry::GetInstance().GetScriptReferences(marker.Get());
  EXPECT_LE(held, most);
  EXPECT_GE(held, most - 10) << "only the references other tests' objects hold are short of the most";
  EXPECT_EQ(marker->GetRefCount(), base + held) << "a refused reference is not taken";
  EXPECT_TRUE(log.Contains("hoarder: Marker refused: scripts hold")) << "the log names the script";
  script->Update();
  EXPECT_EQ(CPObjectRegistry::GetInstance().GetScriptReferences(marker.Get()), held) << "a Release makes room";
  script->Update();
  EXPECT_EQ(marker->GetRefCount(), base) << "all given back";
}

TEST(ScriptFlagArguments, ZeroIsTrueNilAndFalseAreFalse) {
  // ReadFlag follows Lua truth: only false, nil and a missing value are false, so 0, "" and "0"
  // are all true. lua_settop clears the previous chunk's results, so index 1 is always the new
  // one.
  lua_State* state = luaL_newstate();
  struct FlagCase {
    const char* chunk;
    bool flag;
  };
  const FlagCase cases[] = {{"return 0", true},     {"return 1", true},   {"return ''", true},
                            {"return '0'", true},   {"return {}", true},  {"return true", true},
                            {"return false", false}, {"return nil", false}, {"return", false}};
  for (const FlagCase& c : cases) {
    lua_settop(state, 0);
    ASSERT_EQ(luaL_dostring(state, c.chunk), 0);
    EXPECT_EQ(ReadFlag(state, 1), c.flag) << c.chunk << ": SetVisible and SetCollision read their flag so";
  }
  lua_close(state);
}

class KernelScriptTest : public ::testing::Test {
 protected:
  // The guard kills every task at its thousandth frame, so Execute returns even if a script never
  // ends its loop. It runs at priority 1.
  KernelScriptTest() {
    // A guard against a script that never ends the loop.
    guard = new FrameTask([](int frame) {
      if (frame >= 1000) {
        CPKernel::GetInstance()->KillAllTasks();
      }
    });
    guard->SetPriority(1);
    kernel.AddTask(guard);
  }
  void TearDown() override {
    guard = nullptr;
    IPMMObject::CollectGarbage();
  }

  LogRecorder log;
  CPKernel kernel;
  CPScriptManager manager;
  CPRef<FrameTask> guard;
};

TEST_F(KernelScriptTest, KillAllTasksEndsEveryTaskTheCallerIncluded) {
  // Trace: frames counts up to 3, then KillAllTasks. The script goes on to Update and yields. The
  // kernel removes every task at its next pass, so frames stays 3 and the script ends stopped.
  CPRef<CPLuaScript> script = MakeScript("killer", "frames = 0\nwhile true do\n frames = frames + 1\n"
                                                   " if frames == 3 then KillAllTasks() end\n Update()\nend",
                                         false);
  script->SetPriority(20);
  ASSERT_TRUE(kernel.AddTask(script));
  kernel.Execute();
  EXPECT_EQ(GlobalNumber(script, "frames"), 3) << "the script is removed at the kernel's next pass";
  EXPECT_FALSE(script->IsStarted());
  EXPECT_TRUE(kernel.GetRunningTasks().empty());
}

// Trace: the first ActivateObject adds menu at 450 and answers true. The second, at 460, cannot
// add a running script, but it resets the priority and still answers true. "missing" answers
// false. menu ticks once for each of main's three Updates, and then DeactivateObject stops it.
TEST_F(KernelScriptTest, ActivateObjectAddsAScriptAndDeactivateObjectStopsIt) {
  CPRef<CPLuaScript> menu = MakeScript("menu", "ticks = 0\nwhile true do ticks = ticks + 1 Update() end", false);
  manager.FileScript("menu", menu, {"interface"});
  CPRef<CPLuaScript> main = MakeScript("main",
                                       "found = ActivateObject(\"menu\", 450)\n"
                                       "again = ActivateObject(\"menu\", 460)\n"
                                       "missing = ActivateObject(\"missing\", 1)\n"
                                       "for i = 1, 3 do Update() end\n"
                                       "DeactivateObject(\"menu\")\n"
                                       "for i = 1, 3 do Update() end\n"
                                       "KillAllTasks()",
                                       false);
  main->SetPriority(20);
  kernel.AddTask(main);
  kernel.Execute();
  EXPECT_EQ(GlobalNumber(menu, "ticks"), 3) << "the menu runs from the frame it is added (after main) until main stops it";
  EXPECT_EQ(menu->GetPriority(), 460) << "adding a running script fails but changes its priority";
  EXPECT_FALSE(menu->IsStarted());
  EXPECT_TRUE(GlobalFlag(main, "found")) << "a name answers whether its script exists";
  EXPECT_TRUE(GlobalFlag(main, "again"));
  EXPECT_FALSE(GlobalFlag(main, "missing")) << "an unknown name is passed over, and says so";
}

TEST_F(KernelScriptTest, AFailingScriptIsRemovedAndTheOthersRunOn) {
  // failing yields once, then indexes nil in its second step. The kernel logs the error with the
  // chunk name and line, then removes it. counter runs its five frames and ends the run.
  CPRef<CPLuaScript> failing = MakeScript("failing", "Update() local t = nil t.x = 1", false);
  CPRef<CPLuaScript> counter = MakeScript("counter",
                                          "frames = 0\nwhile frames < 5 do frames = frames + 1 Update() end\n"
                                          "KillAllTasks()",
                                          false);
  kernel.AddTask(failing);
  kernel.AddTask(counter);
  kernel.Execute();
  EXPECT_EQ(GlobalNumber(counter, "frames"), 5);
  EXPECT_FALSE(failing->IsStarted()) << "the kernel stopped and removed the failing script";
  EXPECT_TRUE(log.Contains("[string \"failing\"]:1: attempt to index"));
}

TEST_F(KernelScriptTest, PrioritiesFromScriptsSaturate) {
  CPRef<CPLuaScript> menu = MakeScript("menu", "", false);
  manager.FileScript("menu", menu, {});
  // A priority from a script is clamped to the int range: 1e300 becomes INT_MAX. This script adds
  // menu and removes it again in the same step.
  CPRef<CPLuaScript> script = MakeScript("main", "ActivateObject(\"menu\", 1e300) DeactivateObject(\"menu\")");
  script->Update();
  EXPECT_EQ(menu->GetPriority(), INT_MAX);
  // NaN reads as 0. This script leaves menu added, so the kill and Execute below let the kernel
  // remove it before the fixture ends.
  CPRef<CPLuaScript> nan = MakeScript("main", "ActivateObject(\"menu\", 0/0)");
  nan->Update();
  EXPECT_EQ(menu->GetPriority(), 0) << "NaN reads as 0";
  kernel.KillAllTasks();
  kernel.Execute();
}

// A script cannot end the process past the shut-down: it has no os.exit,
// and ends the program in order through the kernel.
TEST_F(KernelScriptTest, AScriptEndsTheProgramInOrderOnly) {
  CPRef<CPLuaScript> script =
      MakeScript("exit", "hasExit = os.exit ~= nil KillAllTasks() after = true Update()", false);
  kernel.AddTask(script);
  kernel.Execute();
  EXPECT_FALSE(GlobalFlag(script, "hasExit")) << "os.exit is not there to end the process";
  EXPECT_TRUE(GlobalFlag(script, "after")) << "KillAllTasks marks every task for removal and the script runs on";
}

}  // namespace
