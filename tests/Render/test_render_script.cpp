// The engine script functions that reach the render task.
#include <gtest/gtest.h>

#include "../Script/ScriptTestHelpers.h"
#include "RenderTestSupport.h"

namespace {

using RenderScriptTest = RenderFixture;

// SetFade takes a level from 0 to 1, and the render task keeps it scaled to 256: 0.25 gives 64,
// and 7 is clamped to 1 and gives 256.
TEST_F(RenderScriptTest, SetFadeReachesTheRenderTaskClamped) {
  CPRef<CPLuaScript> script = MakeScript("fade", "SetFade(0.25) Update() SetFade(7)");
  // The first Update stops at the script's own Update(), so only SetFade(0.25) has run; the second
  // Update carries on to SetFade(7).
  script->Update();
  EXPECT_FLOAT_EQ(render->GetFade(), 64.0f) << "a quarter of the full 256";
  script->Update();
  EXPECT_FLOAT_EQ(render->GetFade(), 256.0f) << "above 1 acts as 1";
}

TEST_F(RenderScriptTest, DumpObjectsEndsWithTheTwelveQueueCounters) {
  LogRecorder log;
  CPRef<CPLuaScript> script = MakeScript("dump", "DumpObjects()");
  script->Update();
  const std::vector<std::string> expected = {"Render nodes - ", "Added render nodes - ", "Deleted render nodes - ",
                                             "texture nodes - ", "Added texture nodes - ",
                                             "Deleted texture nodes - ", "effect nodes - ", "Added effect nodes - ",
                                             "Deleted effect nodes - ", "layer nodes - ", "Added layer nodes - ",
                                             "Deleted layer nodes - "};
  const std::vector<std::string>& lines = log.Lines();
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const std::string& line = lines[lines.size() - expected.size() + i];
    EXPECT_EQ(line.rfind(expected[i], 0), 0u) << "counter " << i << " reads: " << line;
  }
  EXPECT_NE(lines.back().find("\n\n\n"), std::string::npos) << "each group ends with two blank lines";
}

}  // namespace
