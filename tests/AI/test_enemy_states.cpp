// The enemy's state machine in small scenes: the choices by distance, reach
// and sight, the pursuit's progress check, falls, an enemy killed while
// knocked over, and the dead enemy's stillness, sinking and removal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AI/PEnemyList.h"
#include "Core/GlobalTimer.h"
#include "EnemyFixture.h"

namespace {

// Builds on EnemyFixture, which supplies the car, the world, the task and MakeEnemy. Each case
// below makes a fresh enemy and drives one call on it: EnterState, ChooseNextState or RunState.
class EnemyStateTest : public EnemyFixture {
 protected:
  // A striker whose blow reaches 2.
  static AIKind StrikerKind() {
    AIKind kind = MakeMeleeKind();
    kind.meleeAnimationCount = 1;
    // The first strike point sits 2 units along -y, which gives the reach of 2 that the striker
    // cases measure against.
    kind.melee1Attack.firstPoint = Vec3(0, -2, 0);
    return kind;
  }

  // -1 stands for "no state yet", so a case that never entered a state fails with a number instead
  // of dereferencing null.
  static int StateOf(const AI_Entity& enemy) { return enemy.currentState != nullptr ? enemy.currentState->id : -1; }
};

TEST_F(EnemyStateTest, ChoicesByDistanceReachAndSight) {
  struct Case {
    const char* what;
    AIKind kind;
    int from;
    Vec3 carAt;
    bool carSolid;
    int to;
  };
  const AIKind gunner = MakeGunnerKind();  // fire range 20, keep-away 6
  const AIKind striker = StrikerKind();    // reach 2, gives up beyond 150
  // Each row is a boundary pair. The gunner rows bracket the fire range of 20 with its margin of
  // 2: 18.5 is inside 20 but not inside 20 - 2 = 18, so it keeps pursuing. The striker rows
  // bracket the reach twice. For a solid car, 3.4 and 3.5 are tested. For a car that is not solid,
  // 1.1 and 1.3 are tested, because such a car's distance counts double.
  const Case cases[] = {
      {"a shooter at 5 with keep-away 6 evades", gunner, AI_STATE_PURSUIT, Vec3(0, 5, 1), true, AI_STATE_EVASION},
      {"a shooter well within range fires", gunner, AI_STATE_PURSUIT, Vec3(0, 15, 1), true, AI_STATE_FIRE},
      {"within range but not by the margin of 2 keeps pursuing", gunner, AI_STATE_PURSUIT, Vec3(0, 18.5f, 1), true,
       AI_STATE_PURSUIT},
      {"firing exactly at the fire range keeps firing", gunner, AI_STATE_FIRE, Vec3(0, 20, 1), true, AI_STATE_FIRE},
      {"firing just beyond the range returns to pursuit", gunner, AI_STATE_FIRE, Vec3(0, 20.5f, 1), true,
       AI_STATE_PURSUIT},
      {"firing without sight returns to pursuit", gunner, AI_STATE_FIRE, Vec3(0, 15, 1), false, AI_STATE_PURSUIT},
      {"a car whose near side is 2.4 away is within a reach of 2", striker, AI_STATE_PURSUIT, Vec3(0, 3.4f, 1), true,
       AI_STATE_MELEE},
      {"a car whose near side is 2.5 away is not", striker, AI_STATE_PURSUIT, Vec3(0, 3.5f, 1), true,
       AI_STATE_PURSUIT},
      {"a missed car counts twice its distance: 1.1 is within", striker, AI_STATE_PURSUIT, Vec3(0, 1.1f, 1), false,
       AI_STATE_MELEE},
      {"a missed car counts twice its distance: 1.3 is not", striker, AI_STATE_PURSUIT, Vec3(0, 1.3f, 1), false,
       AI_STATE_PURSUIT},
      {"striking out of reach, without a gun, pursues", striker, AI_STATE_MELEE, Vec3(0, 8, 1), true,
       AI_STATE_PURSUIT},
      {"a pursuer beyond its give-up distance gives up", striker, AI_STATE_PURSUIT, Vec3(0, 160, 1), true,
       AI_STATE_DEATH},
      {"wander always leaves: to pursuit", striker, AI_STATE_WANDER, Vec3(0, 40, 1), true, AI_STATE_PURSUIT},
      {"evasion always leaves: to pursuit", gunner, AI_STATE_EVASION, Vec3(0, 3, 1), true, AI_STATE_PURSUIT},
      {"wander beyond the give-up distance gives up", striker, AI_STATE_WANDER, Vec3(0, 160, 1), true,
       AI_STATE_DEATH},
  };
  // A fresh enemy per case starts in the given state. Its stateTime is 0.7 rather than 0, so the
  // reset to 0 after the choice is actually observed.
  for (const Case& c : cases) {
    PlaceCar(c.carAt);
    car->collidable = c.carSolid;
    CPRef<AI_Entity> enemy = MakeEnemy(c.kind, 0.0f, 0.0f);
    enemy->EnterState(c.from);
    enemy->stateTime = 0.7f;
    enemy->ChooseNextState();
    EXPECT_EQ(StateOf(*enemy), c.to) << c.what;
    EXPECT_EQ(enemy->stateTime, 0.0f) << c.what << ": every choice starts the state's time again";
    // gaveUp must be set exactly when the choice lands on death, and never for the other outcomes.
    EXPECT_EQ(enemy->gaveUp, c.to == AI_STATE_DEATH) << c.what;
    // Clearing the recorded enemies keeps each case's enemy alone in the world's list.
    world.enemyObjects.clear();
  }
  car->collidable = true;
}

// The progress check compares the distance covered over 0.8 s. The moving enemy is pushed 0.2 per
// 0.1 s step, 1.6 in total. The stuck one is never moved.
TEST_F(EnemyStateTest, AStuckPursuerWandersOffKeepingItsSpeedAndRestartsItsRunSound) {
  PlaceCar(Vec3(0, 40, 1));
  CPRef<AI_Entity> moving = MakeEnemy(StrikerKind(), 5.0f, 0.0f);
  CPRef<AI_Entity> stuck = MakeEnemy(StrikerKind(), 0.0f, 0.0f);
  for (int step = 0; step < 8; ++step) {
    moving->model->SetPosition(moving->model->position + Vec3(0, 0.2f, 0));
    moving->model->UpdateTransform();
    moving->RunState(0.1f);
    stuck->RunState(0.1f);
    // On the first step of pursuit, the run sound is already started.
    if (step == 0) {
      EXPECT_TRUE(stuck->soundStarted);
      EXPECT_EQ(stuck->soundKey, "run");
    }
  }
  EXPECT_EQ(StateOf(*moving), AI_STATE_PURSUIT) << "1.6 covered in 0.8 s";
  EXPECT_EQ(StateOf(*stuck), AI_STATE_WANDER) << "nothing covered in 0.8 s";
  // On the switch to wander, the vehicle's speed is kept and the sound is stopped. The next
  // RunState in wander starts the run sound again.
  EXPECT_NE(stuck->vehicle->speed, 0.0f) << "the switch keeps the vehicle's speed";
  EXPECT_FALSE(stuck->soundStarted);
  EXPECT_EQ(stuck->animation.name, "run");
  stuck->RunState(0.1f);
  EXPECT_TRUE(stuck->soundStarted) << "the run sound starts again in wander";
  EXPECT_EQ(stuck->soundKey, "run");
}

TEST_F(EnemyStateTest, AFallOutOfTheWorldReportsOnceAndRemoves) {
  CPRef<AI_Entity> enemy = MakeEnemy(StrikerKind(), 0.0f, 0.0f);
  // Drains the commands left from setup, so only those caused by the fall are compared.
  LevelCommands();
  enemy->model->SetPosition(Vec3(0, 0, -1));
  enemy->RunState(0.1f);
  // The second step shows the report is not repeated once the enemy is already below the world.
  enemy->RunState(0.1f);
  EXPECT_EQ(LevelCommands(), std::vector<std::string>{"enemy_invisible:none"});
  EXPECT_TRUE(enemy->remove);
  EXPECT_TRUE(enemy->dead);
  EXPECT_EQ(enemy->animation.name, "") << "no death animation";
  EXPECT_TRUE(enemy->kindReleased);
}

TEST_F(EnemyStateTest, TheDeadLieStillThenSinkAndGo) {
  CPRef<AI_Entity> enemy = MakeEnemy(StrikerKind(), 0.0f, 0.0f);
  enemy->StartDeath();
  ASSERT_TRUE(enemy->animation.name == "death1" || enemy->animation.name == "death2") << enemy->animation.name;
  EXPECT_FALSE(enemy->model->physics->holdFlag);
  // Called directly in place of the animation finishing. It is what turns the body non-collidable.
  enemy->OnAnimationEnd();
  EXPECT_FALSE(enemy->model->collidable);
  const float start = enemy->model->position.z;
  const float dt = 0.125f;
  int steps = 0;
  // Timeline at 0.125 s per step: 32 steps = 4 s lying still. Sinking then ends on the step whose
  // total passes 10 s. That is 81 steps (10.125 s), since 80 steps give exactly 10.0. Sinking at
  // 0.3 per s moves the body 81 × 0.125 × 0.3 ≈ 3.04 units down.
  while (!enemy->remove && steps < 1000) {
    enemy->RunState(dt);
    ++steps;
    if (steps == 32) {
      EXPECT_EQ(enemy->model->position.z, start) << "still for 4 s after the death animation";
    }
  }
  EXPECT_EQ(steps, 32 + 81) << "removed on the step its sinking passes 10 s";
  EXPECT_NEAR(start - enemy->model->position.z, 81 * dt * 0.3f, 1e-3f) << "about 3 units down";
  EXPECT_FALSE(enemy->model->castsShadow);
}

TEST_F(EnemyStateTest, AnEnemyKilledWhileKnockedOverDiesWhereItLiesAndGoes) {
  struct Pose {
    const char* what;
    float pitch;
  };
  // The pitch values are π/2 and π, laying the model on its side and on its back. Upright is the
  // control case.
  for (const Pose& pose : {Pose{"on its side", 1.5707964f}, Pose{"on its back", 3.1415927f}, Pose{"upright", 0.0f}}) {
    CPRef<AI_Entity> enemy = MakeEnemy(StrikerKind(), 0.0f, 0.0f);
    task->GetEnemyList()->Add(enemy);
    enemy->model->SetRotation(QuaternionRotationYawPitchRoll(0.0f, pose.pitch, 0.0f));
    enemy->model->SetPosition(Vec3(0, 0, 0.5f));
    enemy->model->UpdateTransform();
    enemy->Damage(Vec3(), Vec3(0, 1, 0), 1000.0f, true, false, false);
    ASSERT_TRUE(enemy->killed) << pose.what;
    // The enemy list's Update reads the global deltaTime. 300 updates of 0.1 s give the enemy 30 s
    // to finish dying and be removed.
    deltaTime = 0.1f;
    for (int i = 0; i < 300 && task->GetEnemyList()->GetSize() > 0; ++i) {
      task->GetEnemyList()->Update();
    }
    EXPECT_TRUE(enemy->dead) << pose.what;
    EXPECT_FALSE(enemy->gaveUp) << pose.what << ": killed, not given up";
    EXPECT_FALSE(enemy->model->collidable) << pose.what;
    EXPECT_EQ(task->GetEnemyList()->GetSize(), 0u) << pose.what << ": gone within 30 s";
  }
}

TEST_F(EnemyStateTest, AModelWithoutAPhysicsDescriptionStillRunsEveryState) {
  PlaceCar(Vec3(0, 2, 1));
  CPRef<AI_Entity> enemy = MakeEnemy(StrikerKind(), 0.0f, 0.0f);
  // With the physics description removed, every state must still run without it.
  enemy->model->physics = nullptr;
  for (const int state : {AI_STATE_WANDER, AI_STATE_PURSUIT, AI_STATE_FIRE, AI_STATE_MELEE, AI_STATE_EVASION,
                          AI_STATE_DEATH}) {
    enemy->EnterState(state);
    enemy->RunState(0.1f);
  }
  EXPECT_TRUE(enemy->dead);
  enemy->gaveUp = true;
  // An enemy that gave up and lies below the world is removed on the next step.
  enemy->model->SetPosition(Vec3(0, 0, -3));
  enemy->RunState(0.1f);
  EXPECT_TRUE(enemy->remove);
}

TEST_F(EnemyStateTest, WithoutThePlayersCarTheTaskIdles) {
  CPRef<AI_Entity> enemy = MakeEnemy(StrikerKind(), 0.0f, 0.0f);
  task->GetEnemyList()->Add(enemy);
  // updateSkip is the marker here. It stays false while there is no player car, and becomes true
  // once a single Update steps the enemy.
  world.player = nullptr;
  task->Update();
  EXPECT_FALSE(enemy->updateSkip) << "not stepped";
  world.player = CPRef<CPGameObject>(car.Get());
  task->Update();
  EXPECT_TRUE(enemy->updateSkip) << "stepped once the car is back";
  task->GetEnemyList()->RemoveAll();
}

}  // namespace
