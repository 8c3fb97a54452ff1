#pragma once
// The unattended player in a real main loop: the kernel, a message queue
// with the game's window procedure (typed characters become "key"), the
// input task on the platform's own keyboard and mouse state, and the screens
// of the interface tests. A first task moves a hand-driven clock (a sixtieth
// of a second a frame unless a test says otherwise) and the global timer
// measures it, so timeouts come in frames the tests can count.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../Interface/InterfaceTestSupport.h"
#include "Core/Application.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Game/Autoplay/PAutoplay.h"
#include "Input/NInput.h"
#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"

class AutoplayFixture : public InterfaceFixture {
 protected:
  static constexpr int FRAME_LIMIT = 20000;

  void SetUp() override {
    InterfaceFixture::SetUp();
    clock = std::make_unique<ManualClock>();
    LetGo();
    CPAutoplay::ResetExitStatus();
    windows.CreateMainWindow(WindowDesc{}, &CPApplication::WindowProc);
    kernel.SetWindow(nullptr, &windows);
    mainScript = MakeScript("main", "while true do Update() end");
    scripts.FileScript("main", mainScript, {"main", "action_listener"});
    folder->WriteFile("Actions.cfg", "fire;Fire;LCtrl\r\njump;Jump;A\r\nduck;Duck;undefined\r\n");
  }

  void TearDown() override {
    kernel.KillAllTasks();
    kernel.SetWindow(nullptr, nullptr);
    autoplay = nullptr;
    input = nullptr;
    timer = nullptr;
    timeScale = 1.0f;
    CPGlobalTimer::SetLongestStep(0.0);
    mainScript = nullptr;
    LetGo();
    CPAutoplay::ResetExitStatus();
    clock.reset();
    InterfaceFixture::TearDown();
  }

  // Nothing held or moved from one test to the next: the state is process-wide.
  static void LetGo() {
    ReleaseAllKeys();
    ReleaseAllMouseButtons();
    TakeMouseState();
  }

  // An active screen with an arrow cursor, as a menu is shown.
  CPRef<CPInterface> ShowScreen(const std::string& name, std::vector<InterfaceBlock> blocks) {
    blocks.push_back(CursorBlock("arrow", "arrow.rdf"));
    WriteScreen(name, blocks);
    CPRef<CPInterface> screen = LoadScreen(name);
    screen->Activate(450);
    return screen;
  }

  // Plays the plan in the main loop until the game closes; onFrame runs
  // first in every frame with its number.
  void Play(const std::string& plan, std::unique_ptr<IAutoplayWorld> world = nullptr,
            std::function<void(int)> onFrame = nullptr) {
    std::vector<AutoplayStep> steps;
    std::string error;
    ASSERT_TRUE(ParseAutoplayPlan(plan, steps, error)) << error;
    input = new CNInput();
    input->SetDevice(CreateDesktopInputDevice());
    input->SetPriority(12);
    ASSERT_TRUE(kernel.AddTask(input));
    CPRef<IPTask> frames(new FrameTask([this, onFrame](int frame) {
      clock->AdvanceSeconds(frameSeconds);
      frameCount = frame;
      if (onFrame) {
        onFrame(frame);
      }
      if (frame == FRAME_LIMIT) {
        ADD_FAILURE() << "the plan did not end the game";
        kernel.KillAllTasks();
      }
    }));
    frames->SetPriority(1);
    kernel.AddTask(frames);
    timer = new CPGlobalTimer();
    timer->SetPriority(10);
    kernel.AddTask(timer);
    autoplay = new CPAutoplay("test.plan", std::move(steps), std::move(world));
    ASSERT_TRUE(kernel.AddTask(autoplay));
    kernel.Execute();
  }

  // Lets go of the last run, for a test that plays again.
  void ForgetRun() {
    autoplay = nullptr;
    input = nullptr;
    timer = nullptr;
    IPMMObject::CollectGarbage();
    CPAutoplay::ResetExitStatus();
    LetGo();
  }

  // Every command the script "main" got since the last call, as "command p1|p2".
  std::vector<std::string> TakeMainCommands() { return DrainCommandLines(mainScript); }

  std::unique_ptr<ManualClock> clock;
  CPKernel kernel;
  CPMessageQueue windows;
  CPRef<CPLuaScript> mainScript;
  CPRef<CNInput> input;
  CPRef<CPAutoplay> autoplay;
  CPRef<CPGlobalTimer> timer;
  // The wall-clock time each frame takes.
  double frameSeconds = 1.0 / 60.0;
  int frameCount = 0;
};
