// The AI reaches the current level for the player's car and the level's
// list of enemy models; a world a test installs takes the level's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "AITestHelpers.h"
#include "AI/AIWorld.h"
#include "AI/PEnemyList.h"
#include "Game/Data/PGameData.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"

namespace {

// Compares by pointer, asking whether this very model is in the level's list.
bool Holds(const CPLevel& level, const CPGameObject* model) {
  return std::any_of(level.enemyObjects.begin(), level.enemyObjects.end(),
                     [&](const CPRef<CPGameObject>& object) { return object.Get() == model; });
}

// With no installed world, GetAIWorld follows the life of a CPLevel: null before one is made and
// after it is destroyed.
TEST(AIWorldTest, TheCurrentLevelTakesTheEnemiesModels) {
  EXPECT_EQ(GetAIWorld(), nullptr) << "no level, no world";
  CPGameData data;
  auto level = std::make_unique<CPLevel>();
  ASSERT_NE(GetAIWorld(), nullptr);
  EXPECT_EQ(GetAIWorld()->GetPlayerObject(), nullptr) << "a level before its load has no car";
  level->player = new CPPlayer();
  EXPECT_EQ(GetAIWorld()->GetPlayerObject(), level->player.Get());

  // Adding an enemy to the list puts its model into the level, and list.Update takes out the model
  // of an enemy flagged remove.
  CPEnemyList list;
  CPRef<AI_Entity> prototype = MakePrototype("mute", MakeMeleeKind());
  CPRef<AI_Entity> leaving = prototype->CreateEnemy(0.0f, 0.0f);
  CPRef<AI_Entity> staying = prototype->CreateEnemy(5.0f, 0.0f);
  list.Add(leaving);
  list.Add(staying);
  EXPECT_EQ(level->enemyObjects.size(), 2u) << "each new enemy's model joins the level";
  leaving->remove = true;
  list.Update();
  EXPECT_FALSE(Holds(*level, leaving->model.Get())) << "a removed enemy leaves the level's list";
  EXPECT_TRUE(Holds(*level, staying->model.Get()));
  list.RemoveAll();
  EXPECT_TRUE(level->enemyObjects.empty());

  {
    // While this recording world exists it is returned instead of the level.
    RecordingAIWorld installed;
    EXPECT_EQ(GetAIWorld(), &installed) << "an installed world comes first";
  }
  level.reset();
  EXPECT_EQ(GetAIWorld(), nullptr);
  IPMMObject::CollectGarbage();
}

}  // namespace
