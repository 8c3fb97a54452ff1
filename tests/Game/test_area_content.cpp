// The shipped area shots: every line of the game's weapons.dat is taken when
// the game database is there (the mines need their m_info.dat lines), and
// the lines the rest of the game fires by name are the shots they should be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "SourceTree.h"
#include "AreaShotTestHelpers.h"
#include "Game/Weapons/PBonus.h"
#include "Game/Weapons/PExplosion.h"
#include "Game/Weapons/PGib.h"
#include "Game/Weapons/PMine.h"
#include "Game/Weapons/PSuperShot.h"
#include "Platform/Effect.h"
#include "SourceTree.h"

namespace {

namespace fs = std::filesystem;

TEST_F(AreaShotFixture, TheShippedLinesAllLoadWithTheGameDatabase) {
  const fs::path content = SourceTree() / "content" / "data";
  fs::copy(content, folder->Path() / "Data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  data.LoadAll();
  LogRecorder recorder;
  ASSERT_TRUE(weapons->Start());
  weapons->LoadPendingDefinitions();
  EXPECT_FALSE(recorder.Contains("refused:")) << "no line of the shipped file is refused";
  EXPECT_TRUE(recorder.Contains(" 0 refused"));

  const auto prototype = [&](const std::string& name) {
    const std::vector<CPRef<CPShot>>& pool = weapons->GetPool(name);
    return pool.empty() ? nullptr : pool.front().Get();
  };
  const auto* rocketBlast = dynamic_cast<CPSExplosion*>(prototype("rocket_exp"));
  ASSERT_NE(rocketBlast, nullptr) << "a rocket's hit is an explosion";
  EXPECT_EQ(rocketBlast->variant, 0);
  EXPECT_EQ(rocketBlast->thrownNames, (std::vector<std::string>{"gib_chunk", "gib_chunk"}));
  EXPECT_EQ(rocketBlast->frameCount, 16) << "a 4 x 4 fireball sheet";
  ASSERT_NE(dynamic_cast<CPSExplosion*>(prototype("oil_exp")), nullptr);
  EXPECT_EQ(static_cast<CPSExplosion*>(prototype("oil_exp"))->variant, 1);
  EXPECT_NE(dynamic_cast<CPGroundExplosion*>(prototype("player_death")), nullptr);
  for (const char* piece : {"gib_chunk", "gib1", "gib2"}) {
    EXPECT_NE(dynamic_cast<CPDebrisPiece*>(prototype(piece)), nullptr) << piece;
  }
  const auto* mine = dynamic_cast<CPMine*>(prototype("mine"));
  const auto* bigmine = dynamic_cast<CPMine*>(prototype("bigmine"));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(bigmine, nullptr);
  EXPECT_FLOAT_EQ(mine->GetTriggerRadius(), 5.0f);
  EXPECT_TRUE(mine->timerMode);
  EXPECT_FLOAT_EQ(bigmine->GetTriggerRadius(), 8.0f);
  EXPECT_FALSE(bigmine->timerMode) << "the big mine vanishes at the end of its time";
  const struct {
    const char* name;
    int kind;
  } bonuses[] = {{"money_bonus", BONUS_MONEY}, {"armor_bonus", BONUS_ARMOR}, {"super_bonus", BONUS_SUPER},
                 {"time_bonus", BONUS_TIME}};
  for (const auto& b : bonuses) {
    const auto* bonus = dynamic_cast<CPBonus*>(prototype(b.name));
    ASSERT_NE(bonus, nullptr) << b.name;
    EXPECT_EQ(bonus->kind, b.kind) << b.name;
  }
  const auto* super = dynamic_cast<CPSuperShot*>(prototype("super"));
  ASSERT_NE(super, nullptr);
  EXPECT_EQ(super->sayName, "super") << "the Sounds.dat name";
}

// The super weapon's flash starts black, turns white and fades back to
// black over the game: its colour is added to the picture, so the black
// ends leave the game seen as it is instead of blacking the screen out.
TEST(AreaShotContent, TheSuperFlashAddsItsColourToThePicture) {
  std::ifstream in(SourceTree() / "content" / "data" / "Effects" / "super.fx", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EffectDesc effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(text, effect, error)) << error;
  ASSERT_EQ(effect.techniques.size(), 1u);
  ASSERT_EQ(effect.techniques[0].passes.size(), 1u);
  const GfxRenderState& state = effect.techniques[0].passes[0].state;
  EXPECT_TRUE(state.blend);
  EXPECT_EQ(state.srcBlend, GfxBlend::One);
  EXPECT_EQ(state.destBlend, GfxBlend::One);
  EXPECT_FALSE(state.zEnable) << "drawn over everything";
}

}  // namespace
