// The options menu's settings, the frame timer's pause and slow motion, video
// clips, stopping a script and the small conversions, as scripts call them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Settings.h"
#include "GameScriptTestHelpers.h"
#include "Render/PAVIPlayer.h"
#include "Sound/NSound.h"

namespace {

class OptionsFunctionsTest : public GameScriptTest {
 protected:
  ~OptionsFunctionsTest() override {
    ResetSettingsToDefaults();
    deltaTime = 0.0f;
    timeScale = 1.0f;
    CNSound::SetFrequencyFactor(1.0f);
  }
};

// SetBrightness stores at least 0.05. Anything below it, negative, or not a number at all (nil, a
// table, NaN from 0/0) stores 0.05, while a numeric string such as "0.3" is read as its number.
TEST_F(OptionsFunctionsTest, BrightnessIsNeverBelowTheLeast) {
  struct BrightnessCase {
    const char* argument;
    float stored;
  };
  const BrightnessCase cases[] = {
      {"0.01", 0.05f}, {"0.05", 0.05f}, {"0.7", 0.7f},  {"\"0.3\"", 0.3f},
      {"-1", 0.05f},   {"nil", 0.05f},  {"{}", 0.05f}, {"0/0", 0.05f},
  };
  for (const BrightnessCase& c : cases) {
    // Starting each case at 0.5 shows that 0.05 was written by the call rather than left over from
    // the previous case.
    brightness = 0.5f;
    // An empty result means the call returned nothing and raised no error.
    EXPECT_EQ(CallInScript("SetBrightness(" + std::string(c.argument) + ")"), "") << c.argument;
    EXPECT_FLOAT_EQ(brightness, c.stored) << c.argument;
  }
  // GetBrightness reads back the value stored by the last case, "0/0", so 0.05. It is compared
  // with a tolerance because 0.05 has no exact float.
  EXPECT_EQ(CallInScript("math.abs(GetBrightness() - 0.05) < 1e-6"), "true");
}

// A value that is not finite is written to "config.cfg" as a word that reads
// back as 0 (a black screen, a silent game): the setting refuses it and keeps
// what it had. 1e39 is finite for the script but not once it is a float.
TEST_F(OptionsFunctionsTest, SettersRefuseValuesThatAreNotFinite) {
  struct Setting {
    const char* setter;
    float* variable;
  };
  // Each setter is paired with the global it writes, so one loop covers all four.
  const Setting settings[] = {
      {"SetMouse", &mouse},
      {"SetBrightness", &brightness},
      {"SetSoundVolume", &soundVolume},
      {"SetMusicVolume", &musicVolume},
  };
  for (const Setting& setting : settings) {
    // 1/0 and -1/0 are infinities in Lua. ±1e39 are finite doubles beyond the float range of about
    // 3.4e38, so they become infinite when converted.
    for (const char* value : {"1/0", "-1/0", "1e39", "-1e39"}) {
      *setting.variable = 0.25f;
      // The recorder lives for one iteration, so each refusal is looked for only in its own call's
      // log.
      LogRecorder log;
      EXPECT_EQ(CallInScript(std::string(setting.setter) + "(" + value + ")"), "") << setting.setter << value;
      EXPECT_EQ(*setting.variable, 0.25f) << setting.setter << "(" << value << ") is refused";
      EXPECT_TRUE(log.Contains(std::string(setting.setter) + ": ")) << "the refusal names the function";
    }
  }
  // SetDifficulty stores an int, so NaN from 0/0 is tried here as well; difficulty must stay 3 for
  // each value.
  for (const char* value : {"1/0", "-1/0", "0/0", "1e39"}) {
    difficulty = 3;
    CallInScript("SetDifficulty(" + std::string(value) + ")");
    EXPECT_EQ(difficulty, 3) << "SetDifficulty(" << value << ") is refused";
  }
  // The loop above tries only infinities and overflow on the float setters; NaN is checked here on
  // the mouse.
  mouse = 0.25f;
  CallInScript("SetMouse(0/0)");
  EXPECT_EQ(mouse, 0.25f) << "NaN is not a value either";
}

// What a script sets in the options is what the next start reads from
// "config.cfg": a value the file would not keep is refused when it is set,
// rather than lost at the next start.
TEST_F(OptionsFunctionsTest, WhatTheSettersKeepIsReadBackAtTheNextStart) {
  // Mouse values of -1 and below are refused. So is -0.9999999, whose written form "-1" the load
  // would refuse. Volumes must lie in [0, 1], while a brightness of 0.01 is raised to 0.05 rather
  // than refused.
  const struct {
    const char* call;
    float* variable;
    float kept;  // the setting after the call; 0.25 is where it was
  } cases[] = {
      {"SetBrightness(2)", &brightness, 2.0f},
      {"SetBrightness(1e30)", &brightness, 1e30f},
      {"SetBrightness(0.01)", &brightness, 0.05f},
      {"SetMouse(20)", &mouse, 20.0f},
      {"SetMouse(-0.75)", &mouse, -0.75f},
      {"SetMouse(-1)", &mouse, 0.25f},
      {"SetMouse(-3)", &mouse, 0.25f},
      {"SetMouse(-0.9999999)", &mouse, 0.25f},  // written as "-1"
      {"SetSoundVolume(1)", &soundVolume, 1.0f},
      {"SetSoundVolume(1.5)", &soundVolume, 0.25f},
      {"SetMusicVolume(0)", &musicVolume, 0.0f},
      {"SetMusicVolume(-0.1)", &musicVolume, 0.25f},
  };
  // Each case sets by script, saves, overwrites the global with -7 and loads, so the value found
  // afterwards can only come from the file.
  for (const auto& c : cases) {
    // Resetting first keeps earlier cases' values out of the saved file.
    ResetSettingsToDefaults();
    *c.variable = 0.25f;
    log.Clear();
    CallInScript(c.call);
    EXPECT_EQ(*c.variable, c.kept) << c.call;
    // An expected 0.25 marks a refused call, which must be logged with this phrase.
    if (c.kept == 0.25f) {
      EXPECT_TRUE(log.Contains("outside what the setting can keep")) << c.call << " is refused with a word";
    }
    CPSettingsManager manager;
    ASSERT_EQ(manager.Save("config.cfg"), S_OK);
    *c.variable = -7.0f;
    log.Clear();
    manager.Load("config.cfg");
    EXPECT_FLOAT_EQ(*c.variable, c.kept) << c.call << ": the next start reads what was kept";
    // A "cannot be used" message would mean the file holds a value the setter kept but the load
    // rejects.
    EXPECT_FALSE(log.Contains("cannot be used")) << c.call;
  }
}

TEST_F(OptionsFunctionsTest, SettingsReadAndWrittenByTheOptionsMenu) {
  // With the default settings, mouse reads 0, the resolution 640 and difficulty false.
  ExpectCalls({
      {"GetMouse()", "0"},
      {"GetCurrentResolution()", "640"},
      {"GetDifficulty()", "false"},
  });
  struct DifficultyCase {
    const char* argument;
    int stored;
    const char* answer;
  };
  // GetDifficulty answers true for any nonzero stored difficulty. Arguments are truncated toward
  // zero (0.9 gives 0, -1.5 gives -1), numeric strings are read as numbers, nil stores 0, and 1e12
  // is clamped to 2147483647.
  const DifficultyCase cases[] = {
      {"2", 2, "true"},    {"0.9", 0, "false"}, {"-1.5", -1, "true"},
      {"\"3\"", 3, "true"}, {"nil", 0, "false"}, {"1e12", 2147483647, "true"},
  };
  for (const DifficultyCase& c : cases) {
    // The result depends on the SetDifficulty text, so that text runs before GetDifficulty is
    // evaluated.
    EXPECT_EQ(CallInScript("GetDifficulty()", "SetDifficulty(" + std::string(c.argument) + ")"), c.answer)
        << c.argument;
    EXPECT_EQ(difficulty, c.stored) << c.argument;
  }
  // GetCurrentResolution answers with the screenWidth global.
  screenWidth = 1024;
  EXPECT_EQ(CallInScript("GetMouse()", "SetMouse(0.5)"), "0.5");
  EXPECT_EQ(CallInScript("GetCurrentResolution()"), "1024");
}

TEST_F(OptionsFunctionsTest, SmallConversions) {
  // GetChar reduces its argument modulo 256 (321 and -191 both give 65, 'A') and truncates
  // fractions. It returns "" for 0, 256 and nil, and byte 200 comes back as a one-byte string.
  // GetInt truncates toward zero and clamps to the int maximum. SetKills accepts odd arguments
  // silently.
  ExpectCalls({
      {"GetChar(65)", "'A'"},
      {"GetChar(321)", "'A'"},
      {"GetChar(-191)", "'A'"},
      {"GetChar(66.9)", "'B'"},
      {"GetChar(\"67\")", "'C'"},
      {"GetChar(0)", "''"},
      {"GetChar(256)", "''"},
      {"GetChar(nil)", "''"},
      {"string.byte(GetChar(200))", "200"},
      {"GetInt(-2.7)", "-2"},
      {"GetInt(2.7)", "2"},
      {"GetInt(\"5.9\")", "5"},
      {"GetInt(nil)", "0"},
      {"GetInt(1e12)", "2147483647"},
      {"SetKills(1, \"a\", {})", ""},
      {"SaveLog(\"a line for the log\")", ""},
  });
  // SaveLog's text goes to the log the fixture records.
  EXPECT_TRUE(log.Contains("a line for the log"));
}

TEST_F(OptionsFunctionsTest, TheTimerPairPausesAndResumesTheFrameClock) {
  // With no CPGlobalTimer in a kernel, IsTimerStopped answers false.
  EXPECT_EQ(CallInScript("IsTimerStopped()"), "false") << "no timer at all";

  CPKernel kernel;
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  ASSERT_TRUE(kernel.AddTask(timer));
  // A nonzero frame time, so that stopping visibly zeroes it.
  deltaTime = 0.5f;
  EXPECT_EQ(CallInScript("IsTimerStopped()", "StopGlobalTimer()"), "true");
  EXPECT_EQ(deltaTime, 0.0f) << "nothing moves from this frame on";
  // Stopping only flags the timer for removal; it stays a task until the kernel's pass.
  EXPECT_TRUE(timer->CanKill()) << "the kernel takes the timer out at its next pass";

  EXPECT_EQ(CallInScript("IsTimerStopped()", "StartGlobalTimer()"), "false") << "at once";
  EXPECT_TRUE(timer->IsStarted());

  // The count is taken while the timer runs, so a second start that added a task would show here.
  const size_t tasks = kernel.GetRunningTasks().size();
  CallInScript("StartGlobalTimer()");
  EXPECT_EQ(kernel.GetRunningTasks().size(), tasks) << "a running timer is not added again";
}

// ClearTimer and ClearGlobalTimer both zero the frame time and set the time scale back to 1. Only
// ClearGlobalTimer also puts the sound frequency factor back to 1.
TEST_F(OptionsFunctionsTest, ClearingTheTimerEndsSlowMotion) {
  deltaTime = 0.25f;
  timeScale = 0.3f;
  CNSound::SetFrequencyFactor(0.5f);
  CallInScript("ClearTimer()");
  EXPECT_EQ(deltaTime, 0.0f);
  EXPECT_EQ(timeScale, 1.0f);
  EXPECT_EQ(CNSound::GetFrequencyFactor(), 0.5f) << "ClearTimer leaves the sounds' pitch";

  deltaTime = 0.25f;
  timeScale = 0.3f;
  CallInScript("ClearGlobalTimer()");
  EXPECT_EQ(deltaTime, 0.0f);
  EXPECT_EQ(timeScale, 1.0f);
  EXPECT_EQ(CNSound::GetFrequencyFactor(), 1.0f) << "sounds play at their own pitch again";
}

// PlayVideo puts this player into the kernel at priority 400 even when the file is missing. The
// player then reports the end exactly once.
TEST_F(OptionsFunctionsTest, AMissingClipStillEndsWithOneVideoEnd) {
  ManualClock clock;
  CPKernel kernel;
  CPRef<CPAVIPlayer> player(new CPAVIPlayer());
  EXPECT_EQ(CallInScript("PlayVideo(\"missing.mpg\")"), "");
  EXPECT_TRUE(kernel.IsRunning(player.Get())) << "the player runs whatever the clip";
  EXPECT_EQ(player->GetPriority(), 400);
  // Three updates of 0.02 s each; the end command must appear once across all of them, not once
  // per update.
  for (int frame = 0; frame < 3; ++frame) {
    clock.AdvanceSeconds(0.02);
    player->Update();
  }
  EXPECT_EQ(TakeGameMenuCommands(), std::vector<std::string>{"video_end:"}) << "once, to the interface scripts";

  // StopVideo flags the player for removal.
  EXPECT_EQ(CallInScript("StopVideo()"), "");
  EXPECT_TRUE(player->CanKill());
  // Arguments that are not strings leave the call with the result ExpectCalls prints as "<ended>".
  ExpectCalls({{"PlayVideo(nil)", "<ended>"}, {"PlayVideo({})", "<ended>"}});
}

// StopScript flags a script for removal. A nil argument, or a null parent object, is ignored and
// the caller carries on.
TEST_F(OptionsFunctionsTest, StopScriptEndsAScriptAtTheKernelsNextPass) {
  CPRef<CPLuaScript> other = MakeScript("other", "while true do Update() end");
  manager.FileScript("other", other, {});
  // The caller reaches "other" through StringToPointer of its object id.
  CPRef<CPLuaScript> caller =
      MakeScript("caller", "StopScript(nil) StopScript(GetParentObject(nil)) StopScript(StringToPointer(\"" +
                               std::to_string(other->GetObjectId()) + "\")) Update()");
  // One update runs the caller's chunk up to its Update().
  caller->Update();
  EXPECT_FALSE(caller->CanKill()) << "null scripts are ignored";
  EXPECT_TRUE(other->CanKill());
  // "other" is still started; it keeps running until the kernel removes it.
  EXPECT_TRUE(other->IsStarted()) << "only flagged: the kernel stops it";

  // A script can stop itself through globalObject.
  CPRef<CPLuaScript> self = MakeScript("self", "StopScript(globalObject) Update()");
  self->Update();
  EXPECT_TRUE(self->CanKill());
}

}  // namespace
