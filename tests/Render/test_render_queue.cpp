// The render queue: layer order, bloom before the 2-D layers, cameras and
// world matrices carried from layer to layer, expiry of unused nodes, the
// objects drawn from buffers of their own, and the faults mended around
// effects that cannot draw.
#include <gtest/gtest.h>

#include <algorithm>

#include "Core/Settings.h"
#include "GeometryTestSupport.h"
#include "Render/PCamera.h"
#include "Render/PEffect.h"
#include "Render/PMeshBuffer.h"
#include "RenderTestSupport.h"

namespace {

class RenderQueueTest : public RenderFixture {
 protected:
  // A batch identified in the recording by its first vertex.
  CPRef<CPIVBlock> Batch(int id) {
    CPRef<CPIVBlock> batch = MakeBatch(3, 3);
    batch->baseVertex = id;
    return batch;
  }
  static std::string DrawOf(int id) { return "DrawIndexedPrimitive " + std::to_string(id) + " 3 0 1"; }
  // The draws and the flushes, in order.
  std::vector<std::string> DrawsAndFlushes() const {
    std::vector<std::string> lines;
    for (const std::string& call : device->calls) {
      if (call.rfind("Draw", 0) == 0 || call == "Flush") {
        lines.push_back(call);
      }
    }
    return lines;
  }
};

TEST_F(RenderQueueTest, LayersDrawInAscendingOrderWithBloomJustBefore195) {
  render->SetBloomHook([this]() { device->calls.push_back("Mark bloom"); });
  CPRef<CPMaterial> m200 = materials->GetMaterial(200, "a.fx", {});
  CPRef<CPMaterial> m16 = materials->GetMaterial(16, "a.fx", {});
  CPRef<CPMaterial> m195 = materials->GetMaterial(195, "a.fx", {});
  CPRef<CPIVBlock> b200 = Batch(200), b16 = Batch(16), b195 = Batch(195);
  m200->AddToQueue(b200.Get());
  m16->AddToQueue(b16.Get());
  m195->AddToQueue(b195.Get());
  device->ClearCalls();
  Frame();
  const std::vector<std::string> expected = {DrawOf(16), "Mark bloom", DrawOf(195), DrawOf(200)};
  EXPECT_EQ(DrawOrder(), expected) << "queued as 200, 16, 195; drawn 16, bloom, 195, 200";
}

// The shadows are drawn twice from one batch: marking at their layer and
// darkening once the ground is down, with no second copy of the geometry.
TEST_F(RenderQueueTest, AShadowsBatchIsDrawnAgainAtTheShadeLayer) {
  CPRef<CPMaterial> shadow = render->GetShadowMaterial();
  CPRef<CPMaterial> shade = render->GetShadeMaterial();
  ASSERT_TRUE(shadow && shade);
  EXPECT_EQ(shadow->GetLayer(), SHADOW_LAYER);
  EXPECT_EQ(shade->GetLayer(), SHADE_LAYER);
  EXPECT_EQ(shadow->GetFollower(), shade.Get());
  CPRef<CPMaterial> ground = materials->GetMaterial(18, "a.fx", {});
  CPRef<CPIVBlock> b16 = Batch(16), b18 = Batch(18);
  shadow->AddToQueue(b16.Get());
  ground->AddToQueue(b18.Get());
  device->ClearCalls();
  Frame();
  const std::vector<std::string> expected = {DrawOf(16), DrawOf(18), DrawOf(16)};
  EXPECT_EQ(DrawOrder(), expected) << "marked, the ground, then the same shapes again";
  EXPECT_TRUE(shade->GetQueue().empty()) << "both queues are emptied by the frame";
}

// The ground and its shadows are handed to the device once they are all
// given, before anything above them; a frame with nothing at or below the
// shade layer (the menu's) is handed over only by its present.
TEST_F(RenderQueueTest, TheGroundIsHandedOverBeforeWhatLiesAboveIt) {
  CPRef<CPMaterial> ground = materials->GetMaterial(18, "a.fx", {});
  CPRef<CPMaterial> objects = materials->GetMaterial(20, "a.fx", {});
  CPRef<CPMaterial> screen = materials->GetMaterial(200, "a.fx", {});
  CPRef<CPIVBlock> b18 = Batch(18), b20 = Batch(20), b200 = Batch(200);
  ground->AddToQueue(b18.Get());
  objects->AddToQueue(b20.Get());
  screen->AddToQueue(b200.Get());
  device->ClearCalls();
  Frame();
  const std::vector<std::string> level = {DrawOf(18), "Flush", DrawOf(20), DrawOf(200)};
  EXPECT_EQ(DrawsAndFlushes(), level);

  objects->AddToQueue(b20.Get());
  screen->AddToQueue(b200.Get());
  device->ClearCalls();
  Frame();
  const std::vector<std::string> menu = {DrawOf(20), DrawOf(200)};
  EXPECT_EQ(DrawsAndFlushes(), menu) << "layer 18 is still in the queue but drew nothing";
}

// A pipelined update hands its picture (the layers under 195) to the device
// and presents nothing; the next update lays the glow and its own screens
// over that picture and presents it, then hands over its own picture.
TEST_F(RenderQueueTest, APipelinedPictureGetsItsGlowAndScreensWithTheNextUpdate) {
  render->SetBloomHook([this]() { device->calls.push_back("Mark bloom"); });
  CPRef<CPMaterial> picture = materials->GetMaterial(20, "a.fx", {});
  CPRef<CPMaterial> screen = materials->GetMaterial(200, "a.fx", {});
  CPRef<CPIVBlock> b20 = Batch(20), b200 = Batch(200);
  const auto queueBoth = [&] {
    picture->AddToQueue(b20.Get());
    screen->AddToQueue(b200.Get());
  };
  // The order of the draws, the flushes, the glow and the presents.
  const auto steps = [this] {
    std::vector<std::string> lines;
    for (const std::string& call : device->calls) {
      if (call.rfind("Draw", 0) == 0 || call == "Flush" || call == "Mark bloom" || call == "Present") {
        lines.push_back(call);
      }
    }
    return lines;
  };
  render->SetPipelined(true);
  queueBoth();
  device->ClearCalls();
  Frame();
  EXPECT_EQ(steps(), (std::vector<std::string>{DrawOf(20), "Flush"}))
      << "the first picture waits; the screens queued with it are not drawn";
  EXPECT_TRUE(screen->GetQueue().empty()) << "nor left to be drawn twice";

  queueBoth();
  device->ClearCalls();
  Frame();
  EXPECT_EQ(steps(), (std::vector<std::string>{"Mark bloom", DrawOf(200), "Present", DrawOf(20), "Flush"}));
  EXPECT_TRUE(picture->GetQueue().empty() && screen->GetQueue().empty());

  device->ClearCalls();
  render->SetPipelined(false);
  EXPECT_EQ(steps(), (std::vector<std::string>{"Mark bloom", "Present"})) << "turned off, the waiting picture goes out";
  queueBoth();
  device->ClearCalls();
  Frame();
  EXPECT_EQ(steps(), (std::vector<std::string>{DrawOf(20), "Mark bloom", DrawOf(200), "Present"})) << "a whole frame";
}

CPRef<CPGameObject> BufferedNode(const std::string& name, int vertices, float x);

// Pipelined, the screens of one frame go out just before the next picture is
// given: an object drawn there from its own buffer must not leave its world
// matrix to the picture's batched layers, and the screens are lit by their
// own frame's lights, whole frames or pipelined alike.
TEST_F(RenderQueueTest, APipelinedPictureStartsFromTheIdentityAndScreensHaveTheirFramesLights) {
  for (const bool pipelined : {false, true}) {
    SCOPED_TRACE(pipelined ? "pipelined" : "whole frames");
    CPRef<CPGameObject> cursor = BufferedNode(pipelined ? "cursor_p" : "cursor_w", 4, 100.0f);
    CPRef<CPMaterial> scene = materials->GetMaterial(30, "a.fx", {});
    CPRef<CPMaterial> screen = materials->GetMaterial(206, "a.fx", {});
    render->SetPipelined(pipelined);
    for (int frame = 0; frame < 4; ++frame) {
      CPRef<CPIVBlock> sceneBatch = Batch(30);
      CPRef<CPIVBlock> screenBatch = MakeBatch(0, 0);
      screenBatch->separateObjects = {CPRef<IPSceneObject>(MeshOf(cursor))};
      CPRef<CPIVBlock> litBatch = Batch(206);
      scene->AddToQueue(sceneBatch.Get());
      screen->AddToQueue(screenBatch.Get());
      screen->AddToQueue(litBatch.Get());
      const bool lit = frame == 2;
      if (lit) {
        render->AddLight(GfxLight());
      }
      device->draws.clear();
      device->ClearCalls();
      Frame();
      for (const auto& draw : device->draws) {
        if (draw.minIndex == 30) {
          EXPECT_EQ(draw.world, Mat4()) << "frame " << frame << ": the picture's layer without a matrix";
        } else if (draw.minIndex == 206) {
          EXPECT_EQ(draw.lightsEnabled, lit ? 1 : 0) << "frame " << frame << ": the screen's lights";
        }
      }
    }
    render->SetPipelined(false);
  }
  ClearMeshBufferCache();
}

// The statistics text counts the frame that goes out: pipelined, its
// picture was given an update before its screens.
TEST_F(RenderQueueTest, TheStatisticsCountTheFrameThatGoesOut) {
  CPRef<CPMaterial> picture = materials->GetMaterial(20, "a.fx", {});
  CPRef<CPMaterial> screen = materials->GetMaterial(200, "a.fx", {});
  CPRef<CPIVBlock> b20 = Batch(20), b200 = Batch(200);
  const int kept = statistic;
  statistic = 1;
  for (bool pipelined : {false, true}) {
    render->SetPipelined(pipelined);
    for (int i = 0; i < 3; ++i) {
      picture->AddToQueue(b20.Get());
      screen->AddToQueue(b200.Get());
      Frame();
    }
    EXPECT_NE(render->GetStatisticsText().find("draw calls 2 "), std::string::npos)
        << (pipelined ? "pipelined: " : "whole frames: ") << render->GetStatisticsText();
  }
  render->SetPipelined(false);
  statistic = kept;
}

// A device lost while a picture waits takes the picture with it: the first
// update after it gives a new picture and presents nothing over the old one.
TEST_F(RenderQueueTest, ALostDeviceDropsThePipelinedPicture) {
  CPRef<CPMaterial> picture = materials->GetMaterial(20, "a.fx", {});
  CPRef<CPIVBlock> b20 = Batch(20);
  render->SetPipelined(true);
  picture->AddToQueue(b20.Get());
  Frame();
  device->lost = true;
  Frame();
  device->lost = false;
  picture->AddToQueue(b20.Get());
  device->ClearCalls();
  Frame();
  EXPECT_EQ(DrawsAndFlushes(), (std::vector<std::string>{DrawOf(20), "Flush"}));
  EXPECT_EQ(std::count(device->calls.begin(), device->calls.end(), "Present"), 0);
  device->ClearCalls();
  render->CompletePendingFrame();
  EXPECT_EQ(std::count(device->calls.begin(), device->calls.end(), "Present"), 1);
  device->ClearCalls();
  render->CompletePendingFrame();
  EXPECT_TRUE(device->calls.empty()) << "nothing waits any more";
}

TEST_F(RenderQueueTest, ALayerWithOnlyACameraSetsTheViewForTheLayersAfterIt) {
  CPRef<CPBaseCamera> camera(new CPBaseCamera());
  camera->SetViewMatrix(MatrixTranslation(1, 2, 3));
  render->SetLayerCamera(19, camera);
  CPRef<CPMaterial> material = materials->GetMaterial(30, "a.fx", {});
  CPRef<CPIVBlock> batch = Batch(30);
  material->AddToQueue(batch.Get());
  Frame();
  ASSERT_EQ(device->draws.size(), 1u);
  EXPECT_EQ(device->draws[0].view, MatrixTranslation(1, 2, 3)) << "layer 30 has no camera and draws through layer 19's";
  EXPECT_EQ(render->GetRenderQueue().at(19).count, 1) << "a layer with a camera only counts one user";
}

TEST_F(RenderQueueTest, WorldMatricesCarryOnUntilALayerSetsItsOwn) {
  const Mat4 shadow = MatrixScaling(1, 1, 0);
  render->SetLayerTransform(&shadow, 16);
  const Mat4 identity;
  render->SetLayerTransform(&identity, 17);
  CPRef<CPMaterial> m16 = materials->GetMaterial(16, "a.fx", {});
  CPRef<CPMaterial> m17 = materials->GetMaterial(17, "a.fx", {});
  CPRef<CPIVBlock> b16 = Batch(16), b17 = Batch(17);
  m16->AddToQueue(b16.Get());
  m17->AddToQueue(b17.Get());
  device->ClearCalls();
  Frame();
  const std::vector<std::string> worlds = device->CallsStartingWith("SetTransform World");
  // The frame's identity, layer 16's shadow matrix, layer 17's identity.
  EXPECT_EQ(worlds.size(), 3u);
  ASSERT_EQ(device->draws.size(), 2u);
  EXPECT_EQ(device->draws[0].world, shadow) << "layer 16 draws with its shadow matrix";
  EXPECT_EQ(device->draws[1].world, identity) << "layer 17 puts the identity back after the shadow layer";

  // A layer without a world matrix right after layer 16 keeps the shadow matrix.
  CPRef<CPMaterial> m18 = materials->GetMaterial(18, "a.fx", {});
  CPRef<CPIVBlock> b18 = Batch(18);
  const Mat4 other = MatrixTranslation(5, 0, 0);
  render->SetLayerTransform(&other, 17);
  m16->AddToQueue(b16.Get());
  m18->AddToQueue(b18.Get());
  Frame();
  ASSERT_FALSE(device->draws.empty());
  EXPECT_EQ(device->draws.back().world, other) << "layer 18 draws with the world matrix left by layer 17";
}

TEST_F(RenderQueueTest, NodesOfAMaterialNotQueuedForMoreThanTenFramesGo) {
  CPRef<CPMaterial> material = materials->GetMaterial(30, "b.fx", {});
  CPRef<CPIVBlock> batch = Batch(30);
  frameCount = 99;
  material->AddToQueue(batch.Get());
  Frame();  // frame 100
  ASSERT_TRUE(material->IsQueued());
  const int textureNodes = renderQueueStats.textureLive;
  // Another material keeps layer 30 and the effect drawn.
  CPRef<CPMaterial> keeper = materials->GetMaterial(30, "b.fx", {"keeper.tga"});
  CPRef<CPIVBlock> keeperBatch = Batch(31);
  while (frameCount < 110) {
    keeper->AddToQueue(keeperBatch.Get());
    Frame();
    EXPECT_TRUE(material->IsQueued()) << "still registered in frame " << frameCount;
  }
  keeper->AddToQueue(keeperBatch.Get());
  Frame();  // frame 111: more than 10 frames since frame 100
  EXPECT_FALSE(material->IsQueued()) << "the texture node went and the material can register again";
  EXPECT_EQ(renderQueueStats.textureLive, textureNodes) << "one node added for the keeper, one removed";

  // Queued again, it draws again.
  material->AddToQueue(batch.Get());
  device->ClearCalls();
  Frame();
  EXPECT_EQ(device->CountCalls(DrawOf(30)), 1u);
}

TEST_F(RenderQueueTest, AnEffectNodeGoesMoreThanTenFramesAfterItsLastBegin) {
  CPRef<CPMaterial> material = materials->GetMaterial(40, "b.fx", {});
  CPRef<CPIVBlock> batch = Batch(40);
  material->AddToQueue(batch.Get());
  Frame();  // frame 1: begun
  const int effectNodes = renderQueueStats.effectLive;
  // Layer 40 stays drawn through its camera; the texture node goes after
  // frame 11, the effect node more than 10 frames after that.
  render->SetLayerCamera(40, CPRef<CPBaseCamera>(new CPBaseCamera()));
  while (frameCount < 12) {
    Frame();
  }
  EXPECT_FALSE(material->IsQueued());
  EXPECT_EQ(renderQueueStats.effectLive, effectNodes) << "the effect node outlives its last texture node";
  while (frameCount < 23) {
    Frame();
  }
  EXPECT_EQ(renderQueueStats.effectLive, effectNodes - 1) << "gone once unused for more than 10 frames";
}

TEST_F(RenderQueueTest, WhileTheTimerStandsStillNothingExpires) {
  CPRef<CPMaterial> material = materials->GetMaterial(30, "a.fx", {});
  CPRef<CPIVBlock> batch = Batch(30);
  material->AddToQueue(batch.Get());
  Frame();
  for (int i = 0; i < 50; ++i) {
    render->Update();  // frameCount does not move
  }
  EXPECT_TRUE(material->IsQueued());
}

TEST_F(RenderQueueTest, TwoCamerasOnANewLayerKeepTheSecondAndCountTwo) {
  CPRef<CPBaseCamera> first(new CPBaseCamera());
  CPRef<CPBaseCamera> second(new CPBaseCamera());
  render->SetLayerCamera(50, first);
  render->SetLayerCamera(50, second);
  EXPECT_EQ(render->GetRenderQueue().at(50).camera.Get(), second.Get());
  EXPECT_EQ(render->GetRenderQueue().at(50).count, 2);
}

TEST_F(RenderQueueTest, DebugListsFollowLayer20OnlyWithExactlyOneCameraSoFar) {
  int debugDraws = 0;
  render->SetDebugListsHook([&debugDraws]() { ++debugDraws; });
  Frame();
  EXPECT_EQ(debugDraws, 0) << "without layer 20 in the queue they are never drawn";
  render->SetLayerCamera(19, CPRef<CPBaseCamera>(new CPBaseCamera()));
  render->SetLayerTransform(nullptr, 20);
  Frame();
  EXPECT_EQ(debugDraws, 1) << "one camera on the layers up to 20";
  render->SetLayerCamera(18, CPRef<CPBaseCamera>(new CPBaseCamera()));
  Frame();
  EXPECT_EQ(debugDraws, 1) << "two cameras up to layer 20: no debug lists";
}

TEST_F(RenderQueueTest, OnlyBatchesInTheirBuffersAreDrawnAndBuffersAreBoundOnChange) {
  CPRef<CPMaterial> material = materials->GetMaterial(30, "two.fx", {});
  CPRef<CPIVBlock> written = Batch(1);
  CPRef<CPIVBlock> alsoWritten = Batch(2);
  CPRef<CPIVBlock> stale = Batch(3);
  stale->inBuffer = false;
  material->AddToQueue(written.Get());
  material->AddToQueue(stale.Get());
  material->AddToQueue(alsoWritten.Get());
  device->ClearCalls();
  Frame();
  EXPECT_EQ(device->CountCalls("DrawIndexedPrimitive"), 4u) << "two batches, two passes each; the stale one skipped";
  EXPECT_EQ(device->CountCalls("SetStreamSource"), 1u) << "both batches share one buffer pair";
  EXPECT_EQ(render->GetDrawCalls(), 4);
  EXPECT_EQ(render->GetTriangles(), 4);
  EXPECT_TRUE(material->GetQueue().empty()) << "the queue is emptied once drawn";
}

// A node whose mesh is drawn from a buffer of its own (mode 1), placed at x.
CPRef<CPGameObject> BufferedNode(const std::string& name, int vertices, float x) {
  CPRef<CPGameObject> node = MakeMeshNode(name, CPRef<CPMaterial>(), vertices);
  EXPECT_TRUE(MeshOf(node)->MakeBuffered(name)) << "the recording device makes mesh buffers";
  node->SetPosition(Vec3(x, 0.0f, 0.0f));
  node->UpdateTransform();
  return node;
}

TEST_F(RenderQueueTest, OwnBufferObjectsDrawAfterTheBatchedRangeOncePerPassUnderTheLayerMatrix) {
  CPRef<CPGameObject> rock = BufferedNode("sep_rock", 4, 10.0f);
  CPRef<CPGameObject> tree = BufferedNode("sep_tree", 5, 20.0f);
  const Mat4 rockWorld = MeshOf(rock)->worldMatrix;
  const Mat4 treeWorld = MeshOf(tree)->worldMatrix;
  const Mat4 shadow = MatrixScaling(1, 1, 0);
  render->SetLayerTransform(&shadow, 16);

  // Layer 30 draws with two passes: the batched range and both objects.
  CPRef<CPMaterial> solid = materials->GetMaterial(30, "two.fx", {});
  CPRef<CPIVBlock> batch = Batch(7);
  batch->separateObjects = {CPRef<IPSceneObject>(MeshOf(rock)), CPRef<IPSceneObject>(MeshOf(tree))};
  // The shadow copy: the rock again, on the shadow layer.
  CPRef<CPIVBlock> shadowBatch = MakeBatch(0, 0);
  shadowBatch->separateObjects = {CPRef<IPSceneObject>(MeshOf(rock))};
  // A layer without a world matrix after the shadow layer.
  CPRef<CPMaterial> ground = materials->GetMaterial(18, "a.fx", {});
  CPRef<CPIVBlock> groundBatch = Batch(18);
  // A batch left out of the buffer still names last frame's objects.
  CPRef<CPIVBlock> stale = Batch(99);
  stale->inBuffer = false;
  stale->separateObjects = {CPRef<IPSceneObject>(MeshOf(tree))};

  solid->AddToQueue(batch.Get());
  solid->AddToQueue(stale.Get());
  render->GetShadowMaterial()->AddToQueue(shadowBatch.Get());
  ground->AddToQueue(groundBatch.Get());
  device->ClearCalls();
  device->draws.clear();
  Frame();

  const std::string rockDraw = "DrawIndexedPrimitive 0 4 0 2";
  const std::string treeDraw = "DrawIndexedPrimitive 0 5 0 3";
  const std::vector<std::string> expected = {rockDraw, DrawOf(18), rockDraw, DrawOf(7), DrawOf(7),
                                             rockDraw, treeDraw,   rockDraw, treeDraw};
  EXPECT_EQ(DrawOrder(), expected)
      << "shadow layer, ground, the shadow again on the shade layer, then layer 30: its range in both passes "
         "first, then one draw per object per pass; nothing of the batch that is not in the buffer";
  ASSERT_EQ(device->draws.size(), expected.size());
  EXPECT_EQ(device->draws[0].world, rockWorld * shadow) << "the shadow copy: its world matrix times the layer's";
  EXPECT_EQ(device->draws[1].world, Mat4()) << "the next batched range puts the identity back";
  for (size_t i : {2u, 5u, 7u}) {
    EXPECT_EQ(device->draws[i].world, rockWorld) << "draw " << i << ": a layer without a matrix draws it in place";
  }
  for (size_t i : {6u, 8u}) {
    EXPECT_EQ(device->draws[i].world, treeWorld) << "draw " << i;
  }
  EXPECT_EQ(render->GetDrawCalls(), 3) << "only the batched ranges count in the statistics";
  ClearMeshBufferCache();
}

TEST_F(RenderQueueTest, AnEffectThatCannotDrawIsSkippedAndItsQueueDoesNotGrow) {
  WriteEffect("broken.fx", "technique { pass { cull sideways } }");
  WriteEffect("error.fx", "nothing that parses");
  CPRef<CPMaterial> material = materials->GetMaterial(30, "broken.fx", {});
  ASSERT_FALSE(material->GetEffect()->IsCompiled()) << "not even error.fx builds";
  CPRef<CPIVBlock> batch = Batch(30);
  for (int i = 0; i < 5; ++i) {
    material->AddToQueue(batch.Get());
    device->ClearCalls();
    Frame();
    EXPECT_TRUE(material->GetQueue().empty()) << "frame " << i << ": the skipped queue is cleared";
    EXPECT_EQ(device->CountCalls("DrawIndexedPrimitive"), 0u);
  }
}

TEST_F(RenderQueueTest, TheStatisticsCountNodesOfEachKind) {
  const RenderQueueStats before = renderQueueStats;
  CPRef<CPMaterial> material = materials->GetMaterial(77, "a.fx", {});
  CPRef<CPIVBlock> batch = Batch(77);
  material->AddToQueue(batch.Get());
  EXPECT_EQ(renderQueueStats.layerAdded - before.layerAdded, 1);
  EXPECT_EQ(renderQueueStats.effectAdded - before.effectAdded, 1);
  EXPECT_EQ(renderQueueStats.textureAdded - before.textureAdded, 1);
  EXPECT_EQ(renderQueueStats.added - before.added, 3);
  EXPECT_EQ(renderQueueStats.live - before.live, 3);
}

}  // namespace
