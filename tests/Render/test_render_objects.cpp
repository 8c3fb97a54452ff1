// Render objects and sprites writing a batched frame: bytes of FillBuffers,
// the world copy, texture animations, copies, and camera-facing quads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "Core/GlobalTimer.h"
#include "GeometryTestSupport.h"
#include "Render/PCamera.h"
#include "Render/PMeshBuffer.h"
#include "RenderTestSupport.h"

namespace {

// Tolerance shared by every float check in this file, for positions, normals and matrix entries
// built from floats.
constexpr float kEps = 1e-5f;

// Compares the three components one by one, so a failure names the axis that differs, and tags
// each with the caller's text.
void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, kEps) << what;
  EXPECT_NEAR(a.y, b.y, kEps) << what;
  EXPECT_NEAR(a.z, b.z, kEps) << what;
}

// The offsets fix a packed 48-byte record: three floats of position at 0, three of normal at 12,
// two 4-byte colours at 24 and 28, then two pairs of texture floats at 32 and 40, which ends at 40
// + 8 = 48.
TEST(Vertex48Test, LayoutMatchesTheMeshFiles) {
  EXPECT_EQ(sizeof(Vertex48), 48u);
  EXPECT_EQ(offsetof(Vertex48, position), 0u);
  EXPECT_EQ(offsetof(Vertex48, normal), 12u);
  EXPECT_EQ(offsetof(Vertex48, diffuse), 24u);
  EXPECT_EQ(offsetof(Vertex48, specular), 28u);
  EXPECT_EQ(offsetof(Vertex48, tex0), 32u);
  EXPECT_EQ(offsetof(Vertex48, tex1), 40u);
}

// The texture-animation test sets the global deltaTime to 1, so each test here puts it back to 0
// and later tests start without a pending time step.
class RenderObjectTest : public ::testing::Test {
 protected:
  void TearDown() override { deltaTime = 0.0f; }
};

// A four-vertex mesh node, moved and turned, is filled at base vertex 100: each written index is
// the mesh's own index plus 100, and each position is the model vertex taken through the node's
// world matrix.
TEST_F(RenderObjectTest, FillWritesTheWorldCopyAndOffsetIndices) {
  CPRef<CPGameObject> node = MakeMeshNode("crate", CPRef<CPMaterial>(), 4);
  node->SetPosition(Vec3(10.0f, 20.0f, 30.0f));
  node->SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), std::numbers::pi_v<float> / 2.0f));
  node->UpdateTransform();
  CPRenderObject* mesh = MeshOf(node);
  mesh->worldVertices[2].diffuse = 0xFF00FF00u;  // what the filler put into the world copy stays

  Vertex48 out[4];
  uint16_t indices[6] = {};
  // The output arrays must hold at least GetVertexCount() vertices and GetIndexCount() indices,
  // since FillBuffers writes them without a size argument.
  mesh->FillBuffers(out, indices, 100);
  // A quarter turn about z takes x to y.
  ExpectNear(out[2].position, Vec3(10.0f, 22.0f, 30.0f), "model (2, 0, 0) turned and moved");
  ExpectNear(out[2].normal, Vec3(0.0f, 0.0f, 1.0f), "the normal turns with the node");
  EXPECT_EQ(out[2].diffuse, 0xFF00FF00u) << "colours come from the world copy";
  EXPECT_FLOAT_EQ(out[3].tex0.x, 0.75f);
  const uint16_t expected[6] = {100, 101, 102, 100, 102, 103};
  EXPECT_EQ(std::memcmp(indices, expected, sizeof(expected)), 0) << "indices plus the base vertex";
  // The fill clears the owner's transformChanged, which is how the next fill knows it can reuse
  // the world copy.
  EXPECT_FALSE(node->transformChanged) << "the fill consumed the owner's flag";
}

// Indices are stored as uint16_t, so base plus index is taken modulo 65536: 65530 + 10 is 65540,
// which wraps to 4.
TEST_F(RenderObjectTest, IndicesWrapAtSixteenBits) {
  CPRef<CPGameObject> node = MakeMeshNode("n", CPRef<CPMaterial>(), 12);
  CPRenderObject* mesh = MeshOf(node);
  mesh->indices = {0, 1, 10};
  Vertex48 out[12];
  uint16_t indices[3] = {};
  mesh->FillBuffers(out, indices, 65530);
  EXPECT_EQ(indices[2], 4) << "65530 + 10 wraps to 4";
}

// FillBuffers rebuilds the world copy only when the owner's transformChanged is set; the first
// fill clears it, and SetPosition alone does not raise it again.
TEST_F(RenderObjectTest, UnmovedOwnerIsNotTransformedAgain) {
  CPRef<CPGameObject> node = MakeMeshNode("n", CPRef<CPMaterial>(), 3);
  node->SetPosition(Vec3(1, 0, 0));
  node->UpdateTransform();
  CPRenderObject* mesh = MeshOf(node);
  Vertex48 out[3];
  uint16_t indices[3];
  mesh->FillBuffers(out, indices, 0);
  // Moving the node without rebuilding its transform leaves the flag clear.
  node->SetPosition(Vec3(5, 0, 0));
  mesh->FillBuffers(out, indices, 0);
  EXPECT_NEAR(out[0].position.x, 1.0f, kEps) << "the previous world copy is written again";
}

// Normals go through the world matrix without being rescaled: the model normal (0, 0, 1) under a z
// scale of 3 comes out as (0, 0, 3).
TEST_F(RenderObjectTest, NonUniformScaleLeavesNormalsUnnormalised) {
  CPRef<CPGameObject> node = MakeMeshNode("n", CPRef<CPMaterial>(), 3);
  CPRenderObject* mesh = MeshOf(node);
  // Writing worldMatrix directly and raising transformChanged by hand is enough for the next fill
  // to use the new matrix, without UpdateTransform.
  node->worldMatrix = MatrixScaling(1.0f, 1.0f, 3.0f);
  node->transformChanged = true;
  Vertex48 out[3];
  uint16_t indices[3];
  mesh->FillBuffers(out, indices, 0);
  EXPECT_NEAR(out[0].normal.z, 3.0f, kEps);
}

// Counts come from the world copy, so clearing it makes the object report no vertices and no
// indices; the sentinel 7s show the index array is left untouched.
TEST_F(RenderObjectTest, EmptyWorldCopyWritesNothing) {
  CPRef<CPGameObject> node = MakeMeshNode("n", CPRef<CPMaterial>(), 3);
  CPRenderObject* mesh = MeshOf(node);
  mesh->worldVertices.clear();
  EXPECT_EQ(mesh->GetVertexCount(), 0) << "vertices are counted from the world copy";
  EXPECT_EQ(mesh->GetIndexCount(), 0) << "and no indices are reserved without them";
  Vertex48 out[3];
  uint16_t indices[3] = {7, 7, 7};
  mesh->FillBuffers(out, indices, 0);
  EXPECT_EQ(indices[0], 7) << "nothing written";
}

// With a null owner there is no world matrix to apply, so the world copy is set to the model
// vertices by hand and written as it stands.
TEST_F(RenderObjectTest, OwnerlessObjectIsWrittenUntransformed) {
  CPRenderObject mesh(nullptr);
  Vertex48 vertex;
  vertex.position = Vec3(3, 4, 5);
  mesh.modelVertices = {vertex, vertex, vertex};
  mesh.worldVertices = mesh.modelVertices;
  mesh.indices = {0, 1, 2};
  Vertex48 out[3];
  uint16_t indices[3];
  mesh.FillBuffers(out, indices, 0);
  ExpectNear(out[1].position, Vec3(3, 4, 5), "no owner, no transform");
}

// Effects run on the output vertices in the order they were added, the second seeing the first's
// result; the world copy keeps its white colour.
TEST_F(RenderObjectTest, TextureAnimationsChainAndLeaveTheWorldCopyAlone) {
  CPRef<CPGameObject> node = MakeMeshNode("n", CPRef<CPMaterial>(), 3);
  CPRenderObject* mesh = MeshOf(node);
  mesh->AddVertexEffect(std::make_unique<CPTexAnimMove>(0.0f, 0.0f));
  mesh->AddVertexEffect(CreateTexAnim("fade", {"100"}));
  ASSERT_TRUE(mesh->hasVertexEffects);
  deltaTime = 1.0f;
  Vertex48 out[3];
  uint16_t indices[3];
  mesh->FillBuffers(out, indices, 0);
  EXPECT_EQ(out[1].diffuse, 0x9BFFFFFFu) << "the fade saw the scroll's output";
  EXPECT_EQ(mesh->worldVertices[1].diffuse, 0xFFFFFFFFu) << "the world copy is not changed";
}

// The two effects added to the copy beforehand are dropped by CopyFrom, which keeps only clones of
// the source's effects and leaves the copy's owner as it was.
TEST_F(RenderObjectTest, ACopyClonesAnimationsAndBelongsToTheNodeThatMadeIt) {
  CPRef<CPGameObject> node = MakeMeshNode("n", CPRef<CPMaterial>(), 3);
  CPRenderObject* source = MeshOf(node);
  source->AddVertexEffect(CreateTexAnim("fade", {"100"}));
  CPRef<CPGameObject> maker(new CPGameObject("maker"));
  CPRef<CPRenderObject> copy(new CPRenderObject(maker.Get()));
  copy->AddVertexEffect(CreateTexAnim("fade", {"1"}));
  copy->AddVertexEffect(CreateTexAnim("fade", {"1"}));
  copy->CopyFrom(CPRef<CPRenderObject>(source));
  ASSERT_EQ(copy->vertexEffects.size(), 1u) << "the copy holds the source's animations only";
  EXPECT_NE(copy->vertexEffects[0].get(), source->vertexEffects[0].get()) << "a clone, not the same one";
  EXPECT_EQ(copy->owner, maker.Get()) << "the copy belongs to the node that made it";
  EXPECT_EQ(copy->indices, source->indices);

  // Only the maker moves: the copy goes with it, the source stays.
  maker->SetPosition(Vec3(100.0f, 0.0f, 0.0f));
  maker->UpdateTransform();
  Vertex48 out[3];
  uint16_t indices[3];
  copy->FillBuffers(out, indices, 0);
  // Vertex 1 sits at x 1 in model space, so the maker's 100 along x puts the copy's at 101.
  EXPECT_FLOAT_EQ(out[1].position.x, 101.0f) << "placed by the maker's world matrix";
  source->FillBuffers(out, indices, 0);
  EXPECT_FLOAT_EQ(out[1].position.x, 1.0f) << "the source stays where its own node is";
}

// The camera stands at (0, -10, 0) looking at the origin with z up, and is made the global
// CurrentGameCamera that sprites read while filling; TearDown clears that global so later tests
// see no camera.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = new CPPerspectiveCamera();
    camera->eye = Vec3(0, -10, 0);
    camera->lookAt = Vec3(0, 0, 0);
    camera->up = Vec3(0, 0, 1);
    camera->fieldOfView = 1.0f;
    camera->nearDistance = 0.1f;
    camera->farDistance = 100.0f;
    // Both dirty flags are raised so UpdateMatrices builds the view and the projection before any
    // sprite reads the inverse view.
    camera->viewDirty = true;
    camera->projectionDirty = true;
    camera->UpdateMatrices();
    CurrentGameCamera = camera.Get();
    node = new CPGameObject("flare");
    sprite = new CPSprite(1.0f);
    sprite->owner = node.Get();
    node->SetPosition(Vec3(2, 3, 4));
    node->UpdateTransform();
  }
  void TearDown() override { CurrentGameCamera = nullptr; }

  CPRef<CPPerspectiveCamera> camera;
  CPRef<CPGameObject> node;
  CPRef<CPSprite> sprite;
};

// With size 1 the corners lie one unit along the camera's right and up axes from the node at (2,
// 3, 4), and the base 10 is added to the triangles 0-2-1 and 0-3-2.
TEST_F(SpriteTest, FacesTheCameraAtAngleZero) {
  // The camera's right and up axes are the first two rows of its inverse view.
  const Mat4& inverse = camera->GetInverseView();
  const Vec3 right(inverse.m[0][0], inverse.m[0][1], inverse.m[0][2]);
  const Vec3 up(inverse.m[1][0], inverse.m[1][1], inverse.m[1][2]);
  // Only the magnitude of right.x is checked, so the test holds whichever sign the view convention
  // gives the right axis.
  ExpectNear(Vec3(std::fabs(right.x), right.y, right.z), Vec3(1, 0, 0), "looking along +y, right lies along x");
  ExpectNear(up, Vec3(0, 0, 1), "and up along z");
  const Vec3 p(2, 3, 4);
  Vertex48 out[4];
  uint16_t indices[6];
  sprite->FillBuffers(out, indices, 10);
  ExpectNear(out[0].position, p - right - up, "vertex 0 at P - right - up");
  ExpectNear(out[1].position, p + right - up, "vertex 1 at P + right - up");
  ExpectNear(out[2].position, p + right + up, "vertex 2 at P + right + up");
  ExpectNear(out[3].position, p - right + up, "vertex 3 at P - right + up");
  EXPECT_FLOAT_EQ(out[0].tex0.x, 0.0f);
  EXPECT_FLOAT_EQ(out[0].tex0.y, 0.0f);
  EXPECT_FLOAT_EQ(out[2].tex0.x, 1.0f);
  EXPECT_EQ(out[1].diffuse, 0xFFFFFFFFu);
  const uint16_t expected[6] = {10, 12, 11, 10, 13, 12};
  EXPECT_EQ(std::memcmp(indices, expected, sizeof(expected)), 0);
}

// The angle turns the corners within the camera's plane: after a quarter turn, vertex 0 lands
// where vertex 1 was at angle zero.
TEST_F(SpriteTest, QuarterTurnMovesVertexZeroToVertexOnesPlace) {
  Vertex48 straight[4];
  uint16_t indices[6];
  sprite->FillBuffers(straight, indices, 0);
  sprite->angle = std::numbers::pi_v<float> / 2.0f;
  Vertex48 turned[4];
  sprite->FillBuffers(turned, indices, 0);
  ExpectNear(turned[0].position, straight[1].position, "a quarter turn seen from the camera");
  EXPECT_FLOAT_EQ(turned[0].tex0.x, 0.0f) << "texture coordinates stay with their vertex numbers";
}

// A sprite ignores a request for its own buffer and stays batched; with no camera all four corners
// collapse to the node's position, and with no owner as well they collapse to the origin.
TEST_F(SpriteTest, StaysBatchedAndCollapsesWithoutCamera) {
  sprite->SetBuffered(SCENE_OWN_BUFFER);
  EXPECT_EQ(sprite->GetBuffered(), SCENE_BATCHED);
  CurrentGameCamera = nullptr;
  Vertex48 out[4];
  uint16_t indices[6];
  sprite->FillBuffers(out, indices, 0);
  for (const Vertex48& v : out) {
    ExpectNear(v.position, Vec3(2, 3, 4), "no camera: an empty quad at the node");
  }
  sprite->owner = nullptr;
  sprite->FillBuffers(out, indices, 0);
  ExpectNear(out[3].position, Vec3(0, 0, 0), "no owner: an empty quad");
}

// The light record's position follows the node through UpdateTransform, while range and colour
// stay as MakeLightNode set them; an ownerless CPLight returns null from GetLight.
TEST(LightTest, FollowsItsNodeAndKeepsItsColour) {
  CPRef<CPGameObject> node = MakeLightNode("lamp", Vec3(1, 2, 3));
  CPLight* light = dynamic_cast<CPLight*>(node->renderObject.Get());
  ASSERT_NE(light->GetLight(), nullptr);
  ExpectNear(light->GetLight()->position, Vec3(1, 2, 3), "at the node");
  node->SetPosition(Vec3(4, 5, 6));
  node->UpdateTransform();
  ExpectNear(light->GetLight()->position, Vec3(4, 5, 6), "moved with the node");
  EXPECT_FLOAT_EQ(light->GetLight()->range, 5.0f);
  EXPECT_FLOAT_EQ(light->GetLight()->diffuse.y, 0.5f);
  CPLight loose;
  EXPECT_EQ(loose.GetLight(), nullptr) << "a light without an owner has no place to shine from";
}

// Copying a game object gives the copy a new render object owned by the copy, with cloned effects;
// for a light, the copied record goes with it and follows the copy's own transform.
TEST(GameObjectRenderTest, CopyGivesTheCopyItsOwnDrawable) {
  CPRef<CPGameObject> source = MakeMeshNode("source", CPRef<CPMaterial>(), 3);
  MeshOf(source)->AddVertexEffect(CreateTexAnim("fade", {"10"}));
  CPRef<CPGameObject> copy(new CPGameObject("copy"));
  copy->CopyFrom(source);
  ASSERT_EQ(copy->renderKind, RENDER_KIND_OBJECT);
  CPRenderObject* mesh = MeshOf(copy);
  ASSERT_NE(mesh, nullptr);
  EXPECT_NE(mesh, MeshOf(source)) << "a render object of its own";
  EXPECT_EQ(mesh->owner, copy.Get()) << "placed by the copy";
  EXPECT_EQ(mesh->vertexEffects.size(), 1u);

  CPRef<CPGameObject> lamp = MakeLightNode("lamp", Vec3(1, 2, 3));
  CPRef<CPGameObject> lampCopy(new CPGameObject("lamp"));
  lampCopy->CopyFrom(lamp);
  lampCopy->SetPosition(Vec3(7, 8, 9));
  lampCopy->UpdateTransform();
  auto* light = dynamic_cast<CPLight*>(lampCopy->renderObject.Get());
  ASSERT_NE(light, nullptr);
  EXPECT_FLOAT_EQ(light->GetLight()->position.x, 7.0f) << "the copied light follows the copy";
  EXPECT_FLOAT_EQ(light->light.range, 5.0f) << "with the source's record";
}

// The child at (0, 5, 0) under a root at (10, 0, 0) gets the world translation (10, 5, 0) in the
// matrix's fourth row. The expected box values are 5 + 1 for max y and 10 - 1 for min x.
TEST(GameObjectRenderTest, TransformHandsTheWorldMatrixToTheRenderObjectAndBoxes) {
  CPRef<CPGameObject> root = MakeMeshNode("root", CPRef<CPMaterial>(), 3);
  CPRef<CPGameObject> child = MakeMeshNode("child", CPRef<CPMaterial>(), 3);
  child->partBoxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(1, 1, 1, 0));
  child->SetPosition(Vec3(0, 5, 0));
  root->AddChild(child);
  root->SetPosition(Vec3(10, 0, 0));
  root->UpdateTransform();
  EXPECT_FLOAT_EQ(MeshOf(child)->worldMatrix.m[3][0], 10.0f) << "the render object's copy of the world matrix";
  EXPECT_FLOAT_EQ(MeshOf(child)->worldMatrix.m[3][1], 5.0f);
  EXPECT_NEAR(root->collisionBox.maximum.y, 6.0f, 1e-4f) << "the root's collision box takes in the child's";
  EXPECT_NEAR(root->collisionBox.minimum.x, 9.0f, 1e-3f);
}

// The cases pin down the lookup: t 0.6 with frames of 0.25 gives floor(2.4) = 2; t 2.3 with
// duration 1 wraps to 0.3 and gives 1; exact multiples of the duration, and t 1e9, give the last
// frame; negative t gives 0; a zero duration or frame time gives 0; no frames gives -1.
TEST(AnimationFrameTest, LookupWrapsInClosedForm) {
  const struct {
    float t;
    float duration;
    float frameTime;
    int frames;
    int expected;
  } cases[] = {
      {0.0f, 1.0f, 0.25f, 4, 0},      {0.6f, 1.0f, 0.25f, 4, 2},   {1.0f, 1.0f, 0.25f, 4, 3},
      {2.0f, 1.0f, 0.25f, 4, 3},      {2.3f, 1.0f, 0.25f, 4, 1},   {-1.0f, 1.0f, 0.25f, 4, 0},
      {1.0e9f, 1.0f, 0.25f, 4, 3},    {5.0f, 0.0f, 0.25f, 4, 0},   {5.0f, 1.0f, 0.0f, 4, 0},
      {5.0f, 1.0f, 0.25f, 0, -1},
  };
  // Each failure reports the case's inputs, since the loop runs all ten cases under one test.
  for (const auto& c : cases) {
    EXPECT_EQ(FindAnimationFrame(c.t, c.duration, c.frameTime, c.frames), c.expected)
        << "t " << c.t << ", duration " << c.duration << ", frame time " << c.frameTime << ", " << c.frames
        << " frames";
  }
}

}  // namespace
