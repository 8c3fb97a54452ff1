// The unattended player's steps in a real main loop: clicks through the
// mouse, typed characters, keys through the bindings, waits, timeouts, and
// how a plan ends the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AutoplayTestSupport.h"
#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/Settings.h"

namespace {

// Adds nothing to AutoplayFixture, so each helper and field used below comes from it: ShowScreen,
// Play, ForgetRun, frameCount, frameSeconds, timeScale and the rest.
class AutoplayStepsTest : public AutoplayFixture {};

// The speeds include zero and a negative value, and every case expects the same presses, so a
// click's result must not depend on the mouse speed.
TEST_F(AutoplayStepsTest, ClicksReachTheButtonsThroughTheMouseAtAnySpeed) {
  const float speeds[] = {0.0f, 2.5f, -0.7f};
  for (float speed : speeds) {
    // Set before the screen is shown, so each pass plays the whole plan under one speed.
    mouse = speed;
    CPRef<CPInterface> screen =
        ShowScreen("menu", {ButtonBlock("play", 100, 100, 120, 40), ButtonBlock("quit", 400, 300, 30, 12)});
    // Drawn elsewhere, a button still answers the mouse where it was loaded.
    screen->FindWindow("quit")->x = 10.0f;
    // Empties the command queue before the plan runs, so the check after Play sees only what the
    // two clicks sent.
    TakeCommands();
    // The first click names only a button and is looked up on any active screen; the second also
    // names the screen "menu".
    Play("click play\nclick quit menu\n");
    EXPECT_FALSE(autoplay->HasFailed()) << "speed " << speed << ": " << autoplay->GetFailure();
    EXPECT_TRUE(autoplay->IsFinished());
    EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"button play", "button quit"}))
        << "each click presses and releases the left button over its button, at mouse speed " << speed;
    // Zero is the status of a plan that played to its end without failing.
    EXPECT_EQ(CPAutoplay::GetExitStatus(), 0);
    // The screen is deactivated and its reference dropped, and ForgetRun clears the run, so the
    // next speed starts with no screen or player left over.
    screen->Deactivate();
    screen = nullptr;
    ForgetRun();
  }
}

struct StuckClick {
  const char* plan;
  const char* message;
};

// Every case uses a timeout of half a second, so each should end near frame 31: thirty frames of a
// sixtieth of a second plus the frame the step began in.
TEST_F(AutoplayStepsTest, AClickThatCannotHappenFailsTheRunAfterItsTimeout) {
  const StuckClick cases[] = {
      {"click ghost timeout 0.5", "no active screen has a button \"ghost\" within 0.5 s"},
      {"click play other timeout 0.5", "the screen \"other\" is not active or has no button \"play\" within 0.5 s"},
      {"click locked timeout 0.5", "the button \"locked\" of the screen \"menu\" stayed locked within 0.5 s"},
      {"click hidden timeout 0.5", "the button \"hidden\" of the screen \"menu\" stayed hidden within 0.5 s"},
      // The panel comes first in the screen and takes the focus over the button.
      {"click under timeout 0.5", "the cursor is on the button \"under\" but its screen gives it no focus within 0.5 s"},
  };
  // One menu serves all cases: "ghost" is on no screen, "other" is no screen, "locked" is
  // disabled, "hidden" is invisible, and "under" lies beneath the panel.
  for (const StuckClick& c : cases) {
    CPRef<CPInterface> screen =
        ShowScreen("menu", {WindowBlock(WindowLine("panel", 0, 0, 640, 60)), ButtonBlock("under", 10, 10, 50, 20),
                            ButtonBlock("play", 100, 100, 120, 40), ButtonBlock("locked", 100, 200, 120, 40),
                            ButtonBlock("hidden", 100, 300, 120, 40)});
    // Disabled and hidden after loading, so the screen still has these buttons, but a click cannot
    // reach them.
    screen->FindWindow("locked")->SetEnabled(false);
    screen->FindWindow("hidden")->SetVisible(false);
    // Created inside the loop, so each case's log check sees only the lines printed during its own
    // run.
    LogRecorder log;
    Play(c.plan);
    EXPECT_TRUE(autoplay->HasFailed()) << c.plan;
    // The failure text is the plan file, line number and the line as written, then the reason.
    EXPECT_EQ(autoplay->GetFailure(), std::string("Autoplay: test.plan line 1 (") + c.plan + "): " + c.message);
    EXPECT_TRUE(log.Contains(c.message)) << "the failure is in the log: " << c.plan;
    // A failed step sets the process exit status as well as the player's failure.
    EXPECT_EQ(CPAutoplay::GetExitStatus(), CPAutoplay::EXIT_FAILED);
    EXPECT_NEAR(frameCount, 31, 2) << "the run ends when the half second is up: " << c.plan;
    screen->Deactivate();
    screen = nullptr;
    ForgetRun();
  }
}

TEST_F(AutoplayStepsTest, TypingSendsEachCharacterAsTheWindowDoesWithItsKey) {
  int shiftedA = 0;
  // The third argument to Play is called once per frame with the frame number; this counts the
  // frames in which both keys are down at once.
  Play("type \"Ab ?\"\n", nullptr, [&](int) {
    shiftedA += IsKeyDown(0x2A) && IsKeyDown(0x1E) ? 1 : 0;
  });
  EXPECT_FALSE(autoplay->HasFailed()) << autoplay->GetFailure();
  // The expected numbers are the ASCII codes of 'A', 'b', space and '?', in the order typed.
  EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"key 65", "key 98", "key 32", "key 63"}))
      << "the interface scripts hear each character as the window sends it";
  EXPECT_EQ(shiftedA, 1) << "A is typed with Shift held, for one frame";
  std::vector<std::string> main = TakeMainCommands();
  // The A key is bound to jump, so typing 'A' also fires that action exactly once.
  EXPECT_EQ(std::count(main.begin(), main.end(), "key_action jump|1"), 1) << "the A key is pressed as a player's";
  // One any_key per character shows that each key is released in its own frame, four in all.
  EXPECT_EQ(std::count(main.begin(), main.end(), "any_key"), 4) << "each character's key goes up in a frame of its own";
  // Checked after the run, so Shift is also released when the plan ends.
  EXPECT_FALSE(IsKeyDown(0x2A)) << "nothing stays held";
}

TEST_F(AutoplayStepsTest, KeysArePressedHeldAndLetGoThroughTheBindings) {
  // Records each frame whether the input task reports fire as held, so the hold can be counted
  // from the input side and not only from the commands.
  std::vector<bool> fireHeld;
  Play("press Esc\nhold action fire\nwait 3 frames\nrelease action fire\npress action jump\nhold Up\n", nullptr,
       [&](int) { fireHeld.push_back(input->IsActionHeld("fire")); });
  EXPECT_FALSE(autoplay->HasFailed()) << autoplay->GetFailure();
  // The expected order shows that a key bound to nothing sends only any_key, and that a key bound
  // to two actions sends both, on press and on release.
  EXPECT_EQ(TakeMainCommands(), (std::vector<std::string>{"any_key", "key_action fire|1", "key_action fire|0", "any_key",
                                                          "key_action jump|1", "key_action left|1", "key_action jump|0",
                                                          "key_action left|0", "any_key",
                                                          "key_action up|1", "key_action up|0", "any_key"}))
      << "Esc (bound to nothing) only goes up; fire is held across the wait; jump is pressed through its key, "
         "A, which also steers left; "
         "Up, still held when the plan ends, goes up then";
  EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"key 27", "key 97"}))
      << "Esc types its control character, and jump's key A its letter";
  // Only the number of held frames is checked, not which frames they were.
  EXPECT_EQ(std::count(fireHeld.begin(), fireHeld.end(), true), 4)
      << "the input task reads fire held from the hold to the release";
}

// No key is bound to "duck" or "nothing", so both press and hold fail on the first line; the
// second Play starts a new run, and its failure replaces the first.
TEST_F(AutoplayStepsTest, AnActionWithoutAKeyFailsTheRun) {
  Play("press action duck\n");
  EXPECT_EQ(autoplay->GetFailure(), "Autoplay: test.plan line 1 (press action duck): the action \"duck\" has no key");
  Play("hold action nothing\n");
  EXPECT_EQ(autoplay->GetFailure(),
            "Autoplay: test.plan line 1 (hold action nothing): the action \"nothing\" has no key");
}

// A wait for a command matches its script, name and parameter, and sees only commands sent since
// the last step that acted (here the press).
TEST_F(AutoplayStepsTest, WaitCommandHearsWhatCameSinceTheLastActingStep) {
  size_t stepAtFrame20 = 0;
  Play("wait command main menu_choice new\n"       // sent at frame 20
       "press Esc\nwait command main any_key\n"    // sent while Esc is pressed, before the wait
       "wait command main menu_shown \"5,1\"\n",  // sent at frame 20 too, before the press
       nullptr, [&](int frame) {
         // At frame 10 the right command arrives with another parameter, "load", which must not
         // end the first wait.
         if (frame == 10) {
           scripts.SendCommandByName("main", "menu_choice", "load");
         }
         if (frame == 20) {
           // Still 0 at frame 20 means the first wait did not end on frame 10's "load".
           stepAtFrame20 = autoplay->GetCurrentStep();
           scripts.SendCommandByName("main", "menu_choice", "new");
           // Sent in the same frame as "new", before the press; the fourth line comes after the
           // press, never sees it, and fails after the default 30 s.
           scripts.SendCommandByName("main", "menu_shown", "5,1");
         }
       });
  EXPECT_EQ(stepAtFrame20, 0u) << "a command with other parameters does not end the wait";
  EXPECT_TRUE(autoplay->HasFailed()) << "the press forgets what came before it";
  EXPECT_EQ(autoplay->GetFailure(), "Autoplay: test.plan line 4 (wait command main menu_shown 5,1): the script "
                                    "\"main\" took no command \"menu_shown\" with \"5,1\" within 30 s");
}

// The same rule as for commands, applied to log lines: a wait matches text inside any printed
// line, and the press clears what came before it.
TEST_F(AutoplayStepsTest, WaitLogHearsTheLinesPrintedSinceTheLastActingStep) {
  size_t stepAtFrame20 = 0;
  Play("wait log \"mine goes off\"\n"         // printed at frame 20
       "press Esc\nwait log \"in the press\"\n"  // printed while Esc is down, before the wait
       "wait log \"before the press\" timeout 1\n",
       nullptr, [&](int frame) {
         if (frame == 10) {
           // This line contains "mine" but not "mine goes off", so it must not end the first wait.
           LOG_PRINT(3, "a mine is laid\n");
         }
         if (frame == 20) {
           stepAtFrame20 = autoplay->GetCurrentStep();
           LOG_PRINT(3, "before the press\n");
           // Printed at level 0 and containing the waited text in the middle, so a match needs
           // neither a particular level nor the start of the line.
           LOG_PRINT(0, "Mine mine goes off at (1, 2)\n");
         }
         if (frame == 22) {
           // Printed while Esc is down, after the press, so the third line's wait matches "in the
           // press" inside it.
           LOG_PRINT(3, "printed in the press\n");
         }
       });
  EXPECT_EQ(stepAtFrame20, 0u) << "another line does not end the wait";
  EXPECT_TRUE(autoplay->HasFailed()) << "the press forgets what came before it";
  EXPECT_EQ(autoplay->GetFailure(), "Autoplay: test.plan line 4 (wait log \"before the press\" timeout 1): the log "
                                    "printed no line with \"before the press\" within 1 s");
}

TEST_F(AutoplayStepsTest, TheLogStillReachesTheSinkItHadAndGetsItBack) {
  std::vector<std::string> lines;
  // SetSink returns the sink it replaces; the test's own collector goes in before Play, so the
  // player must pass lines on to it.
  CPLog::Sink former = CPLog::GetInstance().SetSink([&](int, const std::string& text) { lines.push_back(text); });
  Play("wait log done\n", nullptr, [&](int frame) {
    if (frame == 3) {
      LOG_PRINT(3, "all done\n");
    }
  });
  EXPECT_FALSE(autoplay->HasFailed()) << autoplay->GetFailure();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "all done\n"), lines.end());
  // Killing the tasks and dropping the player is what should put back the sink it replaced.
  kernel.KillAllTasks();
  autoplay = nullptr;
  lines.clear();
  LOG_PRINT(3, "after the plan\n");
  EXPECT_EQ(lines, std::vector<std::string>{"after the plan\n"}) << "the former sink is back alone";
  // Puts back the sink that was in place before the test, so later tests log as before.
  CPLog::GetInstance().SetSink(std::move(former));
}

TEST_F(AutoplayStepsTest, WaitScreenAndWaitsOfTime) {
  CPRef<CPInterface> later;
  int screenFrame = 0;
  int frameAtEnd = 0;
  Play("wait screen later\nwait 10 frames\nwait 1 second\n", nullptr, [&](int frame) {
    if (frame == 5) {
      later = ShowScreen("later", {ButtonBlock("ok", 10, 10, 40, 20)});
    }
    // Takes the first frame in which the plan has moved to its second step, that is, when the
    // screen wait ended.
    if (screenFrame == 0 && autoplay->GetCurrentStep() == 1) {
      screenFrame = frame;
    }
    frameAtEnd = frame;
  });
  EXPECT_FALSE(autoplay->HasFailed()) << autoplay->GetFailure();
  EXPECT_EQ(screenFrame, 6) << "the screen shown in frame 5 ends the wait in that frame";
  // Six frames to the screen, ten counted frames, then one second of sixtieth-second frames: 76,
  // within 2.
  EXPECT_NEAR(frameAtEnd, 6 + 10 + 60, 2) << "ten frames, then sixty frames of a sixtieth of a second";
  later->Deactivate();
}

struct FrameClock {
  const char* what;
  double frameSeconds;  // on the wall clock
  float scale;          // the game's slow motion
  bool paused;          // the global timer stopped, as the pause stops it
  int frames;           // that a second of the plan's time takes
};

// A busy machine plays the same game, only slower: a wait or a timeout
// counts the game's own time, in frames no longer than the longest.
TEST_F(AutoplayStepsTest, WaitsAndTimeoutsCountTheGamesOwnTime) {
  // Worked frames: 1 s at 1/60 s is 60; at scale 0.5 each frame moves the game 1/120 s, giving
  // 120; a 0.5 s frame counts only 0.05 s, giving 1/0.05 = 20; paused, the wall clock gives the
  // same 60 or 20.
  const FrameClock cases[] = {
      {"a quick frame counts its time", 1.0 / 60.0, 1.0f, false, 60},
      {"in slow motion the game's second is two", 1.0 / 60.0, 0.5f, false, 120},
      {"a long frame counts the longest frame's time", 0.5, 1.0f, false, 20},
      {"in the pause the wall clock counts", 1.0 / 60.0, 1.0f, true, 60},
      {"in the pause too a long frame counts the longest frame's time", 0.5, 1.0f, true, 20},
  };
  ASSERT_DOUBLE_EQ(CPAutoplay::LONGEST_FRAME, 0.05) << "the cases count long frames at a twentieth of a second";
  // A test run's own bound (Core/Application), given back when the plan ends.
  const double formerBound = 0.25;
  for (const FrameClock& c : cases) {
    // A wait that succeeds and a screen wait that times out must both take the same count of
    // frames for one second.
    for (const char* plan : {"wait 1 second\n", "wait screen nowhere timeout 1\n"}) {
      frameSeconds = c.frameSeconds;
      timeScale = c.scale;
      int lastFrame = 0;
      float longestDelta = 0.0f;
      double longestStep = 0.0;
      // Set before each run, so the last check can see the player restore exactly this bound.
      CPGlobalTimer::SetLongestStep(formerBound);
      Play(plan, nullptr, [&](int frame) {
        if (frame == 1 && c.paused) {
          // What StopGlobalTimer does.
          timer->Stop();
          deltaTime = 0.0f;
        }
        // Records the largest frame time the game saw, which must never exceed LONGEST_FRAME times
        // the scale.
        longestDelta = std::max(longestDelta, deltaTime);
        longestStep = std::max(longestStep, CPGlobalTimer::GetLongestStep());
        lastFrame = frame;
      });
      // Index 5 is '1' in "wait 1 second" and 's' in "wait screen", so only the plain wait is
      // expected to succeed.
      const bool waits = plan[5] != 's';
      EXPECT_EQ(autoplay->HasFailed(), !waits) << c.what << ": " << plan << autoplay->GetFailure();
      EXPECT_NEAR(lastFrame, c.frames, 2) << c.what << ": " << plan;
      EXPECT_LE(longestDelta, CPAutoplay::LONGEST_FRAME * c.scale + 1e-6)
          << c.what << ": no frame moves the game further than the longest frame";
      EXPECT_DOUBLE_EQ(longestStep, CPAutoplay::LONGEST_FRAME) << c.what << ": the timer is bounded while the plan plays";
      EXPECT_EQ(CPGlobalTimer::GetLongestStep(), formerBound) << c.what << ": and as before once it is over";
      ForgetRun();
    }
  }
}

// Only a game whose clock has all but stopped fails for the wall clock alone.
TEST_F(AutoplayStepsTest, AStepFailsOnTheWallClockOnlyFarBeyondItsTimeout) {
  // At scale 0 the game's time never advances, so only the wall clock can end the step; its least
  // limit is 60 s, which is 60 one-second frames, hence frameCount near 61.
  frameSeconds = 1.0;
  timeScale = 0.0f;
  Play("wait screen nowhere timeout 2\n");
  EXPECT_EQ(autoplay->GetFailure(), "Autoplay: test.plan line 1 (wait screen nowhere timeout 2): no screen \"nowhere\" "
                                    "became active within 60 s on the wall clock, in which the game's own time ran "
                                    "only 0.0 s");
  EXPECT_NEAR(frameCount, 61, 2) << "the least limit on the wall clock is a minute";
  // A 5 s timeout gives a wall-clock limit of 5 × 20 = 100 s, more than the one-minute minimum.
  frameSeconds = 2.0;
  timeScale = 0.001f;
  Play("wait screen nowhere timeout 5\n");
  EXPECT_NE(autoplay->GetFailure().find("within 100 s on the wall clock"), std::string::npos)
      << "twenty times the timeout: " << autoplay->GetFailure();
}

TEST_F(AutoplayStepsTest, AGameThatEndsBeforeThePlanFailsTheRun) {
  Play("wait 100 frames\nclick new\n", nullptr, [&](int frame) {
    if (frame == 3) {
      kernel.KillAllTasks();
    }
  });
  EXPECT_TRUE(autoplay->HasFailed());
  EXPECT_EQ(autoplay->GetFailure(),
            "Autoplay: test.plan line 1 (wait 100 frames): the game ended before the plan was done");
  EXPECT_EQ(CPAutoplay::GetExitStatus(), CPAutoplay::EXIT_FAILED);
}

TEST_F(AutoplayStepsTest, AFinishedPlanClosesTheGameAsTheCloseBoxDoes) {
  std::vector<WindowMessageType> seen;
  // The main window's procedure records each message before passing it to the application's
  // handler, so the test sees how the game is closed.
  windows.CreateMainWindow(WindowDesc{}, [&](const WindowMessage& message) {
    seen.push_back(message.type);
    return CPApplication::WindowProc(message);
  });
  Play("wait 2 frames\n");
  EXPECT_TRUE(autoplay->IsFinished());
  EXPECT_FALSE(autoplay->HasFailed());
  // Exactly one Close message, the same one the close box sends.
  EXPECT_EQ(seen, (std::vector<WindowMessageType>{WindowMessageType::Close}));
  EXPECT_LE(frameCount, 5) << "the game closes right after the last step";
}

TEST_F(AutoplayStepsTest, TheVariableNamesThePlanAndABrokenOneClosesTheGameFailing) {
  // Lists the running tasks as class@priority, so a check covers both which task was added and
  // where it runs.
  const auto running = [this]() {
    std::vector<std::string> names;
    for (const CPRef<IPTask>& task : kernel.GetRunningTasks()) {
      names.push_back(task->GetClassName() + "@" + std::to_string(task->GetPriority()));
    }
    return names;
  };
  // With the variable unset, AddAutoplayTask must add no task.
  unsetenv("KORDAVAN_AUTOPLAY");
  AddAutoplayTask(kernel);
  EXPECT_TRUE(running().empty()) << "without the variable there is no unattended player";

  folder->WriteFile("good.plan", "wait 2 frames\n");
  setenv("KORDAVAN_AUTOPLAY", "good.plan", 1);
  AddAutoplayTask(kernel);
  EXPECT_EQ(running(), (std::vector<std::string>{"CPAutoplay@11"})) << "the player runs just before the input task";
  // Nothing is queued before the loop runs; the Close must come from the finished plan.
  EXPECT_FALSE(windows.PeekMessage());
  // Runs the loop until the game closes.
  kernel.Execute();
  EXPECT_EQ(CPAutoplay::GetExitStatus(), 0) << "the plan played to its end and closed the game";

  // One plan fails to parse on its second line; the other names a file that was never written.
  const struct {
    const char* plan;
    const char* message;
  } broken[] = {
      {"wait 2 frames\nclick\n", "Autoplay: broken.plan: line 2: click takes a button"},
      {nullptr, "Autoplay: absent.plan: the plan cannot be read; the plan is refused"},
  };
  for (const auto& c : broken) {
    if (c.plan != nullptr) {
      folder->WriteFile("broken.plan", c.plan);
    }
    // Clears the status left by the successful run, so EXIT_FAILED here can only come from this
    // refusal.
    CPAutoplay::ResetExitStatus();
    setenv("KORDAVAN_AUTOPLAY", c.plan != nullptr ? "broken.plan" : "absent.plan", 1);
    LogRecorder log;
    // Captures stderr around AddAutoplayTask, since a refusal is reported there as well as in the
    // log.
    testing::internal::CaptureStderr();
    AddAutoplayTask(kernel);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(running().empty()) << "a refused plan is not played at all";
    EXPECT_EQ(CPAutoplay::GetExitStatus(), CPAutoplay::EXIT_FAILED);
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << "stderr names the fault: " << stderrText;
    EXPECT_TRUE(log.Contains(c.message)) << "so does the log";
    // The refusal queues a Close at once, without running the loop.
    ASSERT_TRUE(windows.PeekMessage());
    EXPECT_EQ(windows.GetMessage().type, WindowMessageType::Close) << "the game closes at once";
  }
  // Unset again so that the variable does not carry over into later tests.
  unsetenv("KORDAVAN_AUTOPLAY");
}

}  // namespace
