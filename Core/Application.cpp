#include "Core/Application.h"

#include <cstdio>

#include "AI/PAI.h"
#include "Core/Archive.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Game/Autoplay/PAutoplay.h"
#include "Game/Data/PEnemyTypes.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Input/NInput.h"
#include "Interface/PFontManager.h"
#include "Interface/StatisticsDisplay.h"
#include "Physics/PPhysics.h"
#include "Platform/FileSystem.h"
#include "Platform/Services.h"
#include "Platform/Shell.h"
#include "Platform/Signals.h"
#include "Render/PAVIPlayer.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Render/PRender.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NAudio.h"
#include "Sound/NSound.h"
#include "Sound/PMusic.h"

bool shuttingDown = false;

CPApplication* CPApplication::instance = nullptr;

namespace {

constexpr const char* kProductName = "Kordavan";
constexpr const char* kCorruptMessage = "Some files are corrupt. The game may not run. Please reinstall the game.";
constexpr const char* kNoBindingsMessage =
    "Kordavan: the control bindings \"Actions.cfg\" could not be read, so the game did not start.\n";
constexpr const char* kEmptyBindingsWritten = "An empty one has been written: the next start takes the game's own keys.\n";
constexpr const char* kUnreadableBindingsKept = "The file is kept as it is: make it readable and start again.\n";
constexpr const char* kNoBindingsWritten =
    "No new one could be written either: make the game's folder writable and start again.\n";

// Each step of start-up and shut-down is logged, so a debug run (and the
// tests) can see the order.
void Step(const char* what) { LOG_PRINT(0, "[app] %s\n", what); }

template <class T>
void DeleteSingleton(T*& object, const char* what) {
  Step(what);
  delete object;
  object = nullptr;
}

// Nothing to show a window on (started away from any desktop): the screen
// settings are not to blame and stay as they are.
void ReportNoDisplay() {
  const char* const text =
      "The game's window cannot be opened: there is no display to show it on. "
      "Start the game from the desktop.";
  LOG_PRINT(0, "%s\n", text);
  PlatformServices& platform = GetPlatformServices();
  if (platform.showErrorBox) {
    platform.showErrorBox(kProductName, text);
  }
}

// Without a device the game cannot run at all: the player is told, and the
// screen settings that failed are not saved, so the next start tries the
// defaults instead of failing the same way for ever.
void ReportNoGraphicsDevice(CPSettingsManager& settings) {
  char text[320];
  std::snprintf(text, sizeof(text),
                "The graphics device cannot be created at %dx%d, %d bits, %s. "
                "The screen settings go back to their defaults; please start the game again.",
                screenWidth, screenHeight, screenBPP, fullScreen != 0 ? "full screen" : "in a window");
  LOG_PRINT(0, "%s\n", text);
  for (const char* key : {"screenWidth", "screenHeight", "screenBPP", "fullScreen"}) {
    settings.RestoreDefault(key);
  }
  PlatformServices& platform = GetPlatformServices();
  if (platform.showErrorBox) {
    platform.showErrorBox(kProductName, text);
  }
}

}  // namespace

CPApplication::CPApplication() { instance = this; }

CPApplication::~CPApplication() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPApplication::CreateMainWindow(IWindowSystem& windows, bool windowed, int width, int height, const char* name) {
  WindowDesc desc;
  desc.name = name;
  desc.width = width;
  desc.height = height;
  desc.windowed = windowed;
  return windows.CreateMainWindow(desc, &CPApplication::WindowProc);
}

int CPApplication::WindowProc(const WindowMessage& message) {
  CPKernel* kernel = CPKernel::GetInstance();
  CPRef<IPTask> timer(CPGlobalTimer::GetInstance());
  switch (message.type) {
    case WindowMessageType::Close:
    case WindowMessageType::Destroy:
      if (instance != nullptr && instance->windowSystem) {
        instance->windowSystem->PostQuitMessage(0);
      }
      if (kernel != nullptr) {
        kernel->KillAllTasks();
      }
      return 0;
    case WindowMessageType::Size:
      if (message.wParam == SIZE_MINIMIZED || message.wParam == SIZE_MAXHIDE) {
        if (kernel != nullptr) {
          kernel->SuspendTask(timer);
        }
        CNSound::SetMuted(true);
        applicationActive = false;
        if (CNInput* input = CNInput::GetInstance()) {
          input->LetGoOfKeys();
        }
      } else {
        if (CPRender* render = CPRender::GetInstance()) {
          render->RestoreDevice();
        }
        if (kernel != nullptr) {
          kernel->ResumeTask(timer);
        }
        CNSound::SetMuted(false);
        applicationActive = true;
      }
      return 0;
    case WindowMessageType::Activate: {
      if (shuttingDown) {
        return 0;
      }
      const uint32_t state = message.wParam & 0xFFFFu;
      const bool minimised = (message.wParam >> 16) != 0;
      if ((state == WA_ACTIVE || state == WA_CLICKACTIVE) && !minimised) {
        if (kernel != nullptr) {
          kernel->ResumeTask(timer);
        }
        if (CPRender* render = CPRender::GetInstance()) {
          render->RestoreDevice();
        }
        CNSound::SetMuted(false);
        applicationActive = true;
        if (CNInput* input = CNInput::GetInstance()) {
          input->TakeKeysBack();
        }
      } else {
        if (kernel != nullptr) {
          kernel->SuspendTask(timer);
        }
        CNSound::SetMuted(true);
        applicationActive = false;
        if (CNInput* input = CNInput::GetInstance()) {
          input->LetGoOfKeys();
        }
      }
      return 0;
    }
    case WindowMessageType::SetCursor:
      // No system cursor over the window: the game draws its own.
      return 1;
    case WindowMessageType::Char:
      if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
        char text[16];
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(message.wParam));
        scripts->SendCommandByCategory("interface", "key", text);
      }
      return 0;
    default:
      return 0;
  }
}

int CPApplication::Run() {
  Step("initialise COM");  // nothing to initialise on this platform
  Step("mount archives");
  MountArchives();
  // Writes cut short by a crash or a kill leave their temporary files in the
  // folders the game writes to: the game folder, Data and the saves.
  for (const char* folder : {"", "Data", "Data\\Saves"}) {
    if (const int removed = RemoveLeftoverTemporaries(folder)) {
      LOG_PRINT(0, "Removed %d leftover temporary files from \"%s\"\n", removed, folder);
    }
  }

  Step("create singletons");
  CPSettingsManager* settings = new CPSettingsManager();
  CPKernel* kernel = new CPKernel();
  CPScriptManager* scripts = new CPScriptManager();
  CPMaterialManager* materials = new CPMaterialManager();
  CPModelLoader* modelLoader = new CPModelLoader();
  CPEnemyTypes* enemyTypes = new CPEnemyTypes();
  CNAudio* audio = new CNAudio();
  CPAnimationLibrary* animations = new CPAnimationLibrary();
  CPGameData* gameData = new CPGameData();

  Step("load enemy types");
  enemyTypes->Load("data\\enemies.dat");
  Step("load script list");
  scripts->LoadScriptList();
  Step("load settings");
  settings->Load("config.cfg");
  Step("load game database");
  gameData->LoadDatabase();

  // The sound device opens while the window and the graphics driver come
  // up; starting the sound manager below takes it.
  audio->BeginOpenDevice();

  Step("create main window");
  PlatformServices& platform = GetPlatformServices();
  if (platform.createWindowSystem) {
    windowSystem = platform.createWindowSystem();
  }
  const bool noDesktop = !windowSystem;
  if (noDesktop) {
    // No desktop: a bare message queue keeps the shell's flow the same, and
    // the render task then fails for want of a window.
    windowSystem = std::make_unique<CPMessageQueue>();
  }
  CreateMainWindow(*windowSystem, fullScreen == 0, screenWidth, screenHeight, kProductName);
  NativeWindow* window = windowSystem->GetWindow();

  Step("add music task");
  CPRef<CPMusic> music(new CPMusic());
  music->SetPriority(12);
  kernel->AddTask(music);

  Step("start sound manager");
  audio->Init(window);
  audio->SetListenerPosition(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
  audio->SetListenerOrientation(Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, -1.0f, 0.0f));
  kernel->SetWindow(window, windowSystem.get());

  CPRef<CPRender> render(new CPRender());
  CPRef<CPGlobalTimer> timer;
  CPRef<CPLuaScript> mainScript;
  CPRef<CPParticlesManager> particles;
  CPRef<CPWeaponsSystem> weapons;
  CPRef<CNInput> input;
  CPRef<AI_Task> ai;
  CPRef<CPPhysics> physics;
  CPRef<CPStatisticsDisplay> statistics;
  CPFontManager* fonts = nullptr;
  bool mainLoopRan = false;
  bool inputStarted = false;
  bool bindingsKept = false;
  bool bindingsWritten = false;

  Step("add render task");
  render->SetPriority(10000);
  // The rasteriser draws a frame's picture while the game works out the next.
  render->SetPipelined(true);
  const bool renderStarted = kernel->AddTask(render);
  // The clip decoder loads on a thread of its own while the rest starts, for
  // the opening clip. Not before the graphics driver is in: the two loads
  // would only wait for each other in the dynamic linker.
  CPAVIPlayer::PrepareDecoder();
  if (!renderStarted && noDesktop) {
    ReportNoDisplay();
  } else if (!renderStarted) {
    ReportNoGraphicsDevice(*settings);
  }
  if (renderStarted) {
    Step("add timer");
    timer = new CPGlobalTimer();
    timer->SetPriority(10);
    // Under test a busy machine plays the same game as a quick one, only
    // slower: no frame counts more than the unattended player's longest.
    if (IsTestRun()) {
      CPGlobalTimer::SetLongestStep(CPAutoplay::LONGEST_FRAME);
    }
    kernel->AddTask(timer);

    Step("add main script");
    mainScript = scripts->GetScript("main");
    if (mainScript) {
      mainScript->SetPriority(20);
    }
    kernel->AddTask(mainScript);

    Step("add particles manager");
    particles = new CPParticlesManager();
    particles->SetPriority(9000);
    kernel->AddTask(particles);

    Step("add weapons system");
    weapons = new CPWeaponsSystem();
    weapons->SetPriority(390);
    kernel->AddTask(weapons);

    Step("add input task");
    input = new CNInput();
    input->SetPriority(12);
    ai = new AI_Task();
    physics = new CPPhysics();
    inputStarted = kernel->AddTask(input);
    if (inputStarted) {
      Step("load fonts");
      fonts = new CPFontManager();
      fonts->LoadFonts();
      statistics = new CPStatisticsDisplay();
      statistics->SetPriority(CPStatisticsDisplay::PRIORITY);
      kernel->AddTask(statistics);
      AddAutoplayTask(*kernel);

      Step("run main loop");
      kernel->Execute();
      mainLoopRan = true;
    }
  }

  // Shut-down: the steps a start-up did not reach are skipped.
  if (mainLoopRan) {
    DeleteSingleton(fonts, "delete font manager");
    DeleteSingleton(scripts, "delete script manager");
    Step("clear sounds");
    audio->ClearSounds();
  }
  if (renderStarted) {
    if (input && input->IsActionsFileUnreadable()) {
      bindingsKept = true;
      Step("keep unreadable Actions.cfg");
    } else {
      Step("write Actions.cfg");
      if (input) {
        bindingsWritten = SUCCEEDED(input->SaveActions("Actions.cfg"));
      }
    }
    Step("release tasks");
    IPMMObject::CollectGarbage();
    statistics = nullptr;
    physics = nullptr;
    ai = nullptr;
    input = nullptr;
    weapons = nullptr;
    particles = nullptr;
    mainScript = nullptr;
    timer = nullptr;
  }
  Step("release render task");
  render = nullptr;
  IPMMObject::CollectGarbage();
  Step("release music task");
  music = nullptr;
  Step("write config.cfg");
  settings->Save("config.cfg");

  DeleteSingleton(kernel, "delete kernel");
  DeleteSingleton(settings, "delete settings manager");
  DeleteSingleton(materials, "delete material manager");
  DeleteSingleton(modelLoader, "delete model loader");
  DeleteSingleton(enemyTypes, "delete enemy types");
  DeleteSingleton(audio, "delete sound manager");
  DeleteSingleton(animations, "delete animation library");
  DeleteSingleton(gameData, "delete game database");
  Step("dump objects");
  IPMMObject::DumpObjects();
  Step("uninitialise COM");

  // When the loop never ran the script manager is still here; its scripts
  // never started, so nothing is lost by letting it go last.
  delete scripts;
  IPMMObject::CollectGarbage();
  UnmountArchives();
  windowSystem.reset();

  // Without its bindings the game never ran: the player must hear why.
  if (renderStarted && !inputStarted) {
    std::fputs(kNoBindingsMessage, stderr);
    std::fputs(bindingsKept ? kUnreadableBindingsKept : bindingsWritten ? kEmptyBindingsWritten : kNoBindingsWritten,
               stderr);
    return 1;
  }
  return renderStarted ? CPAutoplay::GetExitStatus() : 1;
}

namespace {

// The link file is content like any other: only a web link leaves the game.
void OfferLink(PlatformServices& platform) {
  const std::string url = ReadUrlFile(ResolvePath("play.url"));
  if (url.empty()) {
    LOG_PRINT(3, "play.url holds no link\n");
  } else if (!IsWebLink(url)) {
    LOG_PRINT(0, "play.url: \"%.200s\" is not an http or https link; it is not opened\n", url.c_str());
  } else if (platform.openUrl) {
    platform.openUrl(url);
  }
}

}  // namespace

int RunGame() {
  // A terminate or interrupt signal closes the game like its window would.
  InstallTerminationHandlers();
  if (ResolvePath("play.url").empty() || !IsRegularFile(ResolvePath("play.url"))) {
    PlatformServices& platform = GetPlatformServices();
    if (platform.showErrorBox) {
      platform.showErrorBox(kProductName, kCorruptMessage);
    }
    return 1;
  }
  int status = 0;
  {
    CPApplication application;
    status = application.Run();
  }
  shuttingDown = true;
  OfferLink(GetPlatformServices());
  return status;
}
