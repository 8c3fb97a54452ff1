// SetSceneCamera: the camera of a scene that is no level (the menu's
// backdrop), placed by a script on the layer the level's camera takes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Script/ScriptTestHelpers.h"
#include "Game/World/PLevel.h"
#include "Render/PCamera.h"
#include "RenderTestSupport.h"

namespace {

class SceneCameraTest : public RenderFixture {
 protected:
  // Collects the objects the test released before the base fixture's own teardown runs.
  void TearDown() override {
    IPMMObject::CollectGarbage();
    RenderFixture::TearDown();
  }

  void Run(const std::string& code) {
    CPRef<CPLuaScript> script = MakeScript("scene", code);
    script->Update();
    // CanKill stays false even for bad arguments: a call that is rejected still leaves the script
    // running.
    EXPECT_FALSE(script->CanKill()) << code << ": the call does not end the script";
  }

  // The camera the world layers are drawn through (that of layer 16), if any.
  CPPerspectiveCamera* WorldCamera() const {
    const auto& queue = render->GetRenderQueue();
    // Returns null when layer 16 is absent, has no camera, or has a camera that is not a
    // perspective camera.
    const auto layer = queue.find(SHADOW_LAYER);
    if (layer == queue.end() || !layer->second.camera) {
      return nullptr;
    }
    return dynamic_cast<CPPerspectiveCamera*>(layer->second.camera.Get());
  }
};

TEST_F(SceneCameraTest, PlacesOneCameraOverTheWorldLayersAndMovesItAtEachCall) {
  // The arguments are the eye's x, y, z, the look-at point's x, y, z, then the field of view: eye
  // (22, 0, 10), looking at (0, 0, 1), lens 1.0.
  Run("SetSceneCamera(22, 0, 10, 0, 0, 1, 1.0)");
  CPPerspectiveCamera* camera = WorldCamera();
  ASSERT_NE(camera, nullptr) << "the world layers have a camera";
  EXPECT_EQ(CurrentGameCamera, camera) << "sprites and particles face it";
  EXPECT_FLOAT_EQ(camera->eye.x, 22.0f);
  EXPECT_FLOAT_EQ(camera->eye.z, 10.0f);
  EXPECT_FLOAT_EQ(camera->lookAt.z, 1.0f);
  EXPECT_FLOAT_EQ(camera->up.z, 1.0f) << "z is up";
  EXPECT_FLOAT_EQ(camera->fieldOfView, 1.0f);
  // The view looks from the eye to the point: the point lies straight ahead.
  const Vec3 ahead = Vec3TransformCoord(camera->lookAt, camera->GetViewMatrix());
  EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
  EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
  EXPECT_GT(ahead.z, 0.0f);

  // Recorded so the second call can be shown to move the existing camera without registering the
  // layer again.
  const int layerCount = render->GetRenderQueue().at(SHADOW_LAYER).count;
  Run("SetSceneCamera(0, 22, 10, 0, 0, 1, 0.8)");
  EXPECT_EQ(WorldCamera(), camera) << "the same camera, placed anew";
  EXPECT_EQ(render->GetRenderQueue().at(SHADOW_LAYER).count, layerCount) << "the layer is not set again";
  EXPECT_FLOAT_EQ(camera->eye.y, 22.0f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 0.8f) << "the lens follows the call";
}

TEST_F(SceneCameraTest, ALensOrAPlaceThatCannotBeSeenThroughChangesNothing) {
  // Rejected calls: a lens of 0, -1 or 3.2, an eye equal to its look-at point, no arguments, a
  // string lens, and an infinite or NaN coordinate; none may set a camera on layer 16 or
  // CurrentGameCamera.
  for (const char* call : {"SetSceneCamera(22, 0, 10, 0, 0, 1, 0)", "SetSceneCamera(22, 0, 10, 0, 0, 1, -1)",
                           "SetSceneCamera(22, 0, 10, 0, 0, 1, 3.2)", "SetSceneCamera(1, 2, 3, 1, 2, 3, 1)",
                           "SetSceneCamera()", "SetSceneCamera(22, 0, 10, 0, 0, 1, 'wide')",
                           "SetSceneCamera(math.huge, 0, 10, 0, 0, 1, 1)", "SetSceneCamera(0/0, 0, 10, 0, 0, 1, 1)",
                           "SetSceneCamera(22, 0, 10, 0, -math.huge, 1, 1)"}) {
    Run(call);
    EXPECT_EQ(WorldCamera(), nullptr) << call;
    EXPECT_EQ(CurrentGameCamera, nullptr) << call;
  }
}

TEST_F(SceneCameraTest, ARunningLevelKeepsItsOwnCamera) {
  // The level only has to exist: while it does, SetSceneCamera places nothing, and once it is
  // destroyed the same call places the camera.
  auto level = std::make_unique<CPLevel>();
  Run("SetSceneCamera(22, 0, 10, 0, 0, 1, 1.0)");
  EXPECT_EQ(WorldCamera(), nullptr) << "while a level exists its chase camera holds the world layers";
  level.reset();
  Run("SetSceneCamera(22, 0, 10, 0, 0, 1, 1.0)");
  EXPECT_NE(WorldCamera(), nullptr) << "once it is gone, the scene's camera is placed";
}

}  // namespace
