// Cameras: what UpdateMatrices recomputes, box visibility against the
// frustum, and the game camera pointer outliving no camera.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/Settings.h"
#include "Render/PCamera.h"

namespace {

// Each test gets a new camera at the origin, looking along +y with +z up, field of view 1, near 1
// and far 100. Its matrices and planes come from one UpdateMatrices call, and the tests compare
// against them.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = new CPPerspectiveCamera();
    // At the origin looking along +y (forward in the z-up world).
    camera->eye = Vec3(0, 0, 0);
    camera->lookAt = Vec3(0, 1, 0);
    camera->up = Vec3(0, 0, 1);
    camera->fieldOfView = 1.0f;
    camera->nearDistance = 1.0f;
    camera->farDistance = 100.0f;
    // Both flags are raised so that the first UpdateMatrices builds the view, the projection and
    // the frustum planes together.
    camera->viewDirty = true;
    camera->projectionDirty = true;
    camera->UpdateMatrices();
  }
  // The reference is dropped before CollectGarbage runs, so the collector can reclaim the camera
  // at the end of every test.
  void TearDown() override {
    camera = nullptr;
    IPMMObject::CollectGarbage();
  }
  CPRef<CPPerspectiveCamera> camera;
};

// The eye moves but viewDirty stays false, so UpdateMatrices must leave the near plane exactly as
// it was.
TEST_F(CameraTest, NothingChangesWithoutADirtyFlag) {
  const Plane before = camera->GetPlane(FRUSTUM_NEAR);
  camera->eye = Vec3(50, 50, 50);
  camera->UpdateMatrices();
  EXPECT_EQ(camera->GetPlane(FRUSTUM_NEAR), before) << "placement changes wait for the view flag";
}

// Only projectionDirty is raised. The view matrix ignores the unflagged eye move, the projection
// and planes are rebuilt for the narrower lens, and the flag is cleared.
TEST_F(CameraTest, ALensChangeLeavesTheViewAlone) {
  const Mat4 view = camera->GetViewMatrix();
  const Mat4 projection = camera->GetProjectionMatrix();
  const Plane left = camera->GetPlane(FRUSTUM_LEFT);
  camera->eye = Vec3(3, 0, 0);  // not flagged
  camera->fieldOfView = 0.5f;
  camera->projectionDirty = true;
  camera->UpdateMatrices();
  EXPECT_EQ(camera->GetViewMatrix(), view);
  EXPECT_NE(camera->GetProjectionMatrix(), projection);
  EXPECT_NE(camera->GetPlane(FRUSTUM_LEFT), left) << "the planes follow the new lens";
  EXPECT_FALSE(camera->projectionDirty);
}

// The fixture's frustum covers y from 1 to 100 in front of the eye. A box counts as visible when
// any part of it is inside, so a box that straddles the near plane at y 1 is still drawn.
TEST_F(CameraTest, BoxVisibility) {
  const struct {
    const char* what;
    Vec3 min;
    Vec3 max;
    bool visible;
  } kCases[] = {
      {"in front", Vec3(-1, 9, -1), Vec3(1, 11, 1), true},
      {"straddling the near plane", Vec3(-0.2f, 0.5f, -0.2f), Vec3(0.2f, 1.5f, 0.2f), true},
      {"behind the eye", Vec3(-1, -5, -1), Vec3(1, -3, 1), false},
      {"far to the left", Vec3(-100, 9, -1), Vec3(-90, 11, 1), false},
      {"beyond the far plane", Vec3(-1, 200, -1), Vec3(1, 210, 1), false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(camera->IsBoxVisible(c.min, c.max), c.visible) << c.what;
  }
}

// An eye on the look-at point gives no view direction. The update keeps the earlier view, near
// plane and left plane, none of them NaN, so culling goes on working.
TEST_F(CameraTest, EyeOnTheLookAtPointKeepsThePreviousMatrices) {
  const Mat4 view = camera->GetViewMatrix();
  const Plane nearPlane = camera->GetPlane(FRUSTUM_NEAR);
  camera->eye = camera->lookAt;
  camera->viewDirty = true;
  camera->UpdateMatrices();
  EXPECT_EQ(camera->GetViewMatrix(), view) << "a singular view is refused";
  EXPECT_EQ(camera->GetPlane(FRUSTUM_NEAR), nearPlane);
  EXPECT_FALSE(std::isnan(camera->GetPlane(FRUSTUM_LEFT).a));
  EXPECT_TRUE(camera->IsBoxVisible(Vec3(-1, 9, -1), Vec3(1, 11, 1))) << "culling still works with the old planes";
}

// The global screenWidth is read only when the projection is rebuilt. It is put back at the end,
// which still happens after a failed EXPECT, so other tests see the saved width.
TEST_F(CameraTest, TheScreenSizeReachesTheProjectionOnlyAtTheNextLensUpdate) {
  const int savedWidth = screenWidth;
  const Mat4 projection = camera->GetProjectionMatrix();
  screenWidth = savedWidth * 2;
  camera->viewDirty = true;
  camera->UpdateMatrices();
  EXPECT_EQ(camera->GetProjectionMatrix(), projection);
  camera->projectionDirty = true;
  camera->UpdateMatrices();
  EXPECT_NE(camera->GetProjectionMatrix(), projection);
  screenWidth = savedWidth;
}

// CurrentGameCamera is a plain pointer. Collecting an unrelated camera leaves it alone, and
// collecting the camera it points at resets it to null.
TEST(GameCameraTest, ACameraThatGoesTakesTheGameCameraPostWithIt) {
  CPRef<CPPerspectiveCamera> game(new CPPerspectiveCamera());
  CPRef<CPPerspectiveCamera> other(new CPPerspectiveCamera());
  CurrentGameCamera = game.Get();
  other = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_EQ(CurrentGameCamera, game.Get()) << "another camera's end leaves the game camera alone";
  game = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_EQ(CurrentGameCamera, nullptr) << "sprites, particles and decals never reach a destroyed camera";
}

}  // namespace
