// Texture animations: the four kinds, their factory's checks, wrapping and clones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Render/PTextureAnimation.h"
#include "TestSupport.h"

namespace {

// Only tex0 is set; the tests built on this helper check only tex0 of the output.
Vertex48 VertexWithTex(float u, float v) {
  Vertex48 vertex;
  vertex.tex0 = Vec2(u, v);
  return vertex;
}

// Runs count frames of dt seconds through the animation, returning the last output.
Vertex48 RunFrames(CPTexAnim& animation, const Vertex48& input, int count, float dt) {
  Vertex48 out;
  // Apply reads the global deltaTime, and each call advances the animation by it, so count calls
  // add count times dt seconds: 7 calls of 0.05 give the 0.35 s traced below.
  deltaTime = dt;
  for (int i = 0; i < count; ++i) {
    // Each call writes one vertex into out and overwrites the last, so only the final frame's
    // result comes back.
    animation.Apply(&out, &input, 1);
  }
  // Cleared so a later Apply outside this helper sees no time pass.
  deltaTime = 0.0f;
  return out;
}

class TextureAnimationTest : public ::testing::Test {
 protected:
  // Leaves the global step at zero for the next test, whatever this one set.
  void TearDown() override { deltaTime = 0.0f; }
  // Captures log lines so each case can count the factory's complaints.
  LogRecorder log;
};

TEST_F(TextureAnimationTest, FactoryChecksKindAndParameters) {
  struct Case {
    std::string kind;
    std::vector<std::string> params;
    bool made;
    std::string logStart;  // the first bytes of the expected line, in the game's code page; empty: no line
  };
  const std::string countLine = "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5";   // "wrong number..."
  const std::string effectLine = "\xDD\xF4\xF4\xE5\xEA\xF2";                            // "effect..."
  // Kinds match without regard to case ("ANIM" is accepted). Each kind needs its own parameter
  // count: anim 3, flick 3, movingtex 2, fade 1. A wrong count gives the count line. A
  // non-numeric, zero or negative value gives the effect line. An unknown kind gives null and logs
  // nothing.
  const Case cases[] = {
      {"ANIM", {"4", "2", "10"}, true, ""},
      {"anim", {"4", "2"}, false, countLine},
      {"anim", {"4", "x", "10"}, false, effectLine},
      {"anim", {"0", "2", "10"}, false, effectLine},
      {"anim", {"4", "-1", "10"}, false, effectLine},
      {"flick", {"2", "0", "255"}, true, ""},
      {"flick", {"2", "0"}, false, countLine},
      {"movingtex", {"0.5", "0"}, true, ""},
      {"movingtex", {"a", "0"}, false, effectLine},
      {"fade", {"100"}, true, ""},
      {"fade", {}, false, countLine},
      {"wobble", {"1"}, false, ""},
  };
  for (const Case& c : cases) {
    // Cleared per case so each case's lines are counted alone.
    log.Clear();
    const bool made = CreateTexAnim(c.kind, c.params) != nullptr;
    EXPECT_EQ(made, c.made) << c.kind << " with " << c.params.size() << " parameters";
    if (c.logStart.empty()) {
      EXPECT_TRUE(log.Lines().empty()) << c.kind << ": no log line expected";
    } else {
      ASSERT_EQ(log.Lines().size(), 1u) << c.kind << ": one complaint expected";
      // rfind from position 0 can only match at the start, so this is a prefix check.
      EXPECT_EQ(log.Lines()[0].rfind(c.logStart, 0), 0u) << c.kind << ": the line names the fault";
    }
  }
}

TEST_F(TextureAnimationTest, SheetShowsTheFrameOfTheElapsedTime) {
  // Four columns, two rows, ten frames a second: a cell is 1/4 wide and 1/2 tall. The input
  // coordinate is scaled into the cell and shifted by its origin.
  auto animation = CreateTexAnim("anim", {"4", "2", "10"});
  ASSERT_TRUE(animation);
  // 7 frames of 0.05 s: 0.35 s at 10 frames a second is frame 3, origin (0.75, 0).
  const Vertex48 out = RunFrames(*animation, VertexWithTex(1.0f, 1.0f), 7, 0.05f);
  EXPECT_NEAR(out.tex0.x, 1.0f, 1e-5f) << "u = 0.75 + 1 / 4";
  EXPECT_NEAR(out.tex0.y, 0.5f, 1e-5f) << "v = 0 + 1 / 2";
  // 0.5 s more: 0.85 s is frame 8, which wraps to frame 0.
  const Vertex48 wrapped = RunFrames(*animation, VertexWithTex(0.0f, 0.0f), 10, 0.05f);
  // Time carries on from the first run: 17 calls of 0.05 s is 0.85 s, frame 8, and 8 modulo the 8
  // cells is frame 0 again.
  EXPECT_NEAR(wrapped.tex0.x, 0.0f, 1e-5f);
  EXPECT_NEAR(wrapped.tex0.y, 0.0f, 1e-5f);
}

// Sheet sizes from data are capped like the particle sheets: a typing error
// must not ask for gigabytes of frame origins nor overflow their count.
TEST_F(TextureAnimationTest, SheetsBeyondTheCapShowTheirWholeTexture) {
  // 256 x 256 is exactly 65,536 cells and still pages. Every larger product falls back to a single
  // cell with one log line. That includes products past 32-bit range, such as 50000 squared
  // (2.5e9) or 2147483647 x 2.
  const struct {
    const char* cols;
    const char* rows;
    int frames;
  } cases[] = {
      {"256", "256", 65536},  // the largest sheet that still pages
      {"257", "256", 1},
      {"30000", "30000", 1},
      {"50000", "50000", 1},  // beyond a signed 32-bit product
      {"2147483647", "2", 1},
  };
  for (const auto& c : cases) {
    log.Clear();
    std::unique_ptr<CPTexAnim> made = CreateTexAnim("anim", {c.cols, c.rows, "10"});
    // The factory still returns a sheet when the size is capped, only with one frame.
    auto* sheet = dynamic_cast<CPTexAnimFrames*>(made.get());
    ASSERT_NE(sheet, nullptr) << c.cols << " x " << c.rows;
    EXPECT_EQ(sheet->GetFrameCount(), c.frames) << c.cols << " x " << c.rows;
    EXPECT_EQ(log.Lines().size(), c.frames == 1 ? 1u : 0u) << c.cols << " x " << c.rows << ": the cap is logged";
    const Vertex48 out = RunFrames(*sheet, VertexWithTex(1.0f, 1.0f), 7, 0.05f);
    if (c.frames == 1) {
      EXPECT_EQ(out.tex0.x, 1.0f) << c.cols << " x " << c.rows << ": one cell is the whole texture";
      EXPECT_EQ(out.tex0.y, 1.0f);
    } else {
      // 0.35 s at 10 frames a second is frame 3. Its origin 3/256 plus a cell width of 1/256 for u
      // = 1 gives 4/256.
      EXPECT_NEAR(out.tex0.x, 4.0f / 256.0f, 1e-6f) << "frame 3 of the big sheet";
    }
  }
}

TEST_F(TextureAnimationTest, SheetCloneOutlivesItsSource) {
  // Two by two at one frame a second. After the first second it shows frame 1, origin (0.5, 0).
  auto animation = CreateTexAnim("anim", {"2", "2", "1"});
  ASSERT_TRUE(animation);
  RunFrames(*animation, VertexWithTex(0, 0), 1, 1.0f);
  std::unique_ptr<CPTexAnim> clone = animation->Clone();
  // Destroying the source checks that the clone shares no frame table with it.
  animation.reset();
  // It continues from frame 1: one second later it shows frame 2, origin (0, 0.5).
  const Vertex48 out = RunFrames(*clone, VertexWithTex(0, 0), 1, 1.0f);
  EXPECT_NEAR(out.tex0.x, 0.0f, 1e-5f);
  EXPECT_NEAR(out.tex0.y, 0.5f, 1e-5f) << "the clone keeps the time and its own frame table";
}

TEST_F(TextureAnimationTest, MovingTextureScrollsAndWraps) {
  CPTexAnimMove move(0.5f, 0.0f);
  // A zero step reads the starting offset without moving it. The start is only required to lie in
  // 0..1, not to be 0.
  move.Update(0.0f);
  const float start = move.GetOffsetU();
  ASSERT_GE(start, 0.0f);
  ASSERT_LE(start, 1.0f);
  const Vertex48 out = RunFrames(move, VertexWithTex(0.25f, 0.75f), 1, 0.5f);
  // The expectation goes through the same wrap, so a start near 1 still compares correctly.
  const float expected = WrapTextureOffset(start + 0.25f);
  EXPECT_NEAR(move.GetOffsetU(), expected, 1e-5f) << "half a second at 0.5 per second adds 0.25";
  EXPECT_NEAR(out.tex0.x, 0.25f + expected, 1e-5f);
  EXPECT_FLOAT_EQ(out.tex0.y, 0.75f) << "v does not move at speed 0";
}

TEST_F(TextureAnimationTest, OffsetWrapping) {
  const struct {
    float in;
    float out;
  } cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {2.25f, 0.25f}, {-0.25f, 0.75f}, {-1.0f, 0.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(WrapTextureOffset(c.in), c.out, 1e-6f) << "offset " << c.in;
  }
  // At 3e12 a float has no fractional part left, so only the range is checked.
  const float huge = WrapTextureOffset(3.0e12f);
  EXPECT_GE(huge, 0.0f) << "a huge offset comes back into 0..1 at once";
  EXPECT_LE(huge, 1.0f);
  // Speeds of 1e30 over 1e6 s move the offsets far beyond any float fraction; they must still land
  // in 0..1.
  CPTexAnimMove fast(1.0e30f, -1.0e30f);
  fast.Update(1.0e6f);
  EXPECT_GE(fast.GetOffsetU(), 0.0f);
  EXPECT_LE(fast.GetOffsetV(), 1.0f);
}

TEST_F(TextureAnimationTest, FadeLowersAlphaAndResets) {
  auto fade = CreateTexAnim("fade", {"100"});
  ASSERT_TRUE(fade);
  Vertex48 input;
  // Colour is ARGB. The output's colour channels come out white whatever the input's are.
  input.diffuse = 0xFF102030u;
  // 4 x 0.25 s is one second. At 100 a second alpha falls from 255 to 155, 0x9B.
  const Vertex48 afterOne = RunFrames(*fade, input, 4, 0.25f);
  EXPECT_EQ(afterOne.diffuse, 0x9BFFFFFFu) << "alpha 155 after one second, white";
  // 2 x 0.8 s more makes 2.6 s. 255 - 260 would be negative, and alpha holds at 0.
  const Vertex48 gone = RunFrames(*fade, input, 2, 0.8f);
  EXPECT_EQ(gone.diffuse, 0x00FFFFFFu) << "alpha stays at 0 from 2.55 s on";
  fade->Reset();
  // A zero step applies the animation without advancing it, showing the reset state.
  const Vertex48 back = RunFrames(*fade, input, 1, 0.0f);
  EXPECT_EQ(back.diffuse, 0xFFFFFFFFu) << "Reset brings alpha back to 255";
}

TEST_F(TextureAnimationTest, FlickMapsTheNormalIntoTheSecondCoordinates) {
  auto flick = CreateTexAnim("flick", {"2", "0", "255"});
  ASSERT_TRUE(flick);
  Vertex48 input;
  // A normal straight along z lands in the centre of the second coordinates for any step, even 7
  // s.
  input.normal = Vec3(0, 0, 1);
  for (float dt : {0.0f, 0.3f, 7.0f}) {
    const Vertex48 out = RunFrames(*flick, input, 1, dt);
    EXPECT_FLOAT_EQ(out.tex1.x, 0.5f) << "whatever the time";
    EXPECT_FLOAT_EQ(out.tex1.y, 0.5f);
  }
}

}  // namespace
