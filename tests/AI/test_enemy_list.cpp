// The enemy list: stepping in order while enemies leave, damage to every
// enemy from the super weapon (a flash's blow reaching the list itself),
// removing them all when a level stops, and the count the scripts read.
#include <gtest/gtest.h>

#include <vector>

#include "../Game/GameObjectTestHelpers.h"
#include "../Physics/PhysicsTestHelpers.h"
#include "AITestHelpers.h"
#include "AI/PEnemyList.h"
#include "Core/GlobalTimer.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/Data/PGameData.h"
#include "Platform/Random.h"
#include "tests/support/PhysicsDemo.h"

namespace {

// Each test gets its own game data, recording AI world and empty list; the prototype is made from
// the hand-to-hand kind after those three, since members are built in the order they are declared.
class EnemyListTest : public ::testing::Test {
 protected:
  // Empties the list and puts the shared frame time back to zero, so one test's enemies and its
  // deltaTime (0.125 or 0.25 below) do not reach the next test.
  ~EnemyListTest() override {
    list.RemoveAll();
    deltaTime = 0.0f;
    IPMMObject::CollectGarbage();
  }

  // Live enemies of a hand-to-hand kind, added to the list in order.
  std::vector<CPRef<AI_Entity>> AddEnemies(int count) {
    std::vector<CPRef<AI_Entity>> made;
    for (int i = 0; i < count; ++i) {
      // Enemies stand 3 units apart along x, so four of them sit at x = 0, 3, 6 and 9.
      made.push_back(prototype->CreateEnemy(static_cast<float>(3 * i), 0.0f));
      list.Add(made.back());
    }
    return made;
  }

  CPGameData data;
  RecordingAIWorld world;
  CPEnemyList list;
  CPRef<AI_Entity> prototype = MakePrototype("mute", MakeMeleeKind());
};

TEST_F(EnemyListTest, NeighboursLeaveInOneUpdateAndTheNextIsSteppedOnce) {
  std::vector<CPRef<AI_Entity>> enemies = AddEnemies(4);
  // Two neighbours leave in the same update, so the one after them (index 3) must move up to index
  // 1 and still be stepped.
  enemies[1]->remove = true;
  enemies[2]->remove = true;
  list.Update();
  ASSERT_EQ(list.GetSize(), 2u);
  EXPECT_EQ(list.GetEnemies()[0], enemies[0]);
  EXPECT_EQ(list.GetEnemies()[1], enemies[3]);
  for (int i : {0, 3}) {
    EXPECT_NE(enemies[i]->currentState, nullptr) << "enemy " << i << " took its first step";
    EXPECT_TRUE(enemies[i]->updateSkip) << "enemy " << i << " was stepped exactly once";
  }
  for (int i : {1, 2}) {
    EXPECT_EQ(enemies[i]->currentState, nullptr) << "a leaving enemy is not stepped";
    EXPECT_EQ(world.RemovedCount(enemies[i]->model.Get()), 1) << "enemy " << i << " left the level's list";
  }
  EXPECT_EQ(world.enemyObjects.size(), 2u);
}

TEST_F(EnemyListTest, EnemiesAreSteppedWithTheFrameTime) {
  std::vector<CPRef<AI_Entity>> enemies = AddEnemies(1);
  deltaTime = 0.125f;
  list.Update();  // the first step chooses
  list.Update();  // skipped
  // Only one of the three updates advances the state's clock, so stateTime reads 0 + 0.125 and not
  // 0.25.
  list.Update();  // runs: the state's time grows by the frame time
  EXPECT_FLOAT_EQ(enemies[0]->stateTime, 0.125f);
}

TEST_F(EnemyListTest, TheCountDropsOnlyWhenAKilledEnemyLeaves) {
  std::vector<CPRef<AI_Entity>> enemies = AddEnemies(2);
  // A blow of 1000 kills the enemy, but only the remove flag set below takes it off the list,
  // dropping the count from 2 to 1.
  enemies[0]->Damage(Vec3(), Vec3(0, 1, 0), 1000.0f, true, false, false);
  ASSERT_TRUE(enemies[0]->killed);
  list.Update();
  EXPECT_EQ(list.GetSize(), 2u) << "a dying enemy still counts";
  enemies[0]->remove = true;
  list.Update();
  EXPECT_EQ(list.GetSize(), 1u);
}

TEST_F(EnemyListTest, DamageAllDrawsAnUnnormalisedDirectionPerEnemyPastTheModel) {
  CPRef<RecordingEntity> first(new RecordingEntity());
  CPRef<RecordingEntity> second(new RecordingEntity());
  CPRef<CPGameObject> model(new CPGameObject("mute"));
  model->SetPosition(4, 5, 6);
  first->SetModel(model);
  list.Add(CPRef<AI_Entity>(first));
  list.Add(CPRef<AI_Entity>(second));
  // A factor of 3 would turn the blow of 100 into 300, so an amount of exactly 100 shows that
  // DamageAll leaves the weapon factor out.
  weaponDamageFactor = 3.0f;
  // Seeding with 11 here and again before DamageAll replays the same draws: three per enemy, x
  // then y then z, each centred to lie within -0.5 to 0.5.
  RandomSeed(11);
  std::vector<Vec3> expected;
  for (int enemy = 0; enemy < 2; ++enemy) {
    const float x = RandomUnit() - 0.5f;
    const float y = RandomUnit() - 0.5f;
    const float z = RandomUnit() - 0.5f;
    expected.push_back(Vec3(x, y, z));
  }
  RandomSeed(11);
  list.DamageAll(100.0f);
  // The factor is put back before the ASSERTs, which return early on failure and would otherwise
  // leave it at 3.
  weaponDamageFactor = 1.0f;
  ASSERT_EQ(first->hits.size(), 1u);
  ASSERT_EQ(second->hits.size(), 1u);
  EXPECT_EQ(first->hits[0].direction, expected[0]) << "x, y and z drawn in this order";
  EXPECT_EQ(second->hits[0].direction, expected[1]);
  EXPECT_EQ(first->hits[0].position, Vec3(4, 5, 6)) << "at the model's position";
  EXPECT_FLOAT_EQ(first->hits[0].amount, 100.0f) << "no weapon factor";
  EXPECT_FALSE(first->hits[0].noHitEffect || first->hits[0].oilOnly || first->hits[0].ramming);
}

TEST_F(EnemyListTest, DamageAllLeavesADeadEnemyAlone) {
  std::vector<CPRef<AI_Entity>> enemies = AddEnemies(2);
  // Only the dead flag is set; both enemies start with the prototype's life, so the second one
  // must end at exactly that life minus 10.
  enemies[0]->dead = true;
  const float life = enemies[0]->life;
  list.DamageAll(10.0f);
  EXPECT_FLOAT_EQ(enemies[0]->life, life);
  EXPECT_FLOAT_EQ(enemies[1]->life, life - 10.0f);
}

// The super weapon's blow, with no stand-in in its way, reaches the enemies
// of the list itself: a tough one survives it, a weak one is killed and pays.
TEST_F(EnemyListTest, TheSuperWeaponsBlowReachesTheListsEnemies) {
  std::vector<CPRef<AI_Entity>> enemies = AddEnemies(2);
  // With 150 life the tough one keeps 50 after the blow, while the second keeps the kind's own
  // life and dies.
  enemies[0]->life = 150.0f;
  // The score starts at zero, so 100 afterwards is the weak one's reward alone.
  data.score = 0;
  CPRef<CPWeaponsSystem> weapons(new CPWeaponsSystem());
  CPRef<CPShot> flash = weapons->CreateShot("super", "super", "super");
  ASSERT_TRUE(flash);
  flash->Launch(Vec3(), Vec3(0, 0, 1), -1.0f, CPRef<CPGameObject>(), nullptr);
  // The second Update runs with the same 0.25 frame time and must not take more life.
  deltaTime = 0.25f;
  flash->Update();
  EXPECT_FLOAT_EQ(enemies[0]->life, 50.0f) << "the blow is 100";
  EXPECT_FALSE(enemies[0]->killed);
  EXPECT_TRUE(enemies[1]->killed);
  EXPECT_EQ(data.score, 100) << "the weak one's reward";
  flash->Update();
  EXPECT_FLOAT_EQ(enemies[0]->life, 50.0f) << "one blow per flash";
}

// With a level's simulator, so that the enemies have bodies to lose.
class EnemyListPhysicsTest : public PhysicsTaskTest {};

// This test builds its own data, world and list, because it needs the physics fixture's flat level
// so that every enemy gets a body and a hold controller.
TEST_F(EnemyListPhysicsTest, RemoveAllDetachesEveryModelOnce) {
  InitFlatLevel();
  CPGameData data;
  RecordingAIWorld world;
  CPEnemyList list;
  CPRef<AI_Entity> prototype = MakePrototype("mute", MakeMeleeKind());
  std::vector<CPRef<AI_Entity>> enemies;
  for (int i = 0; i < 3; ++i) {
    enemies.push_back(prototype->CreateEnemy(static_cast<float>(4 * i), 0.0f));
    list.Add(enemies.back());
    CPGameObject* model = enemies.back()->model.Get();
    ASSERT_NE(model->physics->rigidBody, NO_PHYSICS_HANDLE) << "each enemy is a body in the simulation";
    ASSERT_TRUE(physics->IsMoving(model));
    ASSERT_NE(model->physics->holdController, NO_PHYSICS_HANDLE) << "held by the controller";
    // The hold flag is set by hand so that RemoveAll clearing it can be seen.
    model->physics->holdFlag = true;
  }
  list.RemoveAll();
  EXPECT_EQ(list.GetSize(), 0u);
  EXPECT_TRUE(world.enemyObjects.empty());
  for (const CPRef<AI_Entity>& enemy : enemies) {
    CPGameObject* model = enemy->model.Get();
    EXPECT_EQ(world.RemovedCount(model), 1) << "each model leaves the level's list once";
    EXPECT_FALSE(model->physics->HasBody()) << "the body left the simulation";
    EXPECT_FALSE(physics->IsMoving(model));
    EXPECT_FALSE(model->physics->holdFlag);
    EXPECT_FALSE(model->collidable);
    EXPECT_EQ(model->renderKind, RENDER_KIND_GROUP) << "the root draws nothing of its own";
  }
}

}  // namespace
