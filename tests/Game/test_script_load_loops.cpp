// A script step that does nothing but load levels and save and load games,
// one call after the other: each call counts what it takes up to a tenth of
// the step's time, and the step ends once that count passes the step's
// time, wherever the watch's looks fall (they nearly always fall inside a
// call). The step's time is lowered here, so that every call takes longer
// than its share and the loop meets the watch within a second or so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LevelLoadTestHelpers.h"
#include "Platform/ThreadClock.h"
#include "Script/ScriptWatch.h"

namespace {

constexpr double STEP_SECONDS = 0.05;

class ScriptLoadLoopsTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    LevelFileData file = LevelOfSize(200, 200);
    file.objects.push_back({"player", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
    for (int i = 0; i < 12; ++i) {
      AddObject(file, "crate", Vec3(static_cast<float>(i * 6 - 36), 20.0f, 1.0f));
    }
    WriteLevel("loop", file);
  }

  void TearDown() override {
    CPScriptWatch::GetInstance().SetStepSeconds(CPScriptWatch::STEP_SECONDS);
    LevelFixture::TearDown();
  }

  // Runs one step of the script; the processor seconds it took.
  static double TimedStep(const CPRef<CPLuaScript>& script) {
    const CPThreadClock clock;
    const double start = clock.Seconds();
    script->Update();
    return clock.Seconds() - start;
  }

  LogRecorder log;
};

TEST_F(ScriptLoadLoopsTest, ALoopOfLoadsSavesOrBothEndsWithinTheStepsTime) {
  // What one call takes here, unbounded.
  CPScriptWatch::GetInstance().SetStepSeconds(UNTIMED_STEP_SECONDS);
  double longest = 0.0;
  for (const char* call : {"InitLevel('loop')", "SaveGame('save1.sav')", "LoadGame('save1.sav')"}) {
    longest = std::max(longest, TimedStep(MakeScript("once", call)));
  }
  ASSERT_FALSE(log.Contains("ran past its time"));

  CPScriptWatch::GetInstance().SetStepSeconds(STEP_SECONDS);
  const int most = 4000;
  const struct {
    const char* what;
    const char* calls;
  } cases[] = {
      {"levels", "InitLevel('loop')"},
      {"saves", "SaveGame('save1.sav')"},
      {"levels, saves and loads", "InitLevel('loop') SaveGame('save1.sav') LoadGame('save1.sav')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    CPRef<CPLuaScript> loop =
        MakeScript("loop", "for i = 1, " + std::to_string(most) + " do " + c.calls + " rounds = i end after = true");
    const double took = TimedStep(loop);
    const double rounds = GlobalNumber(loop, "rounds");
    EXPECT_TRUE(log.Contains("loop: the script's step ran past its time without yielding"));
    EXPECT_FALSE(GlobalFlag(loop, "after"));
    EXPECT_LT(rounds, most / 2) << "the loop was not stopped by the watch";
    // The step runs its time, or ten calls or so of what each takes when
    // that is more than its share; five times that is allowed.
    const double allowed = std::max(STEP_SECONDS, longest / CPScriptWatch::HEAVY_WORK_PART + longest);
    EXPECT_LE(took, 5 * allowed) << "the step ran " << took << " s of processor time after " << rounds
                                 << " rounds; the longest call took " << longest << " s";
    IPMMObject::CollectGarbage();
  }
}

}  // namespace
