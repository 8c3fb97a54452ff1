// The render block: which scene objects join which batch, the shadow
// variant, lights found in the tree, and a whole frame drawn on the device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "Core/Kernel.h"
#include "GeometryTestSupport.h"
#include "Platform/VideoEncoder.h"
#include "Game/World/PGameObject.h"
#include "Render/PAVIPlayer.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PMeshBuffer.h"
#include "Render/PModelLoader.h"
#include "RenderTestSupport.h"
#include "tools/meshtool/BackdropModels.h"

namespace {

// Two materials share the id 30 but differ in effect name, so they get separate batches. The
// shadow material comes from the renderer.
class RenderBlockTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    block = render->GetRenderBlock();
    red = materials->GetMaterial(30, "a.fx", {});
    blue = materials->GetMaterial(30, "b.fx", {});
    shadow = render->GetShadowMaterial();
  }
  // The frame is cleared before the references are dropped, so no batch keeps the materials or
  // objects alive into the next test.
  void TearDown() override {
    block->ClearFrame();
    block = nullptr;
    red = blue = shadow = nullptr;
    ClearMeshBufferCache();
    RenderFixture::TearDown();
  }

  // Lists the scene objects in the current frame's batch for a material, in batch order, or
  // nothing when the material has no batch.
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

// `a` is added twice and appears twice, and the vertex count of 12 sums every entry, counting
// `a`'s vertices twice. There are two batches, one for red and one for blue.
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

// The hidden root's child is visible itself, yet nothing is added. A group root has no geometry of
// its own, so only its child joins the blue batch.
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

// One light hangs off the root and one off a mesh beneath it. Both are queued with the renderer,
// while the two meshes go into the red batch.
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

// Red holds 4 + 5 = 9 vertices and blue holds 3, 12 in all. Each material is drawn once, in each
// of the two frames.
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

// The mesh is moved to z = 7 before it is added, so the uploaded vertices carry that offset only
// if they are written in world space.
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
  // The first vertex is copied out of the raw uploaded bytes rather than read through a cast
  // pointer.
  Vertex48 first;
  std::memcpy(&first, uploaded.data(), sizeof(first));
  EXPECT_FLOAT_EQ(first.position.z, 7.0f) << "the vertices reached the device in world space";
}

}  // namespace

namespace {

// The menu's backdrop as the model loader builds it from the model tool's
// files: hundreds of parts, drawn in a few batches, its moving parts run by
// the tasks that activating it adds.
class BackdropModelTest : public RenderFixture {
 protected:
  // The demo and backdrop files are written under "Data" before the loader reads "backdrop.rdf".
  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_TRUE(demo_models::WriteDemo("Data"));
    ASSERT_TRUE(backdrop_models::WriteBackdrop("Data"));
    library = std::make_unique<CPAnimationLibrary>();
    loader = std::make_unique<CPModelLoader>();
    backdrop = loader->LoadModel("backdrop.rdf", 20);
    ASSERT_TRUE(backdrop) << "the backdrop loads";
  }
  // The backdrop is deactivated first, and the kernel is reset before garbage collection so that
  // the tasks it holds can be collected. Only then are the loader and the library released.
  void TearDown() override {
    if (backdrop) {
      backdrop->Deactivate();
    }
    backdrop = nullptr;
    kernel.reset();
    IPMMObject::CollectGarbage();
    loader.reset();
    library.reset();
    ClearMeshBufferCache();
    RenderFixture::TearDown();
    deltaTime = 0.0f;
  }

  // One frame as the game runs it: the tasks (the part animations, the
  // emitters), then the backdrop handed over, then the render task.
  void BackdropFrame(float seconds) {
    // `deltaTime` and `totalTime` are shared, so every task and the renderer see this frame's
    // time.
    deltaTime = seconds;
    totalTime += seconds;
    // The running list is copied first, so tasks that start or finish during an update do not
    // disturb the loop. Tasks that may already be killed are skipped.
    const std::list<CPRef<IPTask>> tasks = kernel->GetRunningTasks();
    for (const CPRef<IPTask>& task : tasks) {
      if (task && !task->CanKill()) {
        task->Update();
      }
    }
    render->GetRenderBlock()->AddObjectTree(backdrop);
    Frame();
  }

  // A missing part fails the test here but still returns null, so callers check it before use.
  CPRef<CPGameObject> Part(const std::string& name) const {
    CPRef<CPGameObject> part = backdrop->FindChild(name);
    EXPECT_TRUE(part) << name;
    return part;
  }

  std::unique_ptr<CPKernel> kernel = std::make_unique<CPKernel>();
  std::unique_ptr<CPAnimationLibrary> library;
  std::unique_ptr<CPModelLoader> loader;
  CPRef<CPGameObject> backdrop;
};

// The first frame after activating sets things up, so only the second frame's draws are counted.
// At least 24 vertices per crate must reach the device, in no more than 12 draws.
TEST_F(BackdropModelTest, HundredsOfPartsAreDrawnInAFewBatches) {
  backdrop->Activate(200);
  BackdropFrame(0.02f);
  device->draws.clear();
  BackdropFrame(0.02f);
  int vertices = 0;
  for (const auto& draw : device->draws) {
    vertices += draw.numVertices;
  }
  EXPECT_GE(vertices, backdrop_models::kCrateCount * 24) << "every crate reached the device";
  EXPECT_LE(device->draws.size(), 12u)
      << "a draw per material for what is batched (the turning crates among it), one per part with a buffer of its own";
}

// The translation is read from row 3 of the world matrix. `m[0][1]` is the world y component of
// the crate's x axis, which is non-zero once the crate has turned.
TEST_F(BackdropModelTest, ActivatingItSetsItsPartsMovingAndDeactivatingStopsThem) {
  const CPRef<CPGameObject> crate = Part(backdrop_models::TurnName(0));
  const CPRef<CPGameObject> lamp = Part("lamp");
  ASSERT_TRUE(crate && lamp);
  const backdrop_models::RingCrate ring = backdrop_models::RingCrates().front();
  ASSERT_TRUE(ring.turning);

  backdrop->Activate(200);
  BackdropFrame(0.5f);
  const Vec3 placed(crate->worldMatrix.m[3][0], crate->worldMatrix.m[3][1], crate->worldMatrix.m[3][2]);
  EXPECT_NEAR(Vec3Length(placed - ring.position), 0.0f, 1e-3f) << "the turning crate stands in its ring";
  const float side = crate->worldMatrix.m[0][1];
  EXPECT_GT(side, 0.1f) << "and has turned from where it started";

  const Vec3 lampAt(lamp->worldMatrix.m[3][0], lamp->worldMatrix.m[3][1], lamp->worldMatrix.m[3][2]);
  // The lamp's distance from the z axis is checked, and that must match the circle's radius.
  EXPECT_NEAR(std::hypot(lampAt.x, lampAt.y), backdrop_models::kLampRadius, 0.1f) << "the lamp circles the middle";
  EXPECT_NEAR(lampAt.z, backdrop_models::kLampHeight, 1e-3f);
  BackdropFrame(1.0f);
  const Vec3 lampLater(lamp->worldMatrix.m[3][0], lamp->worldMatrix.m[3][1], lamp->worldMatrix.m[3][2]);
  EXPECT_GT(Vec3Length(lampLater - lampAt), 1.0f) << "a second later it is elsewhere on its circle";

  // One frame lets the deactivation take effect. Over a further second, every byte of the lamp's
  // world matrix must then stay the same.
  backdrop->Deactivate();
  BackdropFrame(0.02f);
  const Mat4 stopped = lamp->worldMatrix;
  BackdropFrame(1.0f);
  EXPECT_EQ(std::memcmp(&stopped, &lamp->worldMatrix, sizeof(Mat4)), 0) << "deactivated, the lamp stays where it is";
}

// Every running task is updated once at 0.1 s, with no skipping. The tree is then handed to the
// render block, which queues the lamp's light, and the running particle systems are counted by
// class name.
TEST_F(BackdropModelTest, TheLampLightsTheSceneAndItsEmittersSmoke) {
  backdrop->Activate(200);
  deltaTime = 0.1f;
  for (const CPRef<IPTask>& task : kernel->GetRunningTasks()) {
    task->Update();
  }
  render->GetRenderBlock()->AddObjectTree(backdrop);
  EXPECT_EQ(render->GetLightCount(), 1) << "the lamp's light joins the frame";
  int emitters = 0;
  for (const CPRef<IPTask>& task : kernel->GetRunningTasks()) {
    emitters += task->GetClassName() == "CPParticleSystem" ? 1 : 0;
  }
  EXPECT_EQ(emitters, 2) << "the campfire and the chimney run";
  Frame();
}

}  // namespace
