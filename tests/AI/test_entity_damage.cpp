// An enemy's damage: rams that hurt only weak enemies (twice), oil-only hits,
// the hit effect, and the killing blow that pays the reward and reports the
// death once, bursts into debris when it should, and starts the death state
// over for every blow until the enemy is dead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../Game/GameObjectTestHelpers.h"
#include "../Script/ScriptTestHelpers.h"
#include "AITestHelpers.h"
#include "Game/Data/PGameData.h"
#include "Platform/Random.h"
#include "Script/ScriptManager.h"

namespace {

// Registers the gamemenu and mission scripts so that money and death commands can be read back
// from them with TakeCommands. The fixed seed makes the debris counts repeatable.
class EntityDamageTest : public ::testing::Test {
 protected:
  EntityDamageTest() {
    scripts.FileScript("gamemenu", gamemenu, {});
    scripts.FileScript("mission", mission, {"level"});
    RandomSeed(7);
  }
  ~EntityDamageTest() override { IPMMObject::CollectGarbage(); }

  // A live enemy of the kind at (1, 2) with its model's body held.
  CPRef<AI_Entity> MakeEnemy(float life, const std::string& hitEffect) {
    AIKind kind = MakeMeleeKind();
    kind.life = life;
    kind.hitEffect = hitEffect;
    CPRef<AI_Entity> enemy = MakePrototype("mute", kind)->CreateEnemy(1.0f, 2.0f);
    // Set in advance so a case can see whether a hit cleared the hold.
    enemy->model->physics->holdFlag = true;
    return enemy;
  }

  CPScriptManager scripts;
  CPRef<CPLuaScript> gamemenu = MakeScript("gamemenu", "while true do Update() end");
  CPRef<CPLuaScript> mission = MakeScript("mission", "while true do Update() end");
  CPGameData data;
  RecordingAIWorld world;
  // The fake weapons know the two hit effects and the two debris pieces, and record every shot
  // fired.
  RecordingWeapons weapons{{"blood1", "oil1", "gib1", "gib2"}};
};

TEST_F(EntityDamageTest, DamageAsATable) {
  struct Case {
    const char* what;
    float life;
    const char* hitEffect;
    bool gibOnDeath;
    float amount;
    bool noHitEffect;
    bool oilOnly;
    bool ramming;
    int blows;
    float lifeAfter;
    bool holdKept;
    int hitEffects;  // shots of the hit effect's name
    bool killed;
    bool debris;
  };
  // Worked lives: a ram at life 5 takes 2 × 6, giving 5 - 12 = -7. An oily kind loses 4 of 10,
  // leaving 6. Four blows of 2 on life 3 give -5, fire the hit effect on every blow, but pay only
  // once. A blow of 2 on life 1 leaves -1.
  const Case cases[] = {
      {"a ram at life 5 hurts twice", 5.0f, "blood1", false, 6.0f, false, false, true, 1, -7.0f, false, 1, true,
       false},
      {"a ram above life 5 changes nothing, not even the hold", 5.5f, "blood1", false, 6.0f, false, false, true, 1,
       5.5f, true, 0, false, false},
      {"oil only spares a bleeding kind", 10.0f, "blood1", false, 4.0f, false, true, false, 1, 10.0f, false, 0,
       false, false},
      {"oil only hurts an oily kind", 10.0f, "oil1", false, 4.0f, false, true, false, 1, 6.0f, false, 1, false,
       false},
      {"no hit effect fires nothing", 10.0f, "blood1", false, 3.0f, true, false, false, 1, 7.0f, false, 0, false,
       false},
      {"a killing blow and three more", 3.0f, "blood1", false, 2.0f, false, false, false, 4, -5.0f, false, 4, true,
       false},
      {"debris from a bleeding kind set to burst", 1.0f, "blood1", true, 2.0f, false, false, false, 1, -1.0f, false,
       1, true, true},
      {"no debris from an oily kind set to burst", 1.0f, "oil1", true, 2.0f, false, false, false, 1, -1.0f, false, 1,
       true, false},
  };
  for (const Case& c : cases) {
    weapons.fired.clear();
    // Reset per case. A kill turns money 50 into 150 and score 10 into 110, adding 100 to each.
    data.money = 50.0f;
    data.score = 10;
    CPRef<AI_Entity> enemy = MakeEnemy(c.life, c.hitEffect);
    enemy->gibOnDeath = c.gibOnDeath;
    // Drains the commands from the enemy's creation, so only the blows' commands are compared.
    TakeCommands(*gamemenu);
    TakeCommands(*mission);
    for (int blow = 0; blow < c.blows; ++blow) {
      enemy->Damage(Vec3(1, 2, 1.5f), Vec3(0, 1, 0), c.amount, c.noHitEffect, c.oilOnly, c.ramming);
    }
    EXPECT_FLOAT_EQ(enemy->life, c.lifeAfter) << c.what;
    EXPECT_EQ(enemy->model->physics->holdFlag, c.holdKept) << c.what;
    const std::vector<std::string> names = weapons.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), c.hitEffect), c.hitEffects) << c.what;
    EXPECT_EQ(enemy->killed, c.killed) << c.what;
    const std::vector<std::string> money = TakeCommands(*gamemenu);
    const std::vector<std::string> deaths = TakeCommands(*mission);
    if (c.killed) {
      EXPECT_EQ(money, std::vector<std::string>{"change_money:150.000000"}) << c.what << ": paid once";
      EXPECT_EQ(deaths, std::vector<std::string>{"enemy_death:mute,1.000000,2.000000,1.000000"})
          << c.what << ": reported once, with the model's position";
      EXPECT_EQ(data.score, 110) << c.what;
      ASSERT_NE(enemy->currentState, nullptr) << c.what;
      EXPECT_EQ(enemy->currentState->id, AI_STATE_DEATH) << c.what;
    } else {
      EXPECT_TRUE(money.empty() && deaths.empty()) << c.what;
      EXPECT_FLOAT_EQ(data.money, 50.0f) << c.what;
    }
    // Debris is counted as gib1 plus gib2 shots. With seed 7, a burst fires between 5 and 9
    // pieces.
    const long pieces = std::count(names.begin(), names.end(), "gib1") + std::count(names.begin(), names.end(), "gib2");
    if (c.debris) {
      EXPECT_GE(pieces, 5) << c.what;
      EXPECT_LE(pieces, 9) << c.what;
    } else {
      EXPECT_EQ(pieces, 0) << c.what;
    }
    EXPECT_EQ(enemy->model->visible, !c.debris) << c.what << ": a burst enemy's model is hidden";
  }
}

// The killing blow adds the reward to the score without wrapping round past
// the largest score, and a kind that costs points takes it no lower than 0.
TEST_F(EntityDamageTest, TheRewardIsAddedToTheScoreWithinItsRange) {
  constexpr int32_t top = std::numeric_limits<int32_t>::max();
  const struct {
    int32_t score;
    int32_t reward;
    int32_t after;
  } cases[] = {{top - 50, 100, top}, {10, top, top}, {top, top, top}, {30, -100, 0}, {300, -100, 200}};
  for (const auto& c : cases) {
    data.score = c.score;
    // A fresh enemy with life 1 per case, so the blow of 5 always kills.
    CPRef<AI_Entity> enemy = MakeEnemy(1.0f, "blood1");
    enemy->reward = c.reward;
    enemy->Damage(Vec3(1, 2, 1.5f), Vec3(0, 1, 0), 5.0f, false, false, false);
    ASSERT_TRUE(enemy->killed);
    EXPECT_EQ(data.score, c.after) << c.score << " + " << c.reward;
  }
}

TEST_F(EntityDamageTest, TheHitEffectFliesBackAlongTheHit) {
  CPRef<AI_Entity> enemy = MakeEnemy(10.0f, "blood1");
  // The direction (0, 1, 0.5) negated and multiplied by the amount 2 gives (0, -2, -1).
  enemy->Damage(Vec3(1, 2, 1.5f), Vec3(0, 1, 0.5f), 2.0f, false, false, false);
  ASSERT_EQ(weapons.fired.size(), 1u);
  EXPECT_EQ(weapons.fired[0].position, Vec3(1, 2, 1.5f));
  EXPECT_EQ(weapons.fired[0].direction, Vec3(0, -2, -1)) << "the direction negated, times the amount";
  EXPECT_FLOAT_EQ(weapons.fired[0].damage, -1.0f) << "the effect uses its own damage";
}

TEST_F(EntityDamageTest, DebrisPiecesLeaveFromAboveTheModelEachTurnedFurther) {
  CPRef<AI_Entity> enemy = MakeEnemy(1.0f, "blood1");
  enemy->gibOnDeath = true;
  enemy->Damage(Vec3(), Vec3(0, 1, 0), 5.0f, true, false, false);
  ASSERT_GE(weapons.fired.size(), 5u);
  // Starts at straight up, so the first piece must already differ from (0, 0, 1).
  Vec3 previous(0, 0, 1);
  for (const FiredShot& piece : weapons.fired) {
    EXPECT_TRUE(piece.name == "gib1" || piece.name == "gib2") << piece.name;
    // Model position (1, 2, 1) plus the kind's height of 1 gives (1, 2, 2).
    EXPECT_EQ(piece.position, Vec3(1, 2, 2)) << "the model's position raised by the kind's height";
    EXPECT_NEAR(Vec3Length(piece.direction), 1.0f, 1e-4f) << "turning keeps the unit length";
    EXPECT_NE(piece.direction, previous) << "each piece turns the one before further";
    previous = piece.direction;
  }
}

TEST_F(EntityDamageTest, AnOilOnlyHitOnAnEnemyWithoutLifeStartsItsDeathOver) {
  CPRef<AI_Entity> enemy = MakeEnemy(2.0f, "blood1");
  // Life 2 minus 3 leaves -1 and kills. The noHitEffect blow fires nothing.
  enemy->Damage(Vec3(), Vec3(0, 1, 0), 3.0f, true, false, false);
  // Set to a nonzero value so the restart to 0 by the later blow can be seen.
  enemy->stateTime = 2.5f;
  TakeCommands(*gamemenu);
  TakeCommands(*mission);
  enemy->Damage(Vec3(), Vec3(0, 1, 0), 3.0f, false, true, false);
  EXPECT_FLOAT_EQ(enemy->life, -1.0f) << "oil only takes no life from a bleeding kind";
  EXPECT_EQ(enemy->currentState->id, AI_STATE_DEATH);
  EXPECT_FLOAT_EQ(enemy->stateTime, 0.0f) << "the death state restarts";
  EXPECT_TRUE(TakeCommands(*gamemenu).empty() && TakeCommands(*mission).empty()) << "nothing is paid again";
}

TEST_F(EntityDamageTest, AnEnemyThatGaveUpIsDeadAndHitsChangeNothing) {
  CPRef<AI_Entity> enemy = MakeEnemy(20.0f, "blood1");
  enemy->life = 0.0f;
  // All four death flags are set by hand, as on an enemy that gave up.
  enemy->gaveUp = true;
  enemy->invisibleReported = true;
  enemy->dead = true;
  enemy->Damage(Vec3(), Vec3(0, 1, 0), 50.0f, false, false, false);
  EXPECT_FLOAT_EQ(enemy->life, 0.0f);
  EXPECT_FALSE(enemy->killed);
  EXPECT_TRUE(weapons.fired.empty());
  EXPECT_TRUE(TakeCommands(*gamemenu).empty() && TakeCommands(*mission).empty());
  EXPECT_TRUE(enemy->model->physics->holdFlag) << "a dead enemy's body is left alone";
}

TEST_F(EntityDamageTest, AModelWithoutAPhysicsDescriptionTakesHitsToo) {
  CPRef<AI_Entity> enemy(new AI_Entity("mute", Vec3(), Vec3(0, 1, 0)));
  enemy->InitFromKind(MakeMeleeKind());
  CPRef<CPGameObject> bare(new CPGameObject("mute"));
  enemy->SetModel(bare);
  // Both a ram and a plain blow must run on a model with no physics. Only one payment results.
  enemy->Damage(Vec3(), Vec3(0, 1, 0), 50.0f, false, false, true);
  enemy->Damage(Vec3(), Vec3(0, 1, 0), 50.0f, false, false, false);
  EXPECT_TRUE(enemy->killed);
  EXPECT_EQ(TakeCommands(*gamemenu).size(), 1u);
}

TEST_F(EntityDamageTest, TheModelPassesItsHitsOnScaledByTheWeaponFactor) {
  CPRef<AI_Entity> enemy = MakeEnemy(10.0f, "blood1");
  // Restored right after the hit so no later test sees the doubled factor. 2 × 2 = 4 comes off
  // life 10, leaving 6.
  weaponDamageFactor = 2.0f;
  enemy->model->Damage(Vec3(), Vec3(0, 1, 0), 2.0f, true, false, false);
  weaponDamageFactor = 1.0f;
  EXPECT_FLOAT_EQ(enemy->life, 6.0f);
}

}  // namespace
