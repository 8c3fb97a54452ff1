// The shipped enemy kinds in a scene: the AI task reads the content's
// ai.dat and attack files, loads the models the model tool writes, and makes
// one enemy of each kind on the demo ground with real physics. Each comes
// to rest standing on the ground, is in the level's enemy list, is drawn,
// and leaves the physics, the list and the drawing when all are removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SourceTree.h"
#include "../Render/RenderTestSupport.h"
#include "AITestHelpers.h"
#include "AI/PAI.h"
#include "AI/PEnemyList.h"
#include "Core/Archive.h"
#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/Tokenizer.h"
#include "Game/Data/PEnemyTypes.h"
#include "Game/Data/PGameData.h"
#include "Physics/PPhysics.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PModelLoader.h"
#include "Render/PRenderBlock.h"
#include "tests/support/PhysicsDemo.h"
#include "tools/meshtool/EnemyModels.h"

namespace {

namespace fs = std::filesystem;

fs::path ContentData() { return SourceTree() / "content" / "data"; }

const char* const kKinds[] = {"mute", "scav", "tankjr", "cybe", "boomer"};

class EnemySceneTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    UnmountArchives();
    ASSERT_TRUE(fs::is_directory(ContentData())) << ContentData();
    fs::copy(ContentData(), folder->Path() / "Data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(enemy_models::WriteEnemies((folder->Path() / "Data").string(), "test"));
    library = std::make_unique<CPAnimationLibrary>();
    loader = std::make_unique<CPModelLoader>();
    data = std::make_unique<CPGameData>();
    physics = new CPPhysics();
    physics->AddTerrainMesh(MakeDemoTerrain(20, 3.0f, false));
    physics->Init();
    world = std::make_unique<RecordingAIWorld>();
    task = new AI_Task();
    task->LoadLevelData();
  }

  void TearDown() override {
    task = nullptr;
    world.reset();
    physics = nullptr;
    IPMMObject::CollectGarbage();
    data.reset();
    loader.reset();
    library.reset();
    deltaTime = 0.0f;
    RenderFixture::TearDown();
  }

  // One frame of the level: the AI, the physics, then the enemies the level
  // knows queued for drawing and the picture drawn. Answers the draw calls.
  size_t LevelFrame() {
    deltaTime = 1.0f / 60.0f;
    task->Update();
    physics->Update();
    for (const CPRef<CPGameObject>& enemy : world->enemyObjects) {
      render->GetRenderBlock()->AddObjectTree(enemy);
    }
    device->ClearCalls();
    Frame();
    return device->CountCalls("Draw");
  }

  std::unique_ptr<CPAnimationLibrary> library;
  std::unique_ptr<CPModelLoader> loader;
  std::unique_ptr<CPGameData> data;
  CPRef<CPPhysics> physics;
  std::unique_ptr<RecordingAIWorld> world;
  CPRef<AI_Task> task;
};

TEST_F(EnemySceneTest, EveryKindStandsOnTheGroundAndLeavesWhenRemoved) {
  ASSERT_EQ(task->GetKindTotal(), std::size(kKinds));
  const size_t emptyFrame = LevelFrame();
  std::vector<CPRef<AI_Entity>> enemies;
  float x = -16.0f;
  for (const char* kind : kKinds) {
    enemies.push_back(task->AddEnemy(kind, x, 5.0f));
    ASSERT_TRUE(enemies.back()) << kind;
    x += 8.0f;
  }
  size_t drawn = 0;
  for (int frame = 0; frame < 240; ++frame) {
    drawn = LevelFrame();
  }
  EXPECT_GT(drawn, emptyFrame) << "the enemies are drawn";
  ASSERT_EQ(world->enemyObjects.size(), std::size(kKinds));
  for (const CPRef<AI_Entity>& enemy : enemies) {
    const CPGameObject& model = *enemy->model;
    const float ground = DemoTerrainHeight(model.position.x, model.position.y, false);
    EXPECT_NEAR(model.position.z, ground + enemy->height, 0.05f) << enemy->name << " stands on the ground";
    const Vec3 up = Vec3TransformNormal(Vec3(0, 0, 1), model.worldMatrix);
    EXPECT_GT(up.z, 0.99f) << enemy->name << " stands upright";
    const Vec3 before = model.position;
    LevelFrame();
    EXPECT_LT(Vec3Length(model.position - before), 0.002f) << enemy->name << " is at rest";
    EXPECT_TRUE(physics->IsMoving(&model)) << enemy->name;
  }

  task->GetEnemyList()->RemoveAll();
  EXPECT_TRUE(world->enemyObjects.empty()) << "no enemy is left in the level's list";
  EXPECT_EQ(LevelFrame(), emptyFrame) << "nothing of them is drawn";
  for (const CPRef<AI_Entity>& enemy : enemies) {
    EXPECT_FALSE(enemy->model->physics->HasBody()) << enemy->name << " left the physics";
    EXPECT_FALSE(physics->IsMoving(enemy->model.Get())) << enemy->name;
    EXPECT_FALSE(enemy->model->collidable) << enemy->name;
  }
}

TEST_F(EnemySceneTest, TheShippedKindsHangTogether) {
  CPEnemyTypes types;
  ASSERT_TRUE(types.Load("data\\enemies.dat"));
  // Every sound the sound list names.
  std::set<std::string> sounds;
  CPFile list("Data\\Sounds\\Sounds.dat", false);
  ASSERT_TRUE(SUCCEEDED(list.Load()));
  CPLineReader lines(list.GetData(), list.GetSize());
  std::string line;
  while (lines.ReadLine(line)) {
    CPTokenizer fields(line, ";", true);
    std::string name;
    fields.NextToken(name);
    sounds.insert(name);
  }
  EXPECT_EQ(types.GetCount(), std::size(kKinds)) << "the scripts' table and the AI know the same kinds";
  for (const char* name : kKinds) {
    const AIKind* kind = task->FindKind(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_EQ(static_cast<float>(kind->reward), types.GetEnemyType(name).number1) << name << ": reward";
    EXPECT_TRUE(data->IsKnownEnemy(name)) << name;
    for (const auto& [key, sound] : kind->sounds) {
      EXPECT_TRUE(sounds.count(sound)) << name << ": sound " << key << " = " << sound;
    }
    EXPECT_TRUE(sounds.count(std::string(name) + "_group")) << name << ": group sound";
    // The model: a root with a physics box and mass, the body drawn below it,
    // every animation there and long enough for the strikes.
    const CPRef<CPGameObject> model = task->GetPrototype(name)->model;
    ASSERT_TRUE(model) << name;
    EXPECT_EQ(model->name, name);
    ASSERT_TRUE(model->physics) << name;
    EXPECT_GT(model->physics->mass, 0.0f) << name;
    EXPECT_EQ(model->physics->shapes.size(), 1u) << name;
    ASSERT_TRUE(model->GetChild("body")) << name;
    for (CPGameObject* node : {model.Get(), model->GetChild("body").Get()}) {
      auto* animated = dynamic_cast<CPAnimatedObject*>(node->renderObject.Get());
      ASSERT_NE(animated, nullptr) << name << " " << node->name;
      for (const enemy_models::Clip& clip : enemy_models::kClips) {
        ASSERT_TRUE(animated->animations.count(clip.name)) << name << " " << node->name << " " << clip.name;
        EXPECT_EQ(animated->animations.at(clip.name)->GetFrameCount(), clip.frames) << name << " " << clip.name;
      }
    }
    const auto frames = [&](const char* clip) {
      auto* animated = dynamic_cast<CPAnimatedObject*>(model->renderObject.Get());
      return animated->animations.at(clip)->GetFrameCount();
    };
    const std::pair<const char*, const AIAttack*> attacks[] = {
        {"melee1", &kind->melee1Attack}, {"melee2", &kind->melee2Attack}, {"fire", &kind->fireAttack}};
    for (const auto& [clip, attack] : attacks) {
      // A strike must come before the last frame, where a loop stops.
      EXPECT_LT(attack->firstStrikeFrame, frames(clip) - 1) << name << " " << clip;
      EXPECT_LT(attack->secondStrikeFrame, frames(clip) - 1) << name << " " << clip;
    }
    EXPECT_GT(frames("fire_in"), 21) << "fire_in and fire_out report at frame 20";
    EXPECT_GT(frames("fire_out"), 21);
    if (kind->canMelee) {
      EXPECT_GE(kind->melee1Attack.firstStrikeFrame, 0) << name << " strikes";
    }
    if (kind->canFire) {
      EXPECT_GE(kind->fireAttack.firstStrikeFrame, 0) << name << " fires";
    }
  }
  EXPECT_EQ(task->FindKind("boomer")->weaponKind, "explosion");
}

// Reading the kinds makes no model: a level makes the kinds its mission names
// before its first enemy and any other kind at its first enemy, and the next
// level lets go of them all while the enemies already made live on.
TEST_F(EnemySceneTest, AKindIsMadeWhenALevelNeedsItAndLetGoAtTheNextLevel) {
  EXPECT_EQ(task->GetPrototypeTotal(), 0u) << "no kind is made before a level needs it";
  for (const char* kind : kKinds) {
    EXPECT_TRUE(data->IsKnownEnemy(kind)) << kind << " is known to the mission reader all the same";
  }
  const size_t emptyFrame = LevelFrame();

  task->PrepareKinds({"mute", "nobody", "mute"});
  ASSERT_TRUE(task->FindPrototype("mute"));
  EXPECT_TRUE(task->FindPrototype("mute")->model) << "a named kind has its model";
  EXPECT_EQ(task->GetPrototypeTotal(), 1u) << "only the named kind is made; a name that is no kind is passed over";

  const CPRef<AI_Entity> mute = task->AddEnemy("mute", -4.0f, 5.0f);
  const CPRef<AI_Entity> scav = task->AddEnemy("scav", 4.0f, 5.0f);
  ASSERT_TRUE(mute && scav) << "a kind the mission did not name comes at its first enemy";
  ASSERT_TRUE(scav->model);
  EXPECT_EQ(task->GetPrototypeTotal(), 2u);

  task->LoadLevelData();
  IPMMObject::CollectGarbage();
  EXPECT_EQ(task->GetPrototypeTotal(), 0u) << "the next level lets go of the kinds";
  size_t drawn = 0;
  for (int frame = 0; frame < 30; ++frame) {
    drawn = LevelFrame();
  }
  EXPECT_GT(drawn, emptyFrame) << "the enemies made before still draw from their own copies";
  EXPECT_EQ(world->enemyObjects.size(), 2u);

  const CPRef<AI_Entity> again = task->AddEnemy("mute", 12.0f, 5.0f);
  ASSERT_TRUE(again) << "a kind let go is made again when next wanted";
  EXPECT_TRUE(again->model);
  task->GetEnemyList()->RemoveAll();
  EXPECT_EQ(LevelFrame(), emptyFrame);
}

}  // namespace
