// Speed of input and the interface: the input task's frame, building a
// screen's quads, drawing a text, loading the fonts and a screen, and the
// draw calls of a menu and of a display-sized screen on the recording device.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Game/Data/PGameData.h"
#include "Game/Script/DisplayFunctions.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Game/World/PGameObject.h"
#include "Input/NInput.h"
#include "Interface/FontFiles.h"
#include "Interface/InterfaceFile.h"
#include "Interface/PFontManager.h"
#include "Interface/PInterface.h"
#include "Platform/Image.h"
#include "Platform/RecordingDevice.h"
#include "Platform/Services.h"
#include "Render/MeshGeometry.h"
#include "Render/PMaterialManager.h"
#include "Render/PMeshFileWriter.h"
#include "Render/PModelLoader.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderObject.h"
#include "Script/LuaScript.h"
#include "Script/ScriptValues.h"
#include "TestSupport.h"

namespace {

// Minimal effect text, one texture and an empty pass, written for every effect name the benches
// use.
const char* const kEffect = "texture tex0\ntechnique { pass { } }\n";

// A game folder with three fonts (the menu's), a cursor model and a render
// task on the recording device.
class InterfaceBench {
 public:
  // Setup order matters: every effect, font, texture and cursor model file is written to the
  // scratch folder first. The device factory is replaced, then the managers are created and the
  // render task started. The fonts are loaded last, from the files written here.
  InterfaceBench() {
    for (const char* name : {"_default.fx", "shad.fx", "error.fx", "interface.fx"}) {
      folder.WriteFile(std::string("Data/Effects/") + name, kEffect);
    }
    // 256 × 256 pixels of four bytes, every byte 255, used as the texture of each font and of the
    // interface.
    std::vector<uint8_t> pixels(256 * 256 * 4, 255);
    std::vector<FontListEntry> list;
    for (const char* font : {"body", "title", "display"}) {
      folder.WriteFile(std::string("Data/Textures/") + font + ".tga", EncodeTga(256, 256, pixels.data()));
      FontMetrics metrics;
      metrics.textureWidth = 256;
      metrics.textureHeight = 160;
      metrics.cellWidth = 16;
      metrics.cellHeight = 16;
      // One glyph per cell, character codes from 32 up to 32 + FONT_CELLS − 1, each 9 wide.
      for (int c = 32; c < 32 + FONT_CELLS; ++c) {
        metrics.glyphs.push_back({static_cast<uint8_t>(c), 9.0f});
      }
      folder.WriteFile(std::string("Data/Fonts/") + font + ".fnt", WriteFontMetrics(metrics));
      // Each font is listed under the name its texture and metrics files use.
      list.push_back({font, 2.0f, 0, 0});
    }
    folder.WriteFile("Data/Fonts/fonts.dat", WriteFontList(list));
    folder.WriteFile("Data/Textures/ui.tga", EncodeTga(256, 256, pixels.data()));
    MeshGeometry g;
    // The cursor model is a single 32 by 32 screen rectangle in a mesh node named arrow. The .rdf
    // beside it binds that node to interface.fx and ui.tga.
    AddScreenRect(g, 0.0f, 0.0f, 32.0f, 32.0f, 1.0f, 1.0f);
    MeshFile mesh;
    mesh.meshNodes.push_back(MeshNode{"arrow", g.vertices, g.indices, {}, {}});
    const std::vector<uint8_t> bytes = WriteMeshFile(mesh);
    folder.WriteFile("Data/Meshes/arrow.msh", std::string(bytes.begin(), bytes.end()));
    folder.WriteFile("Data/Meshes/arrow.rdf", "mesh = arrow.msh\n[arrow]\neffectfile = interface.fx\ntexturefile1 = ui.tga\n");

    // The factory keeps a raw pointer to the device it makes in device, while the returned
    // unique_ptr hands ownership to the caller.
    GetPlatformServices().createGfxDevice = [this](NativeWindow*, const GfxDeviceDesc& desc) {
      auto made = std::make_unique<CPRecordingDevice>(desc.width, desc.height);
      device = made.get();
      return std::unique_ptr<IGfxDevice>(std::move(made));
    };
    materials = new CPMaterialManager();
    loader = new CPModelLoader();
    render = new CPRender();
    render->Start();
    fonts = new CPFontManager();
    fonts->LoadFonts();
  }
  // Fonts and the model loader are deleted first. The render task is then released and collected,
  // the material manager is deleted and collected again, and the platform factory is reset.
  ~InterfaceBench() {
    delete fonts;
    delete loader;
    render = nullptr;
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    ResetPlatformServices();
  }

  // A screen of windows (every third a button), texts in turn in the three
  // fonts, and a cursor.
  void WriteScreen(const std::string& name, int windows, int texts) {
    // Window i sits at column i % 10 × 60 and row i / 10 × 40, 50 by 30. Every third (i % 3 == 0)
    // is a button with three lines whose source y is 0, 30 and 60. For example, i = 12 is a button
    // at (120, 40) and i = 13 a window at (180, 40). Texts go down the left edge 20 apart, cycling
    // the three fonts.
    InterfaceFileDesc desc;
    desc.texture = "ui.tga";
    desc.textureWidth = 256.0f;
    desc.textureHeight = 256.0f;
    for (int i = 0; i < windows; ++i) {
      InterfaceBlock block;
      block.kind = i % 3 == 0 ? InterfaceBlock::Kind::Button : InterfaceBlock::Kind::Window;
      for (int line = 0; line < (i % 3 == 0 ? 3 : 1); ++line) {
        block.lines.push_back(InterfaceWindowLine{"w" + std::to_string(i), static_cast<float>(i % 10) * 60.0f,
                                                  static_cast<float>(i / 10) * 40.0f, 50.0f, 30.0f, 0.0f,
                                                  static_cast<float>(line) * 30.0f, 50.0f, 30.0f});
      }
      desc.blocks.push_back(block);
    }
    const char* const fontNames[] = {"body", "title", "display"};
    for (int i = 0; i < texts; ++i) {
      InterfaceBlock block;
      block.kind = InterfaceBlock::Kind::Text;
      block.name = "t" + std::to_string(i);
      block.font = fontNames[i % 3];
      block.x = 10.0f;
      block.y = static_cast<float>(i) * 20.0f;
      block.text = "Label number " + std::to_string(i);
      desc.blocks.push_back(block);
    }
    InterfaceBlock cursor;
    cursor.kind = InterfaceBlock::Kind::Cursor;
    cursor.name = "arrow";
    cursor.model = "arrow.rdf";
    desc.blocks.push_back(cursor);
    // The file is written as the name with 1024 appended, and the benches load the screen by the
    // bare name.
    folder.WriteFile("Data/Interface/" + name + "1024.int", WriteInterfaceFile(desc));
  }

  // Draws the screen for a frame; the frame's draw calls.
  int DrawCalls(const CPRef<CPInterface>& screen) {
    // The screen's tree is queued and the render task updated twice. The draw calls returned are
    // read after the second update.
    for (int frame = 0; frame < 2; ++frame) {
      render->GetRenderBlock()->AddObjectTree(CPRef<CPGameObject>(screen.Get()));
      ++frameCount;
      render->Update();
    }
    return render->GetDrawCalls();
  }

  ScratchFolder folder;
  CPRecordingDevice* device = nullptr;
  CPMaterialManager* materials = nullptr;
  CPModelLoader* loader = nullptr;
  CPFontManager* fonts = nullptr;
  CPRef<CPRender> render;
};

// Writes an action list of three bindings and feeds the input task from a fake device kept by raw
// pointer after ownership moves to the task.
void InputTaskFrame(benchmark::State& state, int changes) {
  ScratchFolder folder;
  folder.WriteFile("Actions.cfg", "fire;Fire;LCtrl\r\njump;Jump;W\r\nmine;Mine;Space\r\n");
  CPRef<CNInput> input(new CNInput());
  auto made = std::make_unique<CPFakeInputDevice>();
  CPFakeInputDevice* device = made.get();
  input->SetDevice(std::move(made));
  input->Start();
  // Ten keys that nothing listens to change every frame, or none do.
  bool down = false;
  for (auto _ : state) {
    if (changes > 0) {
      down = !down;
      // With ten changes, codes 0x10 to 0x19 all go down on one frame and up on the next.
      for (int code = 0x10; code < 0x10 + changes; ++code) {
        device->SetKey(code, down);
      }
    }
    input->Update();
  }
}

void InputTaskFrameWithoutChanges(benchmark::State& state) { InputTaskFrame(state, 0); }
void InputTaskFrameWithTenKeyChanges(benchmark::State& state) { InputTaskFrame(state, 10); }

// A hundred windows, 34 of them buttons, and no texts. Only the quad rebuild is timed, since
// loading happens before the loop.
void UpdateBuffersOf100Windows(benchmark::State& state) {
  InterfaceBench bench;
  bench.WriteScreen("wide", 100, 0);
  CPRef<CPInterface> screen(new CPInterface());
  screen->Load("wide", 0);
  for (auto _ : state) {
    screen->UpdateBuffers();
    benchmark::DoNotOptimize(screen->quadObject->worldVertices.data());
  }
}

// A screen whose every window lies under all the windows after it: a
// staircase, each window a pixel lower and to the right of the one before
// and larger than the whole stair, all cut from the opaque picture. Cut
// round the covers of all the later windows, each window would cost the
// square of their number, and the screen the cube.
void UpdateBuffersOfAStaircase(benchmark::State& state) {
  InterfaceBench bench;
  InterfaceFileDesc desc;
  desc.texture = "ui.tga";
  desc.textureWidth = 256.0f;
  desc.textureHeight = 256.0f;
  // Window i lies at (i, i) and is 2048 square, cut from a 128 square at (16, 16). With 400
  // windows the last starts at (399, 399), still under all the earlier ones' area.
  for (int64_t i = 0; i < state.range(0); ++i) {
    const float step = static_cast<float>(i);
    InterfaceBlock block;
    block.lines.push_back(InterfaceWindowLine{"w" + std::to_string(i), step, step, 2048.0f, 2048.0f, 16.0f, 16.0f,
                                              128.0f, 128.0f});
    desc.blocks.push_back(block);
  }
  bench.folder.WriteFile("Data/Interface/stair1024.int", WriteInterfaceFile(desc));
  CPRef<CPInterface> screen(new CPInterface());
  screen->Load("stair", 0);
  for (auto _ : state) {
    screen->UpdateBuffers();
    benchmark::DoNotOptimize(screen->quadObject->worldVertices.data());
  }
  // Four vertices per quad, so the counter shows how many quads the cut produced.
  state.counters["quads"] = static_cast<double>(screen->quadObject->modelVertices.size() / 4);
}

void DrawTextOf1000Characters(benchmark::State& state) {
  InterfaceBench bench;
  // The text is drawn into a bare object that carries its own render object.
  CPRef<CPGameObject> text(new CPGameObject("text"));
  text->renderKind = RENDER_KIND_OBJECT;
  text->renderObject = CPRef<IPMMObject>(new CPRenderObject(text.Get()));
  std::string line;
  // A thousand capitals cycling A to Z, all drawn in the body font.
  for (int i = 0; i < 1000; ++i) {
    line += static_cast<char>('A' + i % 26);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.fonts->DrawText(text.Get(), 10.0f, 10.0f, "body", line));
  }
}

void LoadingTheFonts(benchmark::State& state) {
  InterfaceBench bench;
  for (auto _ : state) {
    // A fresh manager each iteration reads the font list and all three fonts from the folder.
    CPFontManager fonts;
    fonts.LoadFonts();
    benchmark::DoNotOptimize(fonts.GetFontCount());
  }
}

void LoadingAScreen(benchmark::State& state) {
  InterfaceBench bench;
  bench.WriteScreen("menu", 9, 7);
  for (auto _ : state) {
    CPRef<CPInterface> screen(new CPInterface());
    screen->Load("menu", 0);
    benchmark::DoNotOptimize(screen->windowList.size());
    // The screen is released and collected inside the loop, so each load also pays for freeing the
    // previous one.
    screen = nullptr;
    IPMMObject::CollectGarbage();
  }
}

// The main menu's make-up (a panel, five buttons, three locked faces, seven
// texts in three fonts, a cursor) and a display-sized screen.
void ScreenDrawCalls(benchmark::State& state, int windows, int texts) {
  InterfaceBench bench;
  bench.WriteScreen("drawn", windows, texts);
  CPRef<CPInterface> screen(new CPInterface());
  screen->Load("drawn", 0);
  int calls = 0;
  for (auto _ : state) {
    // Only the last iteration's count is reported.
    calls = bench.DrawCalls(screen);
  }
  state.counters["draw calls"] = calls;
}

// Nine windows (buttons at 0, 3 and 6) and seven texts.
void MainMenuDrawCalls(benchmark::State& state) { ScreenDrawCalls(state, 9, 7); }

// The in-game display's refresh of a frame, called from a script: a screen
// with the display's windows and texts, a car with a weapon and a mine, and
// a checkpoint off screen, so every step runs (the arrow blinks).
void UpdateGameInterfaceOfTheDisplay(benchmark::State& state) {
  InterfaceBench bench;
  InterfaceFileDesc desc;
  desc.texture = "ui.tga";
  desc.textureWidth = 256.0f;
  desc.textureHeight = 256.0f;
  // Windows named after the pieces the display refreshes, all in one place, plus seven
  // display-font texts and a cursor named bullet that is selected after loading.
  for (const char* name : {"slot2", "no_mina", "lgun", "mgun", "shotgun", "hmgun", "ssrlauncher", "firethrower",
                           "rlauncher", "plasma", "gauss", "mine", "bigmine", "mines", "super1", "engine1",
                           "checkpoint", "arrow"}) {
    InterfaceBlock block;
    block.kind = InterfaceBlock::Kind::Window;
    block.lines.push_back(InterfaceWindowLine{name, 10.0f, 10.0f, 50.0f, 30.0f, 0.0f, 0.0f, 50.0f, 30.0f});
    desc.blocks.push_back(block);
  }
  for (const char* name : {"score", "time", "life", "bombs", "mines", "money", "checkpoint"}) {
    InterfaceBlock block;
    block.kind = InterfaceBlock::Kind::Text;
    block.name = name;
    block.font = "display";
    block.text = "00";
    desc.blocks.push_back(block);
  }
  InterfaceBlock cursor;
  cursor.kind = InterfaceBlock::Kind::Cursor;
  cursor.name = "bullet";
  cursor.model = "arrow.rdf";
  desc.blocks.push_back(cursor);
  bench.folder.WriteFile("Data/Interface/gamemenu1024.int", WriteInterfaceFile(desc));
  CPRef<CPInterface> screen(new CPInterface());
  screen->Load("gamemenu", 0);
  screen->SelectCursor("bullet");

  // The car carries two of nine weapons with an empty third slot and two super weapons. The player
  // has a mine mounted with capacity 3. The current checkpoint gate is at x = 1000 behind a camera
  // set 30 away.
  CPGameData data;
  for (const char* weapon : {"lgun", "mgun", "shotgun", "hmgun", "ssrlauncher", "firethrower", "rlauncher",
                             "plasma", "gauss"}) {
    data.weaponList.emplace_back(weapon, WeaponRecord());
  }
  data.mineList = {{"mine", MineRecord()}, {"bigmine", MineRecord()}};
  data.committedCar.weapons = {"lgun", "mgun", ""};
  data.committedCar.superWeaponCount = 2;
  auto level = std::make_unique<CPLevel>();
  level->player = new CPPlayer();
  level->player->maxArmour = 100.0f;
  level->player->mineMounted = true;
  level->player->mineShotName = "mine";
  level->player->mineRecord.ammoCapacity = 3;
  CPRef<CPGameObject> gate(new CPGameObject("chk1_gate"));
  gate->SetPosition(Vec3(1000.0f, 0.0f, 0.0f));
  level->checkpoints.push_back(LevelCheckpoint{"1", 1, gate});
  level->currentCheckpoint = gate;
  level->camera = new CPCamera();
  level->camera->SetDistance(30.0f);
  level->camera->Update();

  // Start and one Update run the script's text, which defines the global Frame that each iteration
  // calls.
  CPRef<CPLuaScript> script(new CPLuaScript());
  script->LoadScriptText("bench", "function Frame(s) UpdateGameInterface(s) end");
  script->Start();
  script->Update();
  lua_State* lua = script->GetLuaState();
  // A fixed frame time for the timed calls; it is set back to zero afterwards.
  deltaTime = 0.02f;
  for (auto _ : state) {
    // Frame is called with the screen as its one argument and no results. On failure, the message
    // at the top of the stack becomes the skip reason.
    lua_getglobal(lua, "Frame");
    PushObject(lua, screen.Get());
    if (lua_pcall(lua, 1, 0, 0) != 0) {
      state.SkipWithError(lua_tostring(lua, -1));
      break;
    }
  }
  // The shared frame time and display timers are reset, then the script, level and screen are
  // released before the final collection.
  deltaTime = 0.0f;
  ResetGameInterfaceTimers();
  script = nullptr;
  level.reset();
  screen = nullptr;
  IPMMObject::CollectGarbage();
}
// Sixty windows fill six rows of ten; twelve texts follow.
void DisplaySizedScreenDrawCalls(benchmark::State& state) { ScreenDrawCalls(state, 60, 12); }

}  // namespace

BENCHMARK(InputTaskFrameWithoutChanges);
BENCHMARK(InputTaskFrameWithTenKeyChanges);
BENCHMARK(UpdateBuffersOf100Windows);
// Each staircase size doubles the one before: 400, 800 and 1600 windows.
BENCHMARK(UpdateBuffersOfAStaircase)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawTextOf1000Characters);
BENCHMARK(LoadingTheFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadingAScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(MainMenuDrawCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateGameInterfaceOfTheDisplay)->Unit(benchmark::kMicrosecond);
BENCHMARK(DisplaySizedScreenDrawCalls)->Unit(benchmark::kMillisecond);
