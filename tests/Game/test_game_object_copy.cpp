// Copying a game-object tree: what the copy shares with its source, what it
// gets anew and what it leaves behind.
#include <gtest/gtest.h>

#include "GameObjectTestHelpers.h"
#include "MathsMatchers.h"
#include "Physics/PPhysicData.h"
#include "Render/PEffect.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticleSystem.h"
#include "Render/PRenderObject.h"
#include "Render/PTexture.h"
#include "Script/LuaScript.h"

namespace {

// Each call makes a new material, so the equality checks below test that the copy shares the very
// same objects.
CPRef<CPMaterial> MakeMaterial(int layer) {
  return CPRef<CPMaterial>(new CPMaterial(layer, CPRef<CPEffect>(), CPRef<CPTextureBlock>()));
}

class GameObjectCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A mesh root with a turned part box, a physics description with a
    // body, materials, a script and flags; a child with a particle system.
    source = MakeBoxNode("hull", Vec3(0, 0, 1), Vec3(1, 2, 1));
    // A quarter turn about z swaps the box's x and y half sizes in world space, from (1, 2, 1) to
    // (2, 1, 1).
    source->partBoxes[0].localMatrix = MatrixRotationZ(MATHS_PI / 2);
    source->renderKind = RENDER_KIND_OBJECT;
    // The mesh's owner is the source; the copy must get a mesh owned by itself.
    CPRef<CPRenderObject> mesh(new CPRenderObject(source.Get()));
    mesh->modelVertices.resize(3);
    mesh->indices = {0, 1, 2};
    mesh->SetMaterial(MakeMaterial(20));
    source->renderObject = CPRef<IPMMObject>(mesh.Get());
    source->shadowMaterial = MakeMaterial(16);
    source->fireMaterial = MakeMaterial(21);
    // Bounding half size 3 around the node, so the source's render box reaches x = 4 + 3 = 7,
    // which the last check relies on.
    source->SetBoundingData(CPObb(Vec4(0, 0, 0, 1), Vec4(3, 3, 3, 0)));
    // Having a script is what makes the source, and so its copy, not static.
    source->SetScript(script.Get());
    // Collidable, param and the AI entity are all set here so the tests can show the copy does not
    // take them.
    source->collidable = false;
    source->param = "static";
    source->flameIndex = 2;
    source->visible = false;
    source->SetPosition(Vec3(4, 5, 6));
    // The physics data is created with the source as its owner; the copy must get its own, owned
    // by the copy.
    source->physics = new CPPhysicData(source.Get());
    source->physics->mass = 3.0f;
    source->physics->boxSize1 = 2.0f;
    source->physics->shapes.resize(2);
    source->physics->rigidBody = 7;  // stands for a body in the simulator
    source->SetAIEntity(&entity);

    CPRef<CPGameObject> smoke(new CPGameObject("smoke"));
    smoke->renderKind = RENDER_KIND_PARTICLES;
    smoke->renderObject = CPRef<IPMMObject>(new CPParticleSystem(smoke.Get(), std::vector<std::string>{"puff"}));
    source->AddChild(smoke);
    // Builds the source's world matrix and boxes before it is copied.
    source->UpdateTransform();

    // The copy starts with a different name; CopyFrom replaces it with "hull".
    copy = new CPGameObject("fresh");
    copy->CopyFrom(source);
  }
  void TearDown() override {
    // Resets the handle SetUp gave the source's physics before the source is released.
    source->physics->rigidBody = NO_PHYSICS_HANDLE;
    source = nullptr;
    copy = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Declared before the node references, so it is destroyed after them.
  RecordingEntity entity;
  CPRef<CPLuaScript> script{new CPLuaScript()};
  CPRef<CPGameObject> source;
  CPRef<CPGameObject> copy;
};

TEST_F(GameObjectCopyTest, TheCopySharesScriptAndMaterialsAndOwnsItsDrawable) {
  EXPECT_EQ(copy->name, "hull");
  EXPECT_EQ(copy->script, script.Get()) << "the same script, not a copy";
  EXPECT_EQ(copy->shadowMaterial, source->shadowMaterial);
  EXPECT_EQ(copy->fireMaterial, source->fireMaterial);
  EXPECT_EQ(copy->flameIndex, 2);
  EXPECT_FALSE(copy->visible);
  EXPECT_FALSE(copy->isStatic) << "a scripted source is not static, nor is its copy";
  auto* mesh = dynamic_cast<CPRenderObject*>(copy->renderObject.Get());
  ASSERT_NE(mesh, nullptr);
  // Different pointers here, but the same material (checked below), so the copy draws alike
  // without sharing the object.
  EXPECT_NE(copy->renderObject, source->renderObject) << "a render object of its own";
  EXPECT_EQ(mesh->owner, copy.Get());
  EXPECT_EQ(mesh->GetMaterial(), source->GetSceneObject()->GetMaterial()) << "drawn with the same material";
  EXPECT_EQ(mesh->indices.size(), 3u);

  ASSERT_EQ(copy->children.size(), 1u);
  const CPRef<CPGameObject>& smoke = copy->children.front();
  EXPECT_EQ(smoke->parent, copy.Get());
  EXPECT_EQ(copy->GetChild("smoke"), smoke);
  auto* system = dynamic_cast<CPParticleSystem*>(smoke->renderObject.Get());
  ASSERT_NE(system, nullptr);
  EXPECT_NE(smoke->renderObject, source->children.front()->renderObject) << "a clone of the particle system";
  EXPECT_EQ(system->owner, smoke.Get());
  // The clone exists but is not running until the copy is made active.
  EXPECT_FALSE(system->IsStarted()) << "the copy is not active";
}

TEST_F(GameObjectCopyTest, PhysicsComesWithoutABody) {
  ASSERT_TRUE(copy->physics);
  EXPECT_NE(copy->physics, source->physics);
  EXPECT_EQ(copy->physics->owner, copy.Get());
  EXPECT_FLOAT_EQ(copy->physics->mass, 3.0f);
  EXPECT_FLOAT_EQ(copy->physics->boxSize1, 2.0f);
  EXPECT_EQ(copy->physics->shapes.size(), 2u);
  // The copy keeps mass, size and shapes, but not the body handle 7.
  EXPECT_FALSE(copy->physics->HasBody()) << "the copy gets its body when it is added to the physics";
}

TEST_F(GameObjectCopyTest, NotCopiedCollidableParamEnemyAndTheModelBox) {
  EXPECT_TRUE(copy->collidable) << "a copy is collidable even when its source is not";
  EXPECT_EQ(copy->param, "");
  EXPECT_EQ(copy->GetAIEntity(), nullptr);
  EXPECT_FALSE(copy->IsActive());
  // Without a model box, the render box is only the position widened by 0.001 on each side: a
  // maximum of (4.001, 5.001, 6.001).
  EXPECT_LE(copy->modelBox.halfExtents.x, 0.001f) << "the model box stays empty (a point, once updated)";
  EXPECT_TRUE(Near(copy->renderBox.maximum, Vec3(4.001f, 5.001f, 6.001f), 1e-4f))
      << "so the render box covers only the copy's position";
  EXPECT_GT(source->renderBox.maximum.x, 6.9f) << "where the source's covers its model";
}

TEST_F(GameObjectCopyTest, PlaceAndBoxesAreRebuilt) {
  EXPECT_EQ(copy->position, Vec3(4, 5, 6));
  // Dirty is false even though nothing called UpdateTransform on the copy.
  EXPECT_FALSE(copy->dirty) << "the copy's transform is rebuilt at once";
  EXPECT_TRUE(Near(copy->worldMatrix, source->worldMatrix));
  ASSERT_EQ(copy->partBoxes.size(), 1u);
  // The box turned a quarter turn in its node: 2 along x, 1 along y.
  EXPECT_TRUE(Near(copy->collisionBox.minimum, Vec3(2, 4, 6)));
  EXPECT_TRUE(Near(copy->collisionBox.maximum, Vec3(6, 6, 8))) << "the box keeps its place in the node";
  EXPECT_TRUE(Near(copy->collisionBox.minimum, source->collisionBox.minimum));
}

}  // namespace
