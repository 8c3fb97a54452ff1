// Hits on a game object and its link to the enemy that drives it: the
// "damage" command, the amount the enemy takes with its three flags, the
// burst-into-debris flag, and the animation events passed on.
#include <gtest/gtest.h>

#include "../Script/ScriptTestHelpers.h"
#include "GameObjectTestHelpers.h"
#include "Platform/Random.h"
#include "Script/ScriptManager.h"

namespace {

class GameObjectDamageTest : public ::testing::Test {
 protected:
  void SetUp() override { node->SetPosition(Vec3(1, 2, 3)); }
  // weaponDamageFactor is global, so it is restored to 1.0 for the tests that follow.
  void TearDown() override {
    weaponDamageFactor = 1.0f;
    node = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Members are built in declaration order, so the manager exists before the script below is made.
  CPScriptManager manager;
  RecordingEntity entity;
  CPRef<CPLuaScript> script = MakeScript("target", "while true do Update() end");
  CPRef<CPGameObject> node{new CPGameObject("target")};
};

TEST_F(GameObjectDamageTest, FlagsAndTheDamageFactor) {
  struct Case {
    const char* what;
    bool withScript;
    bool withEntity;
    bool noHitEffect;
    bool oilOnly;
    bool ramming;
    float factor;
    bool commandSent;
    float entityAmount;
  };
  // The script gets the raw amount unless the hit is oil only. The enemy gets the amount times the
  // factor, for example 2.5 × 2 = 5 and 2.5 × 0.5 = 1.25. An object without an enemy records no
  // hit at all.
  const Case cases[] = {
      {"a plain hit", true, true, false, false, false, 1.0f, true, 2.5f},
      {"oil only: the script hears nothing", true, true, false, true, false, 1.0f, false, 2.5f},
      {"no hit effect", true, true, true, false, false, 1.0f, true, 2.5f},
      {"a ram", true, true, false, false, true, 1.0f, true, 2.5f},
      {"the factor reaches the enemy only", true, true, false, false, false, 2.0f, true, 5.0f},
      {"an object without an enemy", true, false, false, false, false, 2.0f, true, 0.0f},
      {"an enemy's model without a script", false, true, true, true, true, 0.5f, false, 1.25f},
  };
  for (const Case& c : cases) {
    entity.hits.clear();
    // Script and entity are set again in every case, so each case stands on its own and does not
    // depend on the previous one.
    node->SetScript(c.withScript ? script.Get() : nullptr);
    node->SetAIEntity(c.withEntity ? &entity : nullptr);
    weaponDamageFactor = c.factor;
    node->Damage(Vec3(1, 2, 3), Vec3(0, -1, 0), 2.5f, c.noHitEffect, c.oilOnly, c.ramming);
    // Read after every Damage call, so each case sees only its own commands.
    const std::vector<std::string> commands = TakeCommands(*script);
    if (c.commandSent) {
      EXPECT_EQ(commands, std::vector<std::string>{"damage:2.500000"}) << c.what << ": the raw amount as %f";
    } else {
      EXPECT_TRUE(commands.empty()) << c.what;
    }
    // Asserted, not just expected, so front() below is never called on an empty list.
    ASSERT_EQ(entity.hits.size(), c.withEntity ? 1u : 0u) << c.what;
    if (c.withEntity) {
      const RecordingEntity::Hit& hit = entity.hits.front();
      EXPECT_FLOAT_EQ(hit.amount, c.entityAmount) << c.what;
      EXPECT_EQ(hit.position, Vec3(1, 2, 3)) << c.what;
      EXPECT_EQ(hit.direction, Vec3(0, -1, 0)) << c.what;
      EXPECT_EQ(hit.noHitEffect, c.noHitEffect) << c.what;
      EXPECT_EQ(hit.oilOnly, c.oilOnly) << c.what;
      EXPECT_EQ(hit.ramming, c.ramming) << c.what;
    }
  }
}

TEST_F(GameObjectDamageTest, GibOnDeathOnAnOddDrawOnly) {
  int set = 0;
  // The seed is set twice: once to predict the first draw, then again so SetGibOnDeath makes that
  // same draw.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    RandomSeed(seed);
    const bool odd = (RandomInt() & 1) != 0;
    RandomSeed(seed);
    entity.gibOnDeath = false;
    node->SetAIEntity(&entity);
    node->SetGibOnDeath(true);
    EXPECT_EQ(entity.gibOnDeath, odd) << "seed " << seed;
    set += odd ? 1 : 0;
  }
  // Over 40 seeds, between 6 and 34 odd draws show both outcomes occur.
  EXPECT_GT(set, 5) << "both outcomes occur";
  EXPECT_LT(set, 35);

  // An odd draw sets the flag to the value given, an even one keeps it.
  entity.gibOnDeath = true;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    RandomSeed(seed);
    const bool odd = (RandomInt() & 1) != 0;
    RandomSeed(seed);
    node->SetGibOnDeath(false);
    if (odd) {
      EXPECT_FALSE(entity.gibOnDeath) << "seed " << seed;
      // The flag is restored to true after an odd draw, so the next seed starts from the same
      // state.
      entity.gibOnDeath = true;
    } else {
      EXPECT_TRUE(entity.gibOnDeath) << "seed " << seed;
    }
  }

  // Without an enemy nothing is drawn from the shared generator.
  node->SetAIEntity(nullptr);
  RandomSeed(3);
  // If SetGibOnDeath drew a number, the next draw would not be the first one after seeding with 3.
  const int expected = RandomInt();
  RandomSeed(3);
  node->SetGibOnDeath(true);
  EXPECT_EQ(RandomInt(), expected);
}

TEST_F(GameObjectDamageTest, AnimationEventsReachTheEnemy) {
  // With no entity yet, the call must return quietly and record nothing.
  node->OnAnimationStopped();  // nothing to pass them to: nothing happens
  node->SetAIEntity(&entity);
  node->OnAnimationStopped();
  node->OnAnimationReport(1.0f);
  node->OnAnimationReport2(1.0f);
  // Events are recorded in call order, under the names the entity gives them.
  EXPECT_EQ(entity.events, (std::vector<std::string>{"end", "frame1", "frame2"}));
}

}  // namespace
