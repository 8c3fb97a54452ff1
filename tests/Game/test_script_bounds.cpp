// What the scripts may take of the machine all together. A mod's scripts
// that amplify what they ask for (models and screens kept in a loop, texts
// joined in C, a collector tuned to work without end, an engine function
// called without end, many scripts holding much each) each end with a
// script error or see the call that would cross the bound refused, while the
// game runs on and what the scripts hold stays inside their one bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../Interface/InterfaceTestSupport.h"
#include "Game/Data/PGameData.h"
#include "Platform/MemoryUsage.h"
#include "Render/PMeshBuffer.h"
#include "Render/PRenderObject.h"
#include "Script/ScriptDraws.h"
#include "Script/LuaScriptLimits.h"
#include "Script/ObjectRegistry.h"
#include "Script/ScriptMemory.h"
#include "Script/ScriptWatch.h"

namespace {

// Bounds a test meets in a moment: 48 MB for all the scripts, a fifth of a
// second for a step.
constexpr size_t BOUND = size_t{48} << 20;
constexpr double STEP_SECONDS = 0.2;
// A step's time no case about memory meets, however busy the machine.
constexpr double UNTIMED_STEP_SECONDS = 3600.0;
// Frames enough for the loops that yield now and then to meet the bound.
constexpr int FRAMES = 80;

class ScriptBoundsTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    CPScriptMemory::GetInstance().SetBound(BOUND);
    CPScriptWatch::GetInstance().SetStepSeconds(STEP_SECONDS);
    WriteLargeModel("large.rdf");
    WriteScreen("panel", {WindowBlock(WindowLine("w", 10, 20, 30, 40)), TextBlock("t", "test", 5, 5, "A")});
  }

  void TearDown() override {
    IPMMObject::CollectGarbage();
    CPScriptMemory::GetInstance().SetBound(CPScriptMemory::DEFAULT_BOUND);
    CPScriptWatch::GetInstance().SetStepSeconds(CPScriptWatch::STEP_SECONDS);
    InterfaceFixture::TearDown();
    ClearMeshBufferCache();
  }

  // A model of 20,000 vertices: about 2 MB for every copy a script keeps.
  void WriteLargeModel(const std::string& name) {
    MeshNode node;
    node.name = "hull";
    for (int i = 0; i < 20000; ++i) {
      Vertex48 v;
      v.position = {static_cast<float>(i % 200), static_cast<float>(i / 200), 0.0f};
      node.vertices.push_back(v);
    }
    for (uint16_t i = 0; i + 2 < 20000; i += 3) {
      node.indices.insert(node.indices.end(), {i, static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2)});
    }
    MeshFile mesh;
    mesh.meshNodes.push_back(node);
    folder->WriteBytes("Data/Meshes/large.msh", WriteMeshFile(mesh));
    folder->WriteFile("Data/Meshes/" + name, "mesh = large.msh\n[hull]\neffectfile = interface.fx\n");
  }

  CPGameData data;
  LogRecorder log;
};

struct AmplifyingCase {
  const char* what;
  // The scripts of the case, all run at once.
  std::vector<std::string> scripts;
  // A line the log must hold: the script error, or the refusal, naming the script.
  std::string expected;
  // Another that may take its place (the instruction budget or the time,
  // whichever the machine meets first).
  std::string alternative;
  // A case about time meets a step's time of a fifth of a second; the others
  // are about memory, and the watch keeps out of their way on a busy machine.
  bool timed = false;
};

TEST_F(ScriptBoundsTest, AmplifyingScriptsEndOrAreRefusedAndTheGameRunsOn) {
  const std::string joined = "local a = string.rep('x', 4000000) local b = a .. a\n";
  const std::string time = std::string(LuaScriptLimits::TIME_MESSAGE);
  const std::string budget = std::string(LuaScriptLimits::BUDGET_MESSAGE);
  std::vector<std::string> holders;
  for (int i = 1; i <= 8; ++i) {
    holders.push_back("local t = {} for i = 1, 10 do t[i] = string.rep('" + std::to_string(i) +
                      "', 1000000) .. i end while true do Update() end");
  }
  const AmplifyingCase cases[] = {
      {"models kept in a loop",
       {"kept = {} for i = 1, 400 do kept[#kept + 1] = LoadRenderObject('large.rdf', 20)\n"
        "  if i % 2 == 0 then Update() end end count = #kept while true do Update() end"},
       "s1: no object made: all scripts hold",
       "refused: it takes"},
      {"screens kept in a loop",
       {"kept = {} for i = 1, 20000 do kept[#kept + 1] = CreateInterface('panel', 0)\n"
        "  if i % 250 == 0 then Update() end end count = #kept while true do Update() end"},
       "s1: no object made: all scripts hold",
       "refused: it takes"},
      {"long texts set on kept screens",
       {"local long = string.rep('A', 100000) kept = {}\n"
        "for i = 1, 60 do local s = CreateInterface('panel', 0) kept[#kept + 1] = s SetText(s, 't', long) Update() end\n"
        "while true do Update() end"},
       "s1: the text t is not shown",
       "s1: no object made"},
      {"eight scripts holding ten megabytes each", holders, "not enough memory", "not enough memory"},
      {"long texts joined", {joined + "while true do local c = a .. a end"}, "s1: " + time, "s1: " + time, true},
      {"long texts joined by table.concat",
       {joined + "local t = {a, a} while true do local c = table.concat(t) end"},
       "s1: " + budget,
       "s1: " + time,
       true},
      {"the collector tuned to collect at every allocation",
       {"collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e9)\n"
        "local keep = {} for i = 1, 200000 do keep[i] = {i} end while true do local t = {} end"},
       "s1: " + time,
       "s1: " + budget,
       true},
      {"an engine function called without end", {"while true do GetSaves() end"}, "s1: " + time, "s1: " + time, true},
  };
  for (const AmplifyingCase& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    CPScriptWatch::GetInstance().SetStepSeconds(c.timed ? STEP_SECONDS : UNTIMED_STEP_SECONDS);
    std::vector<CPRef<CPLuaScript>> scripts;
    for (size_t i = 0; i < c.scripts.size(); ++i) {
      scripts.push_back(MakeScript("s" + std::to_string(i + 1), c.scripts[i], false));
    }
    const size_t heapBefore = HeapBytesInUse();
    size_t mostHeld = 0;
    size_t mostHeap = 0;
    const GameFrames frames = RunBesideTheGame(scripts, FRAMES, [&](int) {
      mostHeld = std::max(mostHeld, CPScriptMemory::GetInstance().GetUsed());
      mostHeap = std::max(mostHeap, HeapBytesInUse());
    });
    EXPECT_EQ(frames.game, FRAMES) << "the game ran on";
    EXPECT_EQ(frames.neighbour, FRAMES) << "the other scripts ran on";
    std::string said;
    for (const std::string& line : log.Lines()) {
      said += line.size() < 200 ? line : line.substr(0, 200) + "...\n";
    }
    EXPECT_TRUE(log.Contains(c.expected) || log.Contains(c.alternative)) << "the log names the script:\n" << said;
    EXPECT_LE(mostHeld, BOUND) << "what the scripts hold stays inside the bound";
    // What else the game keeps (the log lines recorded here, say) is small.
    EXPECT_LT(mostHeap, heapBefore + BOUND + (size_t{16} << 20)) << "and so does the process";
    scripts.clear();
    IPMMObject::CollectGarbage();
    EXPECT_LT(CPScriptMemory::GetInstance().GetUsed(), size_t{4} << 20)
        << "what the scripts held is given back as they end or go";
  }
}

// A model a script keeps counts what loading it took, until the model is
// gone: a model released within the step still takes its memory until the
// frame's collection deletes it. A script that fails gives back what it
// still held: nothing could release it any more.
TEST_F(ScriptBoundsTest, AKeptModelCountsUntilItsLastReferenceGoes) {
  CPScriptMemory& memory = CPScriptMemory::GetInstance();
  const size_t before = memory.GetObjectBytes();
  CPRef<CPLuaScript> script = MakeScript("keeper", "m = LoadRenderObject('large.rdf', 20) AddRef(m)");
  script->Update();
  CPGameObject* model = ReadGlobal(script, "m", [](lua_State* state) { return ToObject<CPGameObject>(state, -1); });
  ASSERT_NE(model, nullptr);
  const size_t held = memory.GetObjectBytes() - before;
  EXPECT_GT(held, size_t{1} << 20) << "the vertices it copied count";
  CPObjectRegistry::GetInstance().ReturnScriptReference(model);
  EXPECT_EQ(memory.GetObjectBytes() - before, held) << "one reference still holds it";
  CPObjectRegistry::GetInstance().ReturnScriptReference(model);
  EXPECT_EQ(memory.GetObjectBytes() - before, held) << "released, but not yet deleted";
  script = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_EQ(memory.GetObjectBytes(), before) << "deleted";

  CPRef<CPLuaScript> failing =
      MakeScript("failing", "m = LoadRenderObject('large.rdf', 20) AddRef(m) Update() error('gone wrong')");
  failing->Update();
  EXPECT_GT(memory.GetObjectBytes() - before, size_t{1} << 20);
  failing->Update();
  EXPECT_TRUE(failing->CanKill());
  EXPECT_EQ(CPObjectRegistry::GetInstance().GetScriptReferences(
                ReadGlobal(failing, "m", [](lua_State* state) { return ToObject(state, -1); })),
            0);
  IPMMObject::CollectGarbage();
  EXPECT_EQ(memory.GetObjectBytes(), before) << "the failed script's model is deleted while the script is still there";
}

// What scripts hand the renderer is drawn after their steps, out of the
// steps' time: a frame of the renderer takes only so many of their draws, and the layers they
// make models and screens at stay in a range. A screen name longer than any
// path names no screen.
TEST_F(ScriptBoundsTest, ScriptsDrawTheirShareOfAFrameAtLayersInTheirRange) {
  CPRef<CPLuaScript> script = MakeScript("drawer",
                                         "m = LoadRenderObject('large.rdf', 2^31)\n"
                                         "while true do for i = 1, 100 do DrawDynamicObject(m) end Update() end");
  Frame();
  script->Update();
  CPGameObject* model = ReadGlobal(script, "m", [](lua_State* state) { return ToObject<CPGameObject>(state, -1); });
  ASSERT_NE(model, nullptr);
  auto* mesh = dynamic_cast<CPRenderObject*>(model->renderObject.Get());
  ASSERT_NE(mesh, nullptr);
  ASSERT_TRUE(mesh->GetMaterial());
  EXPECT_EQ(mesh->GetMaterial()->GetLayer(), MOST_SCRIPT_LAYER) << "the layer is held to the scripts' range";
  EXPECT_TRUE(log.Contains("drawer: no more objects drawn this frame"));
  EXPECT_EQ(log.WithPrefix("drawer: no more objects drawn").size(), 1u) << "said once a frame";
  // The frame's draws, as the functions take them.
  Frame();
  int taken = 0;
  for (int i = 0; i < 2 * MOST_SCRIPT_DRAWS_PER_FRAME; ++i) {
    taken += TakeScriptDraw() ? 1 : 0;
  }
  EXPECT_EQ(taken, MOST_SCRIPT_DRAWS_PER_FRAME);
  Frame();
  EXPECT_TRUE(TakeScriptDraw()) << "the next frame takes as many again";
  // Paused, the game's timer stands still while the pause screen is drawn
  // frame after frame: each frame of the renderer takes its draws.
  for (int paused = 0; paused < 3; ++paused) {
    render->Update();
    taken = 0;
    for (int i = 0; i < 2 * MOST_SCRIPT_DRAWS_PER_FRAME; ++i) {
      taken += TakeScriptDraw() ? 1 : 0;
    }
    EXPECT_EQ(taken, MOST_SCRIPT_DRAWS_PER_FRAME) << "paused frame " << paused;
  }

  CPRef<CPLuaScript> screens =
      MakeScript("screens", "long = CreateInterface(string.rep('p', 256), 0) deep = CreateInterface('panel', -2^31)");
  screens->Update();
  EXPECT_EQ(GlobalType(screens, "long"), LUA_TLIGHTUSERDATA);
  EXPECT_EQ(ReadGlobal(screens, "long", [](lua_State* state) { return ToObject(state, -1); }), nullptr);
  EXPECT_TRUE(log.Contains("screens: no screen made: its name is 256 bytes long"));
  CPInterface* deep = ReadGlobal(screens, "deep", [](lua_State* state) { return ToObject<CPInterface>(state, -1); });
  ASSERT_NE(deep, nullptr);
  ASSERT_TRUE(deep->quadObject && deep->quadObject->GetMaterial());
  EXPECT_EQ(deep->quadObject->GetMaterial()->GetLayer(), -MOST_SCRIPT_LAYER + CPInterface::WINDOW_LAYER);
  for (CPLuaScript* holder : {script.Get(), screens.Get()}) {
    for (const char* name : {"m", "deep"}) {
      CPObjectRegistry::GetInstance().ReturnScriptReference(
          ReadGlobal(CPRef<CPLuaScript>(holder), name, [](lua_State* state) { return ToObject(state, -1); }));
    }
  }
}

}  // namespace
