// An enemy's life outside its damage: the states it is built with, a
// prototype made from a kind, live enemies copied from a prototype, the
// model binding, and the step on every second update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AITestHelpers.h"
#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"
#include "TestSupport.h"

namespace {

// An enemy that records its steps and choices.
class SteppedEntity : public AI_Entity {
 public:
  // A positive life keeps the default enemy alive. The lifeless case sets it to 0 explicitly.
  SteppedEntity() : AI_Entity("mute", Vec3(), Vec3(0, 1, 0)) { life = 10.0f; }

  // Each override records its event and then delegates, so the base behaviour runs unchanged.
  void ChooseNextState() override {
    events.push_back("choose");
    AI_Entity::ChooseNextState();
  }
  void RunState(float dt) override {
    // std::to_string gives "0.300000". The first three characters, "0.3", are enough to tell the
    // steps apart.
    events.push_back("run " + std::to_string(dt).substr(0, 3));
    AI_Entity::RunState(dt);
  }

  std::vector<std::string> events;
};

class EntityTest : public ::testing::Test {
 protected:
  // Runs the collection while data and world still exist, because members are destroyed only after
  // this body.
  ~EntityTest() override { IPMMObject::CollectGarbage(); }

  CPGameData data;
  RecordingAIWorld world;
};

TEST_F(EntityTest, TheStateTableAndTheHeading) {
  CPRef<AI_Entity> enemy(new AI_Entity("mute", Vec3(1, 2, 3), Vec3(3, 4, 7)));
  // Expected duration for each state id from 0 to 8.
  const std::pair<int, float> durations[] = {{0, 1.0f}, {1, 0.25f}, {2, 3.0f}, {3, 3.0f}, {4, 4.0f},
                                             {5, 1.0f}, {6, 1.0f},  {7, 1.0f}, {8, 0.25f}};
  for (const auto& [id, duration] : durations) {
    ASSERT_NE(enemy->FindState(id), nullptr) << "state " << id;
    EXPECT_FLOAT_EQ(enemy->FindState(id)->duration, duration) << "state " << id;
  }
  EXPECT_EQ(enemy->currentState, nullptr) << "no state until the first choice";
  // (3, 4, 7) becomes (3, 4, 0), which has length 5, so it normalises to (0.6, 0.8, 0).
  EXPECT_EQ(enemy->heading, Vec3(0.6f, 0.8f, 0.0f)) << "z cleared, then normalised";
  EXPECT_EQ(enemy->previousPosition, Vec3(1, 2, 3));
  EXPECT_EQ(enemy->meleeAnimation, "melee1");
  EXPECT_EQ(enemy->firePhase, 1);
}

TEST_F(EntityTest, UpdateStepsOnCallsOneThreeAndFiveWithTheirOwnTime) {
  CPRef<SteppedEntity> enemy(new SteppedEntity());
  const float times[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  // Only calls 1, 3 and 5 step. The stepped calls receive their own dt (0.3, 0.5), not the sum
  // including the skipped calls' 0.2 and 0.4.
  for (float dt : times) {
    enemy->Update(dt);
  }
  const std::vector<std::string> expected = {"choose", "run 0.3", "run 0.5", "choose"};
  EXPECT_EQ(enemy->events, expected)
      << "call 1 chooses (no state yet), calls 3 and 5 run; the pursuit's 0.25 s have passed at call 5";
  ASSERT_NE(enemy->currentState, nullptr);
  EXPECT_EQ(enemy->currentState->id, AI_STATE_PURSUIT) << "the first choice enters pursuit";
  EXPECT_FLOAT_EQ(enemy->stateTime, 0.0f) << "the choice at call 5 restarts the state's time";
}

TEST_F(EntityTest, AnEnemyWithoutLifeKeepsItsStateAndItsTime) {
  CPRef<SteppedEntity> enemy(new SteppedEntity());
  // Gives the enemy a state before its life is taken.
  enemy->Update(0.1f);
  enemy->life = 0.0f;
  enemy->EnterState(AI_STATE_DEATH);
  // Twelve calls mean six steps of 1 s. stateTime stops at 4, where the death duration is used up.
  for (int call = 0; call < 12; ++call) {
    enemy->Update(1.0f);
  }
  EXPECT_EQ(enemy->currentState->id, AI_STATE_DEATH);
  EXPECT_FLOAT_EQ(enemy->stateTime, 4.0f) << "time stops growing once the duration has passed";
}

TEST_F(EntityTest, APrototypeTakesItsKind) {
  const AIKind kind = MakeMeleeKind();
  // A melee prototype draws its pursuit prediction from the shared sequence.
  RandomSeed(3);
  // Records the first two values of seed 3. After reseeding, the value RandomInt returns shows how
  // many draws MakePrototype took.
  const int draw = RandomInt();
  const int next = RandomInt();
  RandomSeed(3);
  CPRef<AI_Entity> prototype = MakePrototype("mute", kind);
  EXPECT_EQ(RandomInt(), next) << "exactly one draw";
  // An even draw gives a prediction of 1, an odd draw gives 0.
  EXPECT_FLOAT_EQ(prototype->pursuitPrediction, draw % 2 == 0 ? 1.0f : 0.0f);
  EXPECT_FLOAT_EQ(prototype->life, 40.0f);
  EXPECT_FLOAT_EQ(prototype->maxLife, 40.0f);
  EXPECT_FLOAT_EQ(prototype->giveUpDistance, 150.0f);
  EXPECT_EQ(prototype->hitEffect, "blood1");
  EXPECT_EQ(prototype->melee2Attack.secondStrikeFrame, 14);
  EXPECT_EQ(prototype->sounds.at("run"), "mute_run");
  const SimpleVehicle& vehicle = *prototype->vehicle;
  EXPECT_FLOAT_EQ(vehicle.GetMaxSpeed(), 4.0f);
  EXPECT_FLOAT_EQ(vehicle.GetMaxForce(), 4.0f) << "the kind's speed is also the force limit";
  EXPECT_EQ(vehicle.GetPosition(), Vec3(0, 0, 1.0f + 0.3f)) << "0.3 above the kind's height";
  EXPECT_EQ(vehicle.GetForward(), Vec3(0, -1, 0));
  EXPECT_FLOAT_EQ(vehicle.GetRadius(), 1.0f) << "the largest half size of the model's collision box";
  EXPECT_EQ(prototype->model->GetAIEntity(), prototype.Get());
  EXPECT_TRUE(prototype->model->physics->holdRequest) << "the body will be held at the chosen velocity";

  // The same kind with melee switched off. Reseeding and getting the first value back proves no
  // draw was made.
  AIKind shooter = kind;
  shooter.canMelee = false;
  RandomSeed(3);
  MakePrototype("scav", shooter);
  EXPECT_EQ(RandomInt(), draw) << "a kind that does not strike draws nothing";
}

TEST_F(EntityTest, CreateEnemyCopiesThePrototypeIntoTheWorld) {
  // 40 × 1.5 = 60 for both life and maxLife.
  data.enemyLifeFactor = 1.5f;
  CPRef<AI_Entity> prototype = MakePrototype("mute", MakeMeleeKind());
  // Set to 1 so that the copy's 0 proves CreateEnemy resets the prediction.
  prototype->pursuitPrediction = 1.0f;
  CPRef<AI_Entity> enemy = prototype->CreateEnemy(7.0f, -3.0f);
  ASSERT_TRUE(enemy);
  EXPECT_FLOAT_EQ(enemy->life, 60.0f) << "the kind's life times the enemy-life factor";
  EXPECT_FLOAT_EQ(enemy->maxLife, 60.0f);
  EXPECT_FLOAT_EQ(enemy->pursuitPrediction, 0.0f) << "live enemies pursue the present position";
  EXPECT_EQ(enemy->melee1Attack.firstPoint, Vec3(0, -1.5f, 1));
  EXPECT_EQ(enemy->sounds, prototype->sounds);
  EXPECT_EQ(enemy->currentState, nullptr);
  ASSERT_TRUE(enemy->model);
  EXPECT_NE(enemy->model.Get(), prototype->model.Get()) << "a copy of the model";
  EXPECT_EQ(enemy->model->name, "mute");
  EXPECT_EQ(enemy->model->position, Vec3(7, -3, 1)) << "on the ground at the kind's height";
  EXPECT_EQ(enemy->model->GetAIEntity(), enemy.Get());
  EXPECT_EQ(prototype->model->GetAIEntity(), prototype.Get());
  EXPECT_EQ(world.added, std::vector<CPGameObject*>{enemy->model.Get()}) << "the model joins the level's enemies";
  EXPECT_NE(enemy->vehicle.Get(), prototype->vehicle.Get());
  EXPECT_EQ(enemy->vehicle->GetPosition(), prototype->vehicle->GetPosition());
}

TEST_F(EntityTest, APrototypeWithoutAModelMakesNoEnemy) {
  LogRecorder log;
  CPRef<AI_Entity> prototype(new AI_Entity("ghost", Vec3(), Vec3(0, 1, 0)));
  prototype->InitFromKind(MakeMeleeKind());
  // An empty model reference makes CreateEnemy refuse, log the kind's name, and add nothing to the
  // world.
  prototype->SetModel(CPRef<CPGameObject>());
  EXPECT_FALSE(prototype->CreateEnemy(0.0f, 0.0f));
  EXPECT_TRUE(log.Contains("ghost")) << "the refusal is logged";
  EXPECT_TRUE(world.added.empty());
}

TEST_F(EntityTest, AnEnemyLetsGoOfItsModelWhenItIsDeleted) {
  CPRef<CPGameObject> model = MakeEnemyModel("mute");
  {
    CPRef<AI_Entity> enemy(new AI_Entity("mute", Vec3(), Vec3(0, 1, 0)));
    enemy->SetModel(model);
    ASSERT_EQ(model->GetAIEntity(), enemy.Get());
  }
  // Once the enemy's last reference leaves scope and is collected, the model's back-pointer must
  // be cleared.
  IPMMObject::CollectGarbage();
  EXPECT_EQ(model->GetAIEntity(), nullptr) << "no dangling pointer from the model";
}

TEST_F(EntityTest, DumpWritesTheEnemyToTheLog) {
  LogRecorder log;
  CPRef<AI_Entity> enemy(new AI_Entity("scav", Vec3(1, 2, 3), Vec3(0, 1, 0)));
  enemy->life = 12.5f;
  enemy->Dump();
  // Dump writes one "key: value" line per field in this order, with floats printed to six
  // decimals.
  EXPECT_TRUE(log.Contains("name: scav\nposition: 1.000000, 2.000000, 3.000000\nlife: 12.500000\ndead: no\n"
                           "falling: no\n"));
  EXPECT_TRUE(log.Contains("state: \n")) << "an enemy not yet stepped has no state name";
  enemy->EnterState(AI_STATE_EVASION);
  enemy->Dump();
  EXPECT_TRUE(log.Contains("state: evasion\n"));
}

}  // namespace
