// The simple shot: a copy of a model that stays where the model was
// authored, lives until the level's shots are cleared, and is never pooled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "SourceTree.h"
#include "../Render/RenderTestSupport.h"
#include "Game/Weapons/PSimpleShot.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "MathsMatchers.h"
#include "Physics/PPhysicData.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMeshBuffer.h"
#include "Render/PMeshFileWriter.h"
#include "Render/PModelLoader.h"
#include "Game/Weapons/PSparks.h"
#include "Render/PLight.h"
#include "Render/PRenderObject.h"
#include "tools/meshtool/DemoModels.h"
#include "SourceTree.h"

namespace {

// A posed p3d node with a lamp above it.
StaticNode PostNode(const char* name, const Vec3& at) {
  // One triangle, indices 0, 1 and 2 over three default vertices, posed at the given place with a
  // single box shape of size 1 on each side.
  StaticNode node;
  node.name = name;
  node.position = at;
  node.orientation = Quat(0, 0, 0, 1);
  node.vertices.resize(3);
  node.indices = {0, 1, 2};
  ShapeRecord box;
  box.sizeA = box.sizeB = box.sizeC = 1.0f;
  node.shapes.push_back(box);
  return node;
}

// SetUp writes two models. post.rdf names post.p3d, whose node "Post" sits at (5, 6, 0) with a
// child "Lamp" at (0, 0, 2). wrong.rdf names wrong.p3d, which holds one node at the origin; the
// missing-model test expects that node's name.
class SimpleShotTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    library = std::make_unique<CPAnimationLibrary>();
    loader = std::make_unique<CPModelLoader>();
    MeshFile post;
    post.isStatic = true;
    post.staticNodes.push_back(PostNode("Post", Vec3(5, 6, 0)));
    post.staticNodes[0].children.push_back(PostNode("Lamp", Vec3(0, 0, 2)));
    folder->WriteBytes("Data/Meshes/post.p3d", WriteMeshFile(post));
    folder->WriteFile("Data/Meshes/post.rdf", "mesh = post.p3d\n[post]\neffectfile = a.fx\n");
    MeshFile stand;
    stand.isStatic = true;
    stand.staticNodes.push_back(PostNode("stand-in", Vec3()));
    folder->WriteBytes("Data/Meshes/wrong.p3d", WriteMeshFile(stand));
    folder->WriteFile("Data/Meshes/wrong.rdf", "mesh = wrong.p3d\n");
  }
  // The weapons system is dropped before the first collection; the loader is reset between two
  // collections; the mesh buffer cache is cleared before the animation library goes. Keep this
  // order when adding members.
  void TearDown() override {
    weapons = nullptr;
    IPMMObject::CollectGarbage();
    loader.reset();
    IPMMObject::CollectGarbage();
    ClearMeshBufferCache();
    library.reset();
    RenderFixture::TearDown();
  }

  std::unique_ptr<CPAnimationLibrary> library;
  std::unique_ptr<CPModelLoader> loader;
  // A fresh weapons system for each test.
  CPRef<CPWeaponsSystem> weapons{new CPWeaponsSystem()};
};

TEST_F(SimpleShotTest, TheShotIsACopyOfItsModelWithItsLeadingFields) {
  CPRef<CPSimpleShot> prototype(new CPSimpleShot("post"));
  // The six fields are the model file, "enemy" or "player", the speed, the hit damage, the impact
  // effect and the sound, which "none" leaves unset.
  ASSERT_TRUE(prototype->SetParams({"post.rdf", "enemy", "12", "30", "boom", "none"}));
  EXPECT_FALSE(prototype->playerShot) << "\"enemy\" marks an enemy's shot";
  EXPECT_FLOAT_EQ(prototype->speed, 12.0f);
  EXPECT_FLOAT_EQ(prototype->hitDamage, 30.0f);
  EXPECT_EQ(prototype->impactEffect, "boom");
  EXPECT_FALSE(prototype->sound);

  CPRef<CPShot> shot = prototype->Clone();
  auto* copy = static_cast<CPSimpleShot*>(shot.Get());
  EXPECT_EQ(copy->GetName(), "post");
  // Both the shot's name and the game-object name come from the model's top node.
  EXPECT_EQ(copy->name, "post") << "the game-object part takes the model's name";
  EXPECT_FALSE(copy->playerShot);
  EXPECT_FLOAT_EQ(copy->speed, 12.0f);
  EXPECT_EQ(copy->impactEffect, "boom");
  EXPECT_EQ(copy->renderKind, RENDER_KIND_OBJECT);
  EXPECT_NE(copy->renderObject, prototype->renderObject) << "a drawable of its own";
  // The child authored as "Lamp" is found under "lamp". The copy has physics data but no body in
  // it.
  ASSERT_TRUE(copy->FindChild("lamp"));
  ASSERT_TRUE(copy->physics);
  EXPECT_FALSE(copy->physics->HasBody());
  // (5, 6, 0) is the Post node's authored place; the shot keeps it.
  EXPECT_EQ(copy->position, Vec3(5, 6, 0)) << "where the model was authored";

  CPRef<CPSimpleShot> plain(new CPSimpleShot("p"));
  // An empty impact effect and zero speed and damage are still accepted.
  ASSERT_TRUE(plain->SetParams({"post.rdf", "player", "0", "0", "", "none"}));
  EXPECT_TRUE(plain->playerShot);
}

TEST_F(SimpleShotTest, TheLaunchNeitherMovesTheShotNorRebuildsIt) {
  CPRef<CPSimpleShot> prototype(new CPSimpleShot("post"));
  ASSERT_TRUE(prototype->SetParams({"post.rdf", "player", "0", "0", "none", "none"}));
  CPRef<CPShot> shot = prototype->Clone();
  const Mat4 before = shot->worldMatrix;
  // The launch point (100, 100, 100) is far from (5, 6, 0), so any move would show.
  shot->Launch(Vec3(100, 100, 100), Vec3(1, 0, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
  EXPECT_EQ(shot->position, Vec3(5, 6, 0));
  EXPECT_TRUE(shot->dirty) << "the turn waits for a rebuild that the simple shot does not make";
  EXPECT_TRUE(Near(shot->worldMatrix, before));
  for (int frame = 0; frame < 3; ++frame) {
    // Update returns true on every frame, so the shot stays live.
    EXPECT_TRUE(shot->Update()) << "a simple shot never finishes";
  }
}

TEST_F(SimpleShotTest, AMissingModelGivesTheStandIn) {
  CPRef<CPSimpleShot> shot(new CPSimpleShot("lost"));
  // SetParams still succeeds when the file does not exist, and the shot takes the name of the node
  // in wrong.p3d.
  ASSERT_TRUE(shot->SetParams({"nowhere.rdf", "player", "0", "0", "none", "none"}));
  EXPECT_EQ(shot->name, "stand-in");
}

TEST_F(SimpleShotTest, FiredShotsStayLiveUntilTheShotsAreCleared) {
  // A definition line is the shot's name, its kind, then the parameters joined by semicolons;
  // LoadDefinitions returns how many shots it made.
  const std::string line = "beacon simple post.rdf;player;0;0;none;none\n";
  ASSERT_EQ(weapons->LoadDefinitions(reinterpret_cast<const uint8_t*>(line.data()), line.size()), 1);
  for (int i = 0; i < 3; ++i) {
    weapons->FireByName("beacon", Vec3(), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
    weapons->Update();
  }
  // Each fire adds one live shot and the pool keeps its single prototype, so a simple shot is
  // cloned and never handed back to the pool.
  EXPECT_EQ(weapons->GetLiveShots().size(), 3u) << "each fire clones a new shot, and all of them stay";
  EXPECT_EQ(weapons->GetPool("beacon").size(), 1u) << "none returns to the pool";
  weapons->ClearShots();
  EXPECT_TRUE(weapons->GetLiveShots().empty());
  EXPECT_EQ(weapons->GetPool("beacon").size(), 1u);
}

// The shipped weapons.dat and the beacon's model from the content build.
TEST_F(SimpleShotTest, TheShippedLinesLoad) {
  // The shipped weapons.dat and beacon.rdf are copied from the source tree into the test folder
  // under Data/. The beacon mesh itself is built from the demo model.
  const std::filesystem::path content =
      SourceTree() / "content" / "data";
  for (const char* name : {"weapons.dat", "Meshes/beacon.rdf"}) {
    std::ifstream in(content / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    folder->WriteFile(std::string("Data/") + name, text.str());
  }
  folder->WriteBytes("Data/Meshes/beacon.msh", WriteMeshFile(demo_models::MakeBeacon()));
  LogRecorder recorder;
  // Start reads the file; LoadPendingDefinitions then builds the shots, which writes the "shot
  // definitions loaded" log line.
  ASSERT_TRUE(weapons->Start());
  weapons->LoadPendingDefinitions();
  // Without the game database the mines are refused; the area shots' own
  // test loads the whole file with it.
  EXPECT_TRUE(recorder.Contains("shot definitions loaded"));

  ASSERT_EQ(weapons->GetPool("check_sparks").size(), 1u);
  const auto* sparks = dynamic_cast<CPSparks*>(weapons->GetPool("check_sparks").front().Get());
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->particleType, "sparks");
  EXPECT_EQ(sparks->count, 16);
  EXPECT_EQ(sparks->soundName, "pickup.wav");

  // Fired at (30, 30, 0), yet the beacon stands at the origin.
  weapons->FireByName("beacon", Vec3(30, 30, 0), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
  ASSERT_EQ(weapons->GetLiveShots().size(), 1u);
  const CPRef<CPShot>& beacon = weapons->GetLiveShots().front();
  EXPECT_EQ(beacon->position, Vec3()) << "the beacon stands where its model was authored";
  ASSERT_TRUE(beacon->FindChild("lamp"));
  ASSERT_TRUE(beacon->FindChild("glow"));
  ASSERT_TRUE(beacon->FindChild("shine"));
  EXPECT_NE(dynamic_cast<CPLight*>(beacon->FindChild("shine")->renderObject.Get()), nullptr);
  // A ray from (0, 0, 10) straight down for 20 units crosses z = 0 at the origin, where the beacon
  // stands, and the hit is the lamp child.
  CPRayQuery down;
  down.origin = Vec3(0, 0, 10);
  down.direction = Vec3(0, 0, -1);
  down.length = 20.0f;
  EXPECT_TRUE(beacon->IntersectRay(down)) << "shots meet the beacon";
  EXPECT_EQ(down.hitObject, beacon->FindChild("lamp"));
}

// Start only reads the file: the prototypes (models, textures) are made when
// shots are first wanted, once, and before any prototype filed by hand, so
// the pools stand as if they had been made at start.
TEST_F(SimpleShotTest, TheFilesShotsAreMadeWhenFirstWanted) {
  // A single sparks line with a count of 4.
  folder->WriteFile("Data/weapons.dat", "burst sparks sparks;4;0.1;5;30;1;0.5;none\n");
  LogRecorder recorder;
  ASSERT_TRUE(weapons->Start());
  EXPECT_FALSE(recorder.Contains("shot definitions loaded")) << "nothing is made at start";

  // Filing a prototype by hand first builds the shots still pending from the file. So the pool
  // holds the file's prototype first and then the hand-filed one, and the log line appears only
  // now.
  weapons->FilePrototype(CPRef<CPShot>(new CPSparks("burst")));
  const std::vector<CPRef<CPShot>>& pool = weapons->GetPool("burst");
  ASSERT_EQ(pool.size(), 2u);
  EXPECT_EQ(static_cast<CPSparks*>(pool[0].Get())->count, 4) << "the file's prototype comes first";
  EXPECT_TRUE(recorder.Contains("1 shot definitions loaded, 0 refused"));

  // Loading the pending definitions again adds nothing. After it and one fire the pool holds a
  // single shot, where a second reading would have added another.
  weapons->LoadPendingDefinitions();
  weapons->FireByName("burst", Vec3(), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
  EXPECT_EQ(weapons->GetPool("burst").size(), 1u) << "the file is not read into the pools twice";
}

TEST_F(SimpleShotTest, StartFailsWithoutTheFile) {
  // With no weapons.dat in the folder, Start returns false and every pool stays empty.
  EXPECT_FALSE(weapons->Start());
  EXPECT_TRUE(weapons->GetPool("burst").empty());
}

}  // namespace
