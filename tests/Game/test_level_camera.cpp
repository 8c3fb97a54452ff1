// The chase camera: where it puts the eye for a target, a yaw and a zoom,
// how the zoom eases, and that its camera is the one the game draws with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../Render/RenderTestSupport.h"
#include "Core/GlobalTimer.h"
#include "Game/World/PCamera.h"
#include "MathsMatchers.h"
#include "Render/PCamera.h"

namespace {

// Each test gets a new CPCamera. TearDown drops the reference and collects garbage so the camera
// is freed, then zeroes the shared deltaTime so no later test inherits a frame length.
class GameCameraTest : public ::testing::Test {
 protected:
  void TearDown() override {
    camera = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
  }
  CPRef<CPCamera> camera{new CPCamera()};
};

// Building the camera makes its perspective camera and sets it as CurrentGameCamera. The field of
// view is pi/3 (60 degrees) and yaw starts at -pi/2.
TEST_F(GameCameraTest, MakesTheLevelsPerspectiveCamera) {
  const CPPerspectiveCamera& lens = *camera->perspective;
  EXPECT_EQ(CurrentGameCamera, &lens) << "sprites face the level camera";
  EXPECT_FLOAT_EQ(lens.fieldOfView, 1.0471976f);
  EXPECT_EQ(lens.nearDistance, 1.0f);
  EXPECT_EQ(lens.farDistance, 500.0f);
  EXPECT_TRUE(lens.projectionDirty && lens.viewDirty);
  EXPECT_FLOAT_EQ(camera->yaw, -1.5707964f);
  EXPECT_EQ(camera->GetClassName(), "CPCamera");
}

TEST_F(GameCameraTest, TheEyeSitsBehindAndAboveTheTargetAtFortyDegrees) {
  const float pi = 3.14159265f;
  const struct {
    float yaw;
    float zoom;
    Vec3 eyeOffset;
    Vec3 up;
    const char* what;
  } cases[] = {
      {0.0f, 0.0f, Vec3(-19.2836f, 0.0f, 22.9813f), Vec3(0.7660f, 0.0f, 0.6428f), "looking along +x"},
      {pi / 2, 0.0f, Vec3(0.0f, -19.2836f, 22.9813f), Vec3(0.0f, 0.7660f, 0.6428f), "along +y: the eye on the -y side"},
      {pi, 0.0f, Vec3(19.2836f, 0.0f, 22.9813f), Vec3(-0.7660f, 0.0f, 0.6428f), "along -x"},
      {0.0f, -1.0f, Vec3(-38.5673f, 0.0f, 45.9627f), Vec3(0.7660f, 0.0f, 0.6428f), "a negative zoom backs away"},
  };
  for (const auto& c : cases) {
    // Each case resets the distance, and yaw and zoom equal their targets, so Update only places
    // the eye and neither turns nor eases.
    camera->distance = 30.0f;
    // Settled behind a car that faces the way the camera looks.
    camera->yaw = camera->targetYaw = c.yaw;
    camera->zoom = camera->targetZoom = c.zoom;
    camera->target = Vec3(5, -7, 0.1f);
    deltaTime = 0.02f;
    camera->Update();
    const CPPerspectiveCamera& lens = *camera->perspective;
    EXPECT_TRUE(Near(lens.eye - camera->target, c.eyeOffset, 1e-3f)) << c.what;
    EXPECT_TRUE(Near(lens.up, c.up, 1e-3f)) << c.what;
    EXPECT_EQ(lens.lookAt, camera->target) << c.what;
    // The dot product of up with the line of sight is zero, so up stays square to the sight at
    // every yaw.
    EXPECT_NEAR(Vec3Dot(lens.up, lens.lookAt - lens.eye), 0.0f, 1e-3f) << "up is square to the sight: " << c.what;
    EXPECT_FALSE(lens.viewDirty) << "the view was rebuilt: " << c.what;
  }
}

// The zoom moves toward its target at 5 per second, with the frame capped at 0.1 s. From 0 toward
// -1, a 0.02 s frame gives 5 × 0.02 = 0.1, and 0.1 s and 0.5 s frames both give 0.5. A zero frame
// leaves it at 0.
TEST_F(GameCameraTest, TheZoomEasesAtFiveAndALongFrameCountsAsATenth) {
  const struct {
    float frame;
    float expected;
  } cases[] = {{0.02f, -0.1f}, {0.1f, -0.5f}, {0.5f, -0.5f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    // The zoom is reset each case, so every case measures one step from 0.
    camera->zoom = 0.0f;
    camera->targetZoom = -1.0f;
    deltaTime = c.frame;
    camera->Update();
    EXPECT_NEAR(camera->zoom, c.expected, 1e-6f) << "a frame of " << c.frame << " s";
  }
}

// The camera swings in behind the car the short way round and settles there
// without swinging past; a long frame counts as a tenth of a second.
TEST_F(GameCameraTest, SwingsInBehindTheCarTheShortWayAndSettles) {
  const float pi = 3.14159265f;
  const struct {
    float from;
    float to;
    float frame;
    const char* what;
  } cases[] = {
      {1.0f, 3.0f, 0.02f, "a left turn"},
      {3.0f, 1.0f, 0.02f, "a right turn"},
      {6.0f, 0.3f, 0.02f, "across the end of the turn: the short way is up through 2 pi"},
      {0.3f, 6.0f, 0.02f, "and back down through 0"},
      {-1.5707964f, 3.0f * pi / 2.0f, 0.02f, "the same direction named two ways: no turn at all"},
      {1.0f, 1.0f + pi - 0.05f, 0.5f, "nearly behind, in long frames"},
  };
  for (const auto& c : cases) {
    camera->SetYaw(c.from);
    camera->targetYaw = WrapAngleTwoPi(c.to);
    deltaTime = c.frame;
    // dt copies the camera's 0.1 s cap, so the 3 s loop counts the time the camera actually sees.
    const float dt = std::min(c.frame, 0.1f);
    // turn is the signed short way between the wrapped angles. For 6.0 to 0.3 it is 0.3 + 2pi −
    // 6.0 ≈ +0.58, up through 2pi.
    const float turn = ShortTurn(WrapAngleTwoPi(c.from), WrapAngleTwoPi(c.to));
    float travelled = 0.0f;
    float farthest = 0.0f;
    float before = WrapAngleTwoPi(c.from);
    for (float t = 0.0f; t < 3.0f; t += dt) {
      camera->Update();
      // Summing the short turn of each step gives the total signed travel, unaffected by the wrap
      // at 2pi.
      travelled += ShortTurn(before, camera->yaw);
      before = camera->yaw;
      ASSERT_TRUE(camera->yaw >= 0.0f && camera->yaw <= 6.2831855f) << "kept within one turn: " << c.what;
      // farthest measures progress in the turn's own direction, so any swing past the target makes
      // it exceed |turn|.
      farthest = std::max(farthest, travelled * (turn < 0.0f ? -1.0f : 1.0f));
      // Within the first 0.1 s the travel must already have the sign of turn. This is skipped when
      // there is no turn at all.
      if (t < 0.1f && turn != 0.0f) {
        EXPECT_GT(travelled * turn, 0.0f) << "sets off the short way: " << c.what;
      }
    }
    EXPECT_NEAR(travelled, turn, 0.01f) << "settled behind the car: " << c.what;
    EXPECT_LT(farthest, std::fabs(turn) + 0.05f) << "without swinging past it: " << c.what;
  }
}

TEST_F(GameCameraTest, ASettledCameraHoldsAndANonsenseHeadingDoesNotMoveIt) {
  camera->SetYaw(2.0f);
  camera->targetYaw = 2.0f;
  deltaTime = 0.02f;
  camera->Update();
  EXPECT_FLOAT_EQ(camera->yaw, 2.0f) << "behind the car already";
  // A NaN target stands for a heading that cannot be read. Ten updates must leave yaw exactly
  // where it was.
  camera->targetYaw = NAN;
  for (int i = 0; i < 10; ++i) {
    camera->Update();
  }
  EXPECT_FLOAT_EQ(camera->yaw, 2.0f) << "a car whose heading cannot be read (on its side) leaves the camera be";
  // -pi/2 and 3pi/2 name the same direction, so after one update yaw reads 4.712389 with no turn.
  camera->SetYaw(-1.5707964f);
  camera->targetYaw = 4.712389f;
  camera->Update();
  EXPECT_NEAR(camera->yaw, 4.712389f, 1e-5f) << "kept within one turn, the same direction";
}

// Worked values: -1 wraps to 2pi − 1 = 5.2831855, and 7 wraps to 7 − 2pi = 0.7168145. An out of -1
// marks a case where only the range is checked.
TEST(GameCameraAngles, WrapIntoOneTurn) {
  const struct {
    float in;
    float out;
  } cases[] = {{-1.0f, 5.2831855f}, {7.0f, 0.7168145f}, {3.0f, 3.0f}, {1e30f, -1.0f}};
  for (const auto& c : cases) {
    const float wrapped = WrapAngleTwoPi(c.in);
    if (c.out >= 0.0f) {
      EXPECT_NEAR(wrapped, c.out, 1e-5f) << c.in;
    } else {
      EXPECT_TRUE(wrapped >= 0.0f && wrapped <= 6.2831855f) << "an absurd angle still comes back at once";
    }
  }
  // NaN is not wrapped into range; it comes back as NaN.
  EXPECT_TRUE(std::isnan(WrapAngleTwoPi(NAN)));
}

// RenderFixture supplies the render object whose queue the camera joins.
class GameCameraLayerTest : public RenderFixture {};

TEST_F(GameCameraLayerTest, AttachedToALayerItDrawsThatLayer) {
  CPRef<CPCamera> camera(new CPCamera());
  camera->AttachToLayer(16);
  // Layer 16 of the render queue now draws with this camera's perspective camera.
  EXPECT_EQ(render->GetRenderQueue().at(16).camera.Get(), camera->perspective.Get());
  camera = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_NE(CurrentGameCamera, nullptr) << "the layer keeps the camera it draws with alive";
}

}  // namespace
