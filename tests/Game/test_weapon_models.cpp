// The models the weapons throw about and lay down, as the model tool writes
// them and the shipped descriptions name them: the debris, the wreck pieces
// and the mines are bodies with mass and a box that rays meet; the pulse's
// emitter plays its "exp" frames; the pick-ups are drawn and block nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../Render/RenderTestSupport.h"
#include "SourceTree.h"
#include "Game/World/PGameObject.h"
#include "Physics/PPhysicData.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMeshBuffer.h"
#include "Render/PModelLoader.h"
#include "Render/PRenderObject.h"
#include "tools/meshtool/ShotModels.h"

namespace {

namespace fs = std::filesystem;

// Copies the shipped mesh descriptions from the source tree into the test folder. The model tool
// then writes the shot models there, so the loader finds the descriptions and the meshes in one
// place.
class WeaponModelsTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    const fs::path content = SourceTree() / "content" / "data";
    fs::create_directories(folder->Path() / "Data" / "Meshes");
    // overwrite_existing lets the copy run over files that are already in the folder.
    fs::copy(content / "Meshes", folder->Path() / "Data" / "Meshes",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(shot_models::WriteShotModels((folder->Path() / "Data").string()));
    library = std::make_unique<CPAnimationLibrary>();
    loader = std::make_unique<CPModelLoader>();
  }
  // Garbage is collected before the loader goes, and the mesh buffer cache is cleared before the
  // library it belongs with.
  void TearDown() override {
    IPMMObject::CollectGarbage();
    loader.reset();
    ClearMeshBufferCache();
    library.reset();
    RenderFixture::TearDown();
  }

  std::unique_ptr<CPAnimationLibrary> library;
  std::unique_ptr<CPModelLoader> loader;
};

TEST_F(WeaponModelsTest, DebrisWreckAndMinesAreBodiesWithMassAndABox) {
  for (const char* name : {"chunk", "wreck1", "wreck2", "mine", "bigmine"}) {
    CPRef<CPGameObject> model = loader->LoadModel(std::string(name) + ".rdf", 20);
    ASSERT_TRUE(model) << name;
    EXPECT_EQ(model->name, name) << name << ": its own model, not the stand-in";
    ASSERT_TRUE(model->physics) << name;
    EXPECT_GT(model->physics->mass, 0.0f) << name;
    // Exactly one part box: the one that rays meet.
    ASSERT_EQ(model->partBoxes.size(), 1u) << name;
    const auto* mesh = dynamic_cast<CPRenderObject*>(model->renderObject.Get());
    ASSERT_NE(mesh, nullptr) << name;
    // One box takes 36 indices (12 triangles), so more than that means a shaped mesh.
    EXPECT_GT(mesh->indices.size(), 36u) << name << " is more than one box";
    // Every vertex inside the body's box (a small margin for the bends).
    const Vec3 half(model->partBoxes[0].halfExtents.x, model->partBoxes[0].halfExtents.y,
                    model->partBoxes[0].halfExtents.z);
    for (const Vertex48& vertex : mesh->modelVertices) {
      EXPECT_LE(std::fabs(vertex.position.x), half.x + 0.05f) << name;
      EXPECT_LE(std::fabs(vertex.position.y), half.y + 0.05f) << name;
      EXPECT_LE(std::fabs(vertex.position.z), half.z + 0.05f) << name;
    }
  }
}

TEST_F(WeaponModelsTest, ThePulseEmitterPlaysItsExpFrames) {
  CPRef<CPGameObject> emp = loader->LoadModel("emp.rdf", 20);
  ASSERT_TRUE(emp);
  auto* animated = dynamic_cast<CPAnimatedObject*>(emp->renderObject.Get());
  ASSERT_NE(animated, nullptr);
  ASSERT_EQ(animated->animations.count("exp"), 1u);
  // The frame count must match the count the model tool wrote.
  EXPECT_EQ(animated->animations.at("exp")->GetFrameCount(), shot_models::kEmpFrames);
}

TEST_F(WeaponModelsTest, PickUpsAreDrawnAndBlockNothing) {
  for (const char* name : {"bonus_money", "bonus_armor", "bonus_super", "bonus_time"}) {
    CPRef<CPGameObject> model = loader->LoadModel(std::string(name) + ".rdf", 20);
    ASSERT_TRUE(model) << name;
    EXPECT_EQ(model->name, name);
    const auto* mesh = dynamic_cast<CPRenderObject*>(model->renderObject.Get());
    ASSERT_NE(mesh, nullptr) << name;
    EXPECT_FALSE(mesh->indices.empty()) << name;
    // With no part boxes there is nothing for a ray or body to meet.
    EXPECT_TRUE(model->partBoxes.empty()) << name << ": shots and enemies pass through a pick-up";
    // Every pick-up model has a child named "glow".
    EXPECT_TRUE(model->FindChild("glow")) << name << " glows";
  }
}

}  // namespace
