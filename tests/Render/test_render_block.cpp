// The render block: which scene objects join which batch, the shadow
// variant, lights found in the tree, and a whole frame drawn on the device.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Core/Kernel.h"
#include "GeometryTestSupport.h"
#include "Platform/VideoEncoder.h"
#include "Render/DemoScene.h"
#include "Render/PAVIPlayer.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PMeshBuffer.h"
#include "RenderTestSupport.h"

namespace {

class RenderBlockTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    block = render->GetRenderBlock();
    red = materials->GetMaterial(30, "a.fx", {});
    blue = materials->GetMaterial(30, "b.fx", {});
    shadow = render->GetShadowMaterial();
  }
  void TearDown() override {
    block->ClearFrame();
    block = nullptr;
    red = blue = shadow = nullptr;
    ClearMeshBufferCache();
    RenderFixture::TearDown();
  }

  std::vector<IPSceneObject*> ObjectsOf(const CPMaterial* material) const {
    std::vector<IPSceneObject*> result;
    if (CPIVBlock* batch = block->FindFrameBatch(material)) {
      for (const auto& object : batch->objects) {
        result.push_back(object.Get());
      }
    }
    return result;
  }

  CPRef<CPRenderBlock> block;
  CPRef<CPMaterial> red;
  CPRef<CPMaterial> blue;
  CPRef<CPMaterial> shadow;
};

TEST_F(RenderBlockTest, ObjectsOfOneMaterialShareABatchInTheOrderAdded) {
  auto a = MakeMeshNode("a", red);
  auto b = MakeMeshNode("b", red);
  auto c = MakeMeshNode("c", blue);
  block->AddObject(a);
  block->AddObject(c);
  block->AddObject(b);
  block->AddObject(a);
  EXPECT_EQ(block->GetFrameBatchCount(), 2u);
  EXPECT_EQ(ObjectsOf(red.Get()),
            (std::vector<IPSceneObject*>{a->GetSceneObject(), b->GetSceneObject(), a->GetSceneObject()}))
      << "in the order added; the same object twice is there twice";
  EXPECT_EQ(block->FindFrameBatch(red.Get())->vertexCount, 12);
}

TEST_F(RenderBlockTest, InvisibleNodesAndKindsWithoutGeometryAddNothing) {
  auto hidden = MakeMeshNode("hidden", red);
  hidden->visible = false;
  hidden->AddChild(MakeMeshNode("under", red));
  block->AddObjectTree(hidden);
  EXPECT_EQ(block->GetFrameBatchCount(), 0u) << "an invisible root hides its subtree";

  CPRef<CPGameObject> group(new CPGameObject("group"));
  group->renderKind = RENDER_KIND_GROUP;
  auto child = MakeMeshNode("child", blue);
  group->AddChild(child);
  block->AddObjectTree(group);
  EXPECT_EQ(ObjectsOf(blue.Get()), (std::vector<IPSceneObject*>{child->GetSceneObject()}))
      << "a group root adds its children only";
}

TEST_F(RenderBlockTest, LightsGoToTheLightListFromAnywhereInTheTree) {
  auto root = MakeMeshNode("car", red);
  auto lamp = MakeLightNode("lamp", Vec3(1, 2, 3));
  auto inner = MakeMeshNode("body", red);
  inner->AddChild(MakeLightNode("rear", Vec3(0, -2, 1)));
  root->AddChild(lamp);
  root->AddChild(inner);
  const int before = render->GetLightCount();
  block->AddObjectTree(root);
  EXPECT_EQ(render->GetLightCount(), before + 2) << "both lights of the tree are queued";
  EXPECT_EQ(ObjectsOf(red.Get()).size(), 2u) << "and only the meshes are batched";
  block->AddObjectTreeWithMaterial(shadow, root);
  EXPECT_EQ(render->GetLightCount(), before + 2) << "the shadow pass queues no light";
}

TEST_F(RenderBlockTest, ShadowVariantTakesCastersUnderTheGivenMaterial) {
  auto root = MakeMeshNode("root", red);
  root->castsShadow = false;
  auto caster = MakeMeshNode("caster", red);
  root->AddChild(caster);
  block->AddObjectTreeWithMaterial(shadow, root);
  EXPECT_EQ(ObjectsOf(shadow.Get()), (std::vector<IPSceneObject*>{caster->GetSceneObject()}))
      << "a non-casting node is skipped but its children are visited";
  EXPECT_TRUE(ObjectsOf(red.Get()).empty()) << "the object's own material is not used";
}

TEST_F(RenderBlockTest, FrameWritesEachMaterialOnceAndDrawsItsRange) {
  auto a = MakeMeshNode("a", red, 4);
  auto b = MakeMeshNode("b", red, 5);
  auto c = MakeMeshNode("c", blue, 3);
  // The first frame queues the block for rebuilding; from the second on,
  // what was added before the frame is written and drawn.
  Frame();
  for (int frame = 0; frame < 2; ++frame) {
    device->ClearCalls();
    device->draws.clear();
    block->AddObject(a);
    block->AddObject(b);
    block->AddObject(c);
    Frame();
    ASSERT_EQ(device->draws.size(), 2u) << "one draw per material, frame " << frame;
    int vertices = 0;
    int triangles = 0;
    for (const auto& draw : device->draws) {
      vertices += draw.numVertices;
      triangles += draw.primitiveCount;
    }
    EXPECT_EQ(vertices, 12);
    EXPECT_EQ(triangles, 6);
  }
  EXPECT_EQ(block->GetFrameBatchCount(), 0u) << "the frame is emptied after drawing";
  // A frame that uses only one material draws only that one.
  device->draws.clear();
  block->AddObject(c);
  Frame();
  ASSERT_EQ(device->draws.size(), 1u);
  EXPECT_EQ(device->draws[0].numVertices, 3);
  EXPECT_FALSE(red->IsQueued() && !red->GetQueue().empty()) << "the unused material has nothing queued";
}

TEST_F(RenderBlockTest, FrameUploadsTheWrittenVertices) {
  auto a = MakeMeshNode("a", red, 3);
  a->SetPosition(Vec3(0, 0, 7));
  a->UpdateTransform();
  Frame();
  block->AddObject(a);
  Frame();
  ASSERT_EQ(device->draws.size(), 1u);
  const CPIVertexBuffer* buffer = block->GetVertexBuffer();
  ASSERT_NE(buffer, nullptr);
  // The first pass of the run writes pair 0.
  ASSERT_EQ(device->CountCalls("SetStreamSource " + std::to_string(buffer->GetVertexBuffer(0))), 1u);
  const auto& uploaded = device->buffers.at(buffer->GetVertexBuffer(0));
  Vertex48 first;
  std::memcpy(&first, uploaded.data(), sizeof(first));
  EXPECT_FLOAT_EQ(first.position.z, 7.0f) << "the vertices reached the device in world space";
}

}  // namespace

namespace {

class DemoSceneGeometryTest : public RenderFixture {};

TEST_F(DemoSceneGeometryTest, DrawsHundredsOfObjectsInAFewBatches) {
  render->EnableDemoScene(true);
  for (double time : {5.0, 6.0}) {
    totalTime = time;
    device->draws.clear();
    DemoFrame();
  }
  int vertices = 0;
  for (const auto& draw : device->draws) {
    vertices += draw.numVertices;
  }
  EXPECT_GE(vertices, CPDemoScene::kCrateCount * 24) << "every crate reached the device";
  EXPECT_LE(device->draws.size(), 8u) << "crates of one material share one draw";
  EXPECT_GE(render->GetLightCount(), 0);
  render->EnableDemoScene(false);
  totalTime = 0.0;
}

// The scene hands its objects over like any level: from a kernel task that
// runs before the render task, which itself only draws what it was given.
TEST_F(DemoSceneGeometryTest, TheSceneIsAKernelTaskThatQueuesBeforeTheRenderTask) {
  CPKernel kernel;
  render->EnableDemoScene(true);
  CPDemoScene* demo = render->GetDemoScene();
  ASSERT_NE(demo, nullptr);
  ASSERT_EQ(kernel.GetRunningTasks().size(), 1u) << "enabling the scene adds its task";
  EXPECT_EQ(kernel.GetRunningTasks().front().Get(), demo);
  EXPECT_EQ(demo->GetPriority(), CPDemoScene::kPriority);
  EXPECT_LT(demo->GetPriority(), 9000) << "before the particles and the render task";

  totalTime = 5.0;
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
  }
  EXPECT_EQ(device->CountCalls("DrawIndexedPrimitive"), 0u) << "the render task does not run the scene itself";

  device->draws.clear();
  DemoFrame();
  DemoFrame();
  EXPECT_FALSE(device->draws.empty()) << "the task's objects are drawn in the frame after the block is listed";

  render->EnableDemoScene(false);
  EXPECT_FALSE(render->HasDemoScene());
  EXPECT_TRUE(demo->CanKill()) << "disabling the scene stops its task; the kernel drops it";
  totalTime = 0.0;
}

// The scene fades the picture in over its first moments. Leaving the
// menu in the middle of that (a quick click after the clip) must not leave
// the game behind it dimmed.
TEST_F(DemoSceneGeometryTest, StoppingTheSceneInTheMiddleOfItsFadeLeavesThePictureInFullView) {
  render->EnableDemoScene(true);
  totalTime = 5.0;
  DemoFrame();
  totalTime = 5.5;
  DemoFrame();
  EXPECT_LT(render->GetFade(), 256.0f) << "a third of the way through the fade";
  render->EnableDemoScene(false);
  EXPECT_FLOAT_EQ(render->GetFade(), 256.0f);
  totalTime = 0.0;
}

// The opening clip covers the screen: the world behind it (its materials,
// textures and geometry) is made only once no clip is coming, so that it is
// not in memory beside the clip's decoder, and then it is drawn in full.
TEST_F(DemoSceneGeometryTest, TheWorldIsMadeOnceTheClipIsOver) {
  const auto worldVertices = [this]() {
    device->draws.clear();
    DemoFrame();
    int vertices = 0;
    for (const auto& draw : device->draws) {
      vertices += draw.numVertices;
    }
    return vertices;
  };
  std::filesystem::create_directories("Data/Video");
  VideoClipDesc desc;
  desc.framesPerSecond = 25;
  desc.frameCount = 10;
  std::string error;
  ASSERT_TRUE(WriteVideoPatternClip("Data/Video/clip.mpg", desc, error)) << error;
  CPRef<CPAVIPlayer> player(new CPAVIPlayer());
  ASSERT_TRUE(SUCCEEDED(player->Play("clip.mpg")));
  ASSERT_TRUE(player->IsClipOpen()) << "the clip is coming";

  render->EnableDemoScene(true);
  totalTime = 5.0;
  EXPECT_LT(worldVertices(), CPDemoScene::kCrateCount) << "no crate is made while the clip is coming";
  player->Start();
  ASSERT_TRUE(player->IsPlaying());
  EXPECT_LT(worldVertices(), CPDemoScene::kCrateCount) << "nor while it plays";

  player->Stop();
  totalTime = 6.0;
  worldVertices();
  EXPECT_GE(worldVertices(), CPDemoScene::kCrateCount * 24) << "the clip is over: every crate is drawn";
  render->EnableDemoScene(false);
  player = nullptr;
  IPMMObject::CollectGarbage();
  totalTime = 0.0;
}

}  // namespace
