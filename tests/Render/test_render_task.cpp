// The render task's frame: fade, the 30 lights, the lost-device sequence,
// and start-up without a device.
#include <gtest/gtest.h>

#include "Core/Settings.h"
#include "Render/PCamera.h"
#include "RenderTestSupport.h"

namespace {

using RenderTaskTest = RenderFixture;

TEST_F(RenderTaskTest, FadeLevelsGiveTheQuadsAlpha) {
  const struct {
    float level;
    bool quad;
    uint32_t alpha;
  } kCases[] = {{1.0f, false, 0}, {0.5f, true, 127}, {0.0f, true, 255}, {2.0f, false, 0}, {-1.0f, true, 255}};
  for (const auto& c : kCases) {
    device->screenQuads.clear();
    render->SetFade(c.level);
    Frame();
    ASSERT_EQ(device->screenQuads.size(), c.quad ? 1u : 0u) << "fade " << c.level;
    if (c.quad) {
      const auto& quad = device->screenQuads[0];
      // Only the top byte carries the alpha, so black at alpha 127 is 0x7F000000.
      EXPECT_EQ(quad.vertices[0].colour, c.alpha << 24) << "black with alpha " << c.alpha << " at fade " << c.level;
      EXPECT_TRUE(quad.state.blend && !quad.state.zEnable) << "blended over the frame, depth ignored";
      EXPECT_EQ(quad.vertices[2].x, -0.5f) << "the quad's edges sit half a pixel outside the screen";
    }
  }
}

TEST_F(RenderTaskTest, ThirtyLightsAFrameAndTheRestDropped) {
  // Each light's range is its index, so the light left in the device's last slot shows which
  // lights were kept and which one was dropped.
  for (int i = 0; i < 31; ++i) {
    GfxLight light;
    light.range = static_cast<float>(i);
    render->AddLight(light);
  }
  EXPECT_EQ(render->GetLightCount(), 30) << "the 31st light is ignored";
  device->ClearCalls();
  Frame();
  EXPECT_EQ(device->CountCalls("SetLight"), 30u);
  for (const std::string& call : device->CallsStartingWith("LightEnable")) {
    EXPECT_EQ(call.back(), '1') << call << ": all thirty are enabled, none disabled";
  }
  // Slot 29 holds range 29: the first thirty lights are kept and the one queued last is the one
  // dropped.
  EXPECT_EQ(device->lights[29].range, 29.0f);
  EXPECT_EQ(render->GetLightCount(), 0) << "the next frame's lights are queued anew";

  // With three lights the frame enables slots 0 to 2 and disables slots 3 to 29, which the
  // previous frame left on; slot 3 gets exactly one "LightEnable 3 0".
  for (int i = 0; i < 3; ++i) {
    render->AddLight(GfxLight());
  }
  device->ClearCalls();
  Frame();
  int enabled = 0;
  for (bool on : device->lightEnabled) {
    enabled += on ? 1 : 0;
  }
  EXPECT_EQ(enabled, 3) << "lights 0 to 2 on, 3 to 29 off";
  EXPECT_EQ(device->CountCalls("LightEnable 3 0"), 1u);
}

TEST_F(RenderTaskTest, ALostDeviceSkipsFramesUntilARestoreSucceeds) {
  CPRef<CPMaterial> material = materials->GetMaterial(30, "a.fx", {});
  CPRef<CPIVBlock> batch = MakeBatch(3, 3);
  const int presents = device->presents;
  // The sequence runs in order: a lost frame draws nothing and drops its lights, a failed reset
  // keeps the device lost, and only a successful reset brings frames back.
  device->lost = true;
  render->AddLight(GfxLight());
  Frame();
  EXPECT_EQ(device->presents, presents) << "nothing is drawn or presented while lost";
  EXPECT_EQ(render->GetLightCount(), 0) << "the frame's lights are dropped";

  // Read before the restore, so the new 2-D camera shows as exactly one more user of the screen
  // layer.
  const int screenLayerUsers = render->GetRenderQueue().at(SCREEN_LAYER).count;
  device->resetSucceeds = false;
  render->RestoreDevice();
  Frame();
  EXPECT_EQ(device->presents, presents) << "a failed reset leaves the device lost";

  device->resetSucceeds = true;
  render->RestoreDevice();
  EXPECT_EQ(render->GetRenderQueue().at(SCREEN_LAYER).count, screenLayerUsers + 1)
      << "the default states and a new 2-D camera are set up again";
  EXPECT_EQ(device->ambient, 0xFF787878u);
  Frame();
  EXPECT_EQ(device->presents, presents + 1) << "frames are drawn again";
}

TEST_F(RenderTaskTest, RestoringNotifiesTheRenderBlockWhichRebuildsEverything) {
  CPRef<CPRenderBlock> block = render->GetRenderBlock();
  // Rebuilding first clears the flag, so only RestoreDevice can set it again.
  block->Rebuild();
  ASSERT_FALSE(block->NeedsRebuild());
  render->RestoreDevice();
  EXPECT_TRUE(block->NeedsRebuild()) << "after lost and reset the block writes all its batches again";
}

TEST_F(RenderTaskTest, StartSetsUpTheShadowMaterialAndTheScreenCamera) {
  CPRef<CPMaterial> shadow = render->GetShadowMaterial();
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->GetLayer(), SHADOW_LAYER);
  EXPECT_EQ(shadow->GetEffect()->GetName(), "shad.fx");
  const CPLayerNode& screen = render->GetRenderQueue().at(SCREEN_LAYER);
  ASSERT_TRUE(screen.camera);
  // Pixel (640, 480) is the bottom right corner: x = 1, y = -1 in clip space.
  const Vec3 corner = Vec3TransformCoord(Vec3(640, 480, 0), screen.camera->GetViewMatrix());
  EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
  EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
  EXPECT_EQ(render->GetModeText(), std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x" +
                                      std::to_string(screenBPP));
}

// A plain test without the fixture, because it swaps the device factory for one that returns no
// device; ResetPlatformServices at the end puts the factory back for later tests.
TEST(RenderTaskStart, FailsWithoutADevice) {
  GetPlatformServices().createGfxDevice = [](NativeWindow*, const GfxDeviceDesc&) {
    return std::unique_ptr<IGfxDevice>();
  };
  CPRef<CPRender> render(new CPRender());
  EXPECT_FALSE(render->Start());
  EXPECT_FALSE(render->IsStarted());
  render->Update();  // harmless without a device
  // Dropping the last reference and collecting garbage frees the render task before the platform
  // services are reset.
  render = nullptr;
  IPMMObject::CollectGarbage();
  ResetPlatformServices();
}

}  // namespace
