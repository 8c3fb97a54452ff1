// An enemy's attacks: the animation requests, blows that must meet the car
// first, the exploding kind, and the shots of each weapon kind with their
// spread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "AI/SteeringMath.h"
#include "EnemyFixture.h"

namespace {

// The clamp keeps rounding from pushing the dot product of two unit vectors past 1 or -1, where
// acos gives nan.
float AngleBetween(const Vec3& a, const Vec3& b) {
  return std::acos(std::clamp(Vec3Dot(Vec3Normalize(a), Vec3Normalize(b)), -1.0f, 1.0f));
}

class EnemyAttackTest : public EnemyFixture {
 protected:
  // A striker at the origin facing the car; its attack reaches 2, its blow
  // 2 / 0.8333333 = 2.4.
  AIKind StrikerKind() {
    // Only the first melee attack changes: it reaches 2 along -y, pushes along -y with strength 5
    // and deals 8.
    AIKind kind = MakeMeleeKind();
    kind.melee1Attack.firstPoint = Vec3(0, -2, 0);
    kind.melee1Attack.pushDirection = Vec3(0, -1, 0);
    kind.melee1Attack.pushStrength = 5.0f;
    kind.melee1Attack.damage = 8.0f;
    return kind;
  }
  // An enemy of the kind at (x, y) that has begun hand-to-hand fighting:
  // only then do its blows land.
  CPRef<AI_Entity> MakeStriker(const AIKind& kind, float x, float y) {
    CPRef<AI_Entity> enemy = MakeEnemy(kind, x, y);
    enemy->EnterState(AI_STATE_MELEE);
    return enemy;
  }
};

// The second argument sets the stored loop limit, 0 for false and 1 for true; report frames of -1
// mean none.
TEST_F(EnemyAttackTest, PlayAnimationTwiceAndForced) {
  CPRef<AI_Entity> enemy = MakeEnemy(MakeMeleeKind(), 0.0f, 0.0f);
  enemy->PlayAnimation("run", false, false, -1, -1);
  EXPECT_EQ(enemy->animation.name, "run");
  EXPECT_EQ(enemy->animation.loopLimit, 0) << "no reports: endless";
  enemy->PlayAnimation("run", true, false, 4, 7);
  EXPECT_EQ(enemy->animation.loopLimit, 0) << "the same name unforced changes nothing";
  enemy->PlayAnimation("run", true, true, 4, 7);
  EXPECT_EQ(enemy->animation.loopLimit, 1) << "forced: the request is stored again";
  EXPECT_EQ(enemy->animation.firstReport, 4);
  EXPECT_EQ(enemy->animation.secondReport, 7);
}

// The car is 2 ahead and the kind can both strike and fire, so any shot or hit here would come
// from an animation that has no report action.
TEST_F(EnemyAttackTest, ReportFramesOfOtherAnimationsDoNothing) {
  PlaceCar(Vec3(0, 2, 1));
  AIKind kind = StrikerKind();
  kind.canFire = true;
  kind.weaponKind = "mgun";
  CPRef<AI_Entity> enemy = MakeEnemy(kind, 0.0f, 0.0f);
  for (const char* name : {"fire_in", "fire_out", "run"}) {
    enemy->PlayAnimation(name, true, true, 1, 2);
    enemy->OnAnimationFrame1(1.0f);
    enemy->OnAnimationFrame2(1.0f);
    EXPECT_TRUE(weapons.fired.empty()) << name;
    EXPECT_TRUE(car->hits.empty()) << name;
  }
}

// With the car at y 2.5 the blow lands; at y 4 it is past the reach, at (3.5, 0.5) it is off the
// facing, and a wall box across y 1.2 stops it.
TEST_F(EnemyAttackTest, ABlowMustMeetTheCarFirst) {
  struct Case {
    const char* what;
    Vec3 carAt;
    bool wall;
    int hits;
  };
  const Case cases[] = {
      {"the car within reach", Vec3(0, 2.5f, 1), false, 1},
      {"a wall between", Vec3(0, 2.5f, 1), true, 0},
      {"the car past the reach", Vec3(0, 4, 1), false, 0},
      {"the car aside", Vec3(3.5f, 0.5f, 1), false, 0},
  };
  for (const Case& c : cases) {
    // Keeping one box removes the wall a previous case added.
    world.boxes.resize(1);
    car->hits.clear();
    PlaceCar(c.carAt);
    if (c.wall) {
      world.AddBox("wall", Vec3(0, 1.2f, 1), Vec3(3, 0.1f, 2));
    }
    CPRef<AI_Entity> enemy = MakeStriker(StrikerKind(), 0.0f, 0.0f);
    enemy->vehicle->SetForward(Vec3(0, 1, 0));
    enemy->PlayAnimation("melee1", true, true, 6, -1);
    enemy->OnAnimationFrame1(1.0f);
    EXPECT_EQ(static_cast<int>(car->hits.size()), c.hits) << c.what;
    world.enemyObjects.clear();
  }
}

// Facing +y turns the attack point (0, -2, 0) to (0, 2, 0); two reports give two hits of 8, 16 in
// all.
TEST_F(EnemyAttackTest, AHitStrikesAtTheTurnedPointOncePerReport) {
  PlaceCar(Vec3(0, 2.5f, 1));
  CPRef<AI_Entity> enemy = MakeStriker(StrikerKind(), 0.0f, 0.0f);
  enemy->vehicle->SetForward(Vec3(0, 1, 0));  // half a turn from the heading (0, -1, 0)
  enemy->PlayAnimation("melee1", true, true, 6, -1);
  enemy->OnAnimationFrame1(1.0f);
  enemy->OnAnimationFrame1(1.0f);
  ASSERT_EQ(car->hits.size(), 2u) << "once per report";
  EXPECT_NEAR(Vec3Length(car->hits[0] - Vec3(0, 2, 1)), 0.0f, 1e-4f) << "the point turned with the facing";
  EXPECT_FLOAT_EQ(car->damage, 16.0f);
  EXPECT_FALSE(car->flagsSet) << "the three flags are false";
}

// Melee begins while the car's near side is within 1.2 times the reach; a
// blow struck from there meets the car. Cases: the near side at 1.5, at 2.3
// (past the reach of 2 but within 1.2 times it), and at 2.6 (beyond).
TEST_F(EnemyAttackTest, ABlowStruckWhereMeleeBeganMeetsTheCar) {
  // The car is placed 1 beyond the near side under test; melee starts up to 1.2 x 2 = 2.4, so 2.3
  // starts it and 2.6 does not.
  const struct {
    float nearSide;
    bool melee;
  } cases[] = {{1.5f, true}, {2.3f, true}, {2.6f, false}};
  for (const auto& c : cases) {
    car->hits.clear();
    PlaceCar(Vec3(0, c.nearSide + 1.0f, 1));
    AIKind kind = StrikerKind();
    // With one melee animation the blow is melee1, the attack set in StrikerKind.
    kind.meleeAnimationCount = 1;
    CPRef<AI_Entity> enemy = MakeEnemy(kind, 0.0f, 0.0f);
    enemy->vehicle->SetForward(Vec3(0, 1, 0));
    ASSERT_EQ(enemy->currentState->id, AI_STATE_PURSUIT);
    enemy->ChooseNextState();
    ASSERT_EQ(enemy->currentState->id == AI_STATE_MELEE, c.melee) << c.nearSide;
    if (c.melee) {
      enemy->PlayAnimation("melee1", true, true, 6, -1);
      enemy->OnAnimationFrame1(1.0f);
      EXPECT_EQ(car->hits.size(), 1u) << "near side at " << c.nearSide;
    }
    world.enemyObjects.clear();
  }
}

// A tipped enemy runs no state of its own, so a blow animation it was
// playing when it fell over goes on while it pursues: it must neither
// strike the car nor start the next blow.
TEST_F(EnemyAttackTest, AnEnemyOutOfMeleeNeitherStrikesNorChainsBlows) {
  // Once with the car within reach and once far away; report frame 99 marks the blow animation
  // started here.
  for (const float carAt : {2.5f, 40.0f}) {
    car->hits.clear();
    PlaceCar(Vec3(0, carAt, 1));
    CPRef<AI_Entity> enemy = MakeEnemy(StrikerKind(), 0.0f, 0.0f);
    enemy->vehicle->SetForward(Vec3(0, 1, 0));
    ASSERT_EQ(enemy->currentState->id, AI_STATE_PURSUIT);
    enemy->PlayAnimation("melee2", true, true, 99, -1);
    for (int blow = 0; blow < 10; ++blow) {
      enemy->OnAnimationFrame1(1.0f);
      enemy->OnAnimationFrame2(1.0f);
      enemy->OnAnimationEnd();
    }
    EXPECT_TRUE(car->hits.empty()) << "the car " << carAt << " away";
    EXPECT_EQ(enemy->animation.firstReport, 99) << "no next blow was started, the car " << carAt << " away";
    world.enemyObjects.clear();
  }
}

// Out of reach at 15, the exploder's first report sets off rocket_exp2 and puts it into the death
// state, so the second report does nothing.
TEST_F(EnemyAttackTest, TheExploderBlowsUpOutOfReachOnce) {
  PlaceCar(Vec3(0, 15, 1));
  AIKind kind = StrikerKind();
  kind.weaponKind = "explosion";
  CPRef<AI_Entity> enemy = MakeStriker(kind, 0.0f, 0.0f);
  // This first read's result is thrown away; the check below expects the explosion's command
  // alone.
  LevelCommands();
  enemy->PlayAnimation("melee1", true, true, 6, -1);
  enemy->OnAnimationFrame1(1.0f);
  enemy->OnAnimationFrame1(1.0f);
  EXPECT_EQ(weapons.Names(), (std::vector<std::string>{"rocket_exp2"})) << "the second report finds it dying";
  EXPECT_TRUE(car->hits.empty()) << "no blow, no hit sound";
  ASSERT_NE(enemy->currentState, nullptr);
  EXPECT_EQ(enemy->currentState->id, AI_STATE_DEATH);
  EXPECT_EQ(LevelCommands(), std::vector<std::string>{"enemy_death:explosion,0.000000,0.000000,1.000000"});
  EXPECT_TRUE(enemy->kindReleased);
}

// Each exploder's first report releases its kind count once, from 0 to -2; after that kindReleased
// is set and the later death gives nothing back.
TEST_F(EnemyAttackTest, TwoExplodersGiveTheirKindCountBack) {
  AIKind kind = StrikerKind();
  kind.weaponKind = "explosion";
  // Made here, not through the task, so the count starts at 0 and each
  // release takes one off.
  std::vector<CPRef<AI_Entity>> enemies = {MakeStriker(kind, 0.0f, 0.0f), MakeStriker(kind, 3.0f, 0.0f)};
  for (const CPRef<AI_Entity>& enemy : enemies) {
    enemy->PlayAnimation("melee1", true, true, 6, -1);
    enemy->OnAnimationFrame1(1.0f);
  }
  EXPECT_EQ(task->GetKindCount("explosion"), -2) << "each explosion gives its enemy back";
  for (const CPRef<AI_Entity>& enemy : enemies) {
    enemy->Damage(Vec3(), Vec3(0, 1, 0), 100.0f, true, false, false);
    // Two steps let the killed enemies run their death state.
    enemy->RunState(0.1f);
    enemy->RunState(0.1f);
  }
  EXPECT_EQ(task->GetKindCount("explosion"), -2) << "a later killing blow does not give it back again";
}

// Each weapon kind maps to one shot name; the shotgun fires 8 shots at once and the flamer none.
TEST_F(EnemyAttackTest, EachWeaponKindFiresItsShots) {
  struct Case {
    const char* kind;
    const char* shot;
    size_t count;
  };
  const Case cases[] = {
      {"hmgun", "trasser22", 1}, {"hmgun2", "trasser222", 1}, {"rocket", "srocket2", 1},
      {"rocket2", "srocket3", 1}, {"plasma", "plazma_shot2", 1}, {"mgun", "trasser21", 1},
      {"lgun", "trasser21", 1},  {"shotgun", "trasser23", 8},   {"flamer", "", 0},
  };
  for (const Case& c : cases) {
    weapons.fired.clear();
    CPRef<AI_Entity> enemy = MakeEnemy(MakeGunnerKind(c.kind), 0.0f, 0.0f);
    enemy->PlayAnimation("fire", true, true, 3, -1);
    enemy->OnAnimationFrame1(1.0f);
    EXPECT_EQ(weapons.fired.size(), c.count) << c.kind;
    for (const FiredShot& shot : weapons.fired) {
      EXPECT_EQ(shot.name, c.shot) << c.kind;
    }
  }
}

// A killing blow leaves "fire" playing until the enemy's next step starts
// its death: a report frame passed in between must not fire from the corpse.
TEST_F(EnemyAttackTest, ADyingGunnerFiresNothing) {
  PlaceCar(Vec3(0, 20, 1));
  struct Case {
    const char* what;
    // Each case's lambda ends the gunner in its own way; none captures, so each converts to a
    // plain function pointer.
    void (*end)(AI_Entity&);
    size_t shots;
  };
  // Only the living gunner fires; after a killing blow or giving up into the death state, fire is
  // still the animation but no shot leaves.
  const Case cases[] = {
      {"alive", [](AI_Entity&) {}, 1},
      {"killed, not yet stepped",
       [](AI_Entity& enemy) { enemy.Damage(Vec3(), Vec3(0, 1, 0), 1000.0f, true, false, false); }, 0},
      {"given up",
       [](AI_Entity& enemy) {
         enemy.gaveUp = true;
         enemy.EnterState(AI_STATE_DEATH);
       },
       0},
  };
  for (const Case& c : cases) {
    weapons.fired.clear();
    CPRef<AI_Entity> enemy = MakeEnemy(MakeGunnerKind("mgun"), 0.0f, 0.0f);
    enemy->EnterState(AI_STATE_FIRE);
    enemy->PlayAnimation("fire", true, true, 3, 5);
    c.end(*enemy);
    ASSERT_EQ(enemy->animation.name, "fire") << c.what;
    enemy->OnAnimationFrame1(1.0f);
    EXPECT_EQ(weapons.fired.size(), c.shots) << c.what;
  }
}

// With the forward equal to the heading the first point (0.5, -1, 0.5) is used as filed; the aim
// is the car's point 0.3 above z 1, and 200 strikes must stay within the spread yet reach over 90
// percent of it when it is above 0.
TEST_F(EnemyAttackTest, ShotsStayWithinTheirSpreadOfTheAim) {
  struct Case {
    const char* kind;
    float spread;
  };
  const Case cases[] = {{"shotgun", 0.4f}, {"hmgun", 0.1f}, {"rocket", 0.0f}};
  PlaceCar(Vec3(7, 12, 1));
  for (const Case& c : cases) {
    CPRef<AI_Entity> enemy = MakeEnemy(MakeGunnerKind(c.kind), 0.0f, 0.0f);
    enemy->vehicle->SetForward(Vec3(0, -1, 0));  // the heading: the point as filed
    const Vec3 muzzle = enemy->vehicle->GetPosition() + Vec3(0.5f, -1.0f, 0.5f);
    const Vec3 aim = Vec3Normalize(Vec3(7, 12, 1.3f) - muzzle);
    float widest = 0.0f;
    // A fixed seed makes the widest angle the same on every run.
    RandomSeed(3);
    for (int strike = 0; strike < 200; ++strike) {
      weapons.weapons->Update();  // a frame between strikes: the last strike's shots are done
      weapons.fired.clear();
      enemy->PlayAnimation("fire", true, true, 3, -1);
      enemy->OnAnimationFrame1(1.0f);
      ASSERT_FALSE(weapons.fired.empty()) << c.kind;
      for (const FiredShot& shot : weapons.fired) {
        EXPECT_NEAR(Vec3Length(shot.position - muzzle), 0.0f, 1e-4f) << c.kind;
        EXPECT_NEAR(Vec3Length(shot.direction), 1.0f, 1e-4f) << c.kind;
        widest = std::max(widest, AngleBetween(shot.direction, aim));
      }
    }
    EXPECT_LE(widest, c.spread + 1e-3f) << c.kind;
    if (c.spread > 0.0f) {
      EXPECT_GT(widest, c.spread * 0.9f) << c.kind << ": the spread is used";
    }
  }
}

TEST_F(EnemyAttackTest, TheMuzzleFollowsTheFacing) {
  PlaceCar(Vec3(0, 20, 1));
  CPRef<AI_Entity> enemy = MakeEnemy(MakeGunnerKind("mgun"), 0.0f, 0.0f);
  // An eighth of a turn from the heading (0, -1, 0) toward +x.
  enemy->vehicle->SetForward(Vec3Normalize(Vec3(1, -1, 0)));
  enemy->PlayAnimation("fire", true, true, 3, 5);
  enemy->OnAnimationFrame2(1.0f);
  ASSERT_EQ(weapons.fired.size(), 1u);
  // 0.7853982 is a quarter of pi, an eighth of a turn; report frame 2 fires from the second point,
  // (-0.5, -1, 0.5), turned by that angle about z.
  const Vec3 expected = enemy->vehicle->GetPosition() + TurnAboutZ(Vec3(-0.5f, -1.0f, 0.5f), 0.7853982f);
  EXPECT_NEAR(Vec3Length(weapons.fired[0].position - expected), 0.0f, 1e-4f) << "the second point, turned";
  const Vec3 aim = Vec3Normalize(Vec3(0, 20, 1.3f) - expected);
  EXPECT_NEAR(Vec3Length(weapons.fired[0].direction - aim), 0.0f, 1e-4f) << "aimed 0.3 above the car";
}

TEST_F(EnemyAttackTest, AnAimStraightAlongOrAgainstYStillSpreads) {
  // The muzzle 0.3 above the enemy's origin and the car level with it: the
  // aim is exactly (0, +-1, 0).
  for (const float y : {20.0f, -20.0f}) {
    PlaceCar(Vec3(0.5f, y, 1.0f));
    const Vec3 aim(0, y > 0 ? 1.0f : -1.0f, 0);
    for (const char* kind : {"rocket", "shotgun"}) {
      AIKind gunner = MakeGunnerKind(kind);
      // With x 0.5 matching the car's x, the muzzle and the car line up along y.
      gunner.fireAttack.firstPoint = Vec3(0.5f, -1.0f, 0.3f);
      CPRef<AI_Entity> enemy = MakeEnemy(gunner, 0.0f, 0.0f);
      enemy->vehicle->SetForward(Vec3(0, -1, 0));
      weapons.fired.clear();
      enemy->PlayAnimation("fire", true, true, 3, -1);
      enemy->OnAnimationFrame1(1.0f);
      ASSERT_FALSE(weapons.fired.empty()) << y << " " << kind;
      // The rocket has no spread, so its direction must equal the aim exactly; the shotgun's shots
      // may spread up to 0.4 but must stay finite and of length 1.
      if (std::string(kind) == "rocket") {
        EXPECT_EQ(weapons.fired[0].direction, aim) << y << ": the aim is straight along y";
        continue;
      }
      for (const FiredShot& shot : weapons.fired) {
        EXPECT_TRUE(std::isfinite(shot.direction.x) && std::isfinite(shot.direction.y)) << y;
        EXPECT_LE(AngleBetween(shot.direction, aim), 0.4f + 1e-3f) << y;
        EXPECT_NEAR(Vec3Length(shot.direction), 1.0f, 1e-4f) << y;
      }
    }
  }
}

// For counts 0, 1, 2 and 5 the next blow is always melee1 or melee2, and only melee1 while the
// count is at most 1; the picked name is what plays next and no sound has started.
TEST_F(EnemyAttackTest, TheNextBlowIsPickedAmongTheTwoThatExist) {
  // The car stays within reach, so the enemy stays in melee.
  PlaceCar(Vec3(0, 2.5f, 1));
  for (const int count : {0, 1, 2, 5}) {
    AIKind kind = StrikerKind();
    // Both blows share a point, so either reaches the car.
    kind.melee2Attack.firstPoint = kind.melee1Attack.firstPoint;
    kind.meleeAnimationCount = count;
    CPRef<AI_Entity> enemy = MakeStriker(kind, 0.0f, 0.0f);
    for (int blow = 0; blow < 30; ++blow) {
      enemy->PlayAnimation(enemy->meleeAnimation, true, true, 6, -1);
      enemy->OnAnimationEnd();
      ASSERT_TRUE(enemy->meleeAnimation == "melee1" || enemy->meleeAnimation == "melee2")
          << count << ": " << enemy->meleeAnimation;
      if (count <= 1) {
        EXPECT_EQ(enemy->meleeAnimation, "melee1") << count;
      }
      EXPECT_FALSE(enemy->soundStarted);
      EXPECT_EQ(enemy->animation.name, enemy->meleeAnimation) << count << ": the picked blow plays";
    }
  }
}

// The end of fire_in chains into fire with firePhase 1; the end of fire_out, in the fire state,
// returns to pursuit and sets firePhase back to 0.
TEST_F(EnemyAttackTest, TheFiringChain) {
  CPRef<AI_Entity> enemy = MakeEnemy(MakeGunnerKind(), 0.0f, 0.0f);
  enemy->PlayAnimation("fire_in", true, true, 20, -1);
  enemy->OnAnimationEnd();
  EXPECT_EQ(enemy->animation.name, "fire");
  EXPECT_EQ(enemy->firePhase, 1);
  enemy->PlayAnimation("fire_out", true, true, 20, -1);
  enemy->EnterState(AI_STATE_FIRE);
  enemy->OnAnimationEnd();
  ASSERT_NE(enemy->currentState, nullptr);
  EXPECT_EQ(enemy->currentState->id, AI_STATE_PURSUIT) << "the end of fire_out returns to pursuit";
  EXPECT_EQ(enemy->firePhase, 0);
}

}  // namespace
