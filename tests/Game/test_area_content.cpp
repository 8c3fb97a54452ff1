// The shipped area shots: every line of the game's weapons.dat is taken when
// the game database is there (the mines need their m_info.dat lines), and
// the lines the rest of the game fires by name are the shots they should be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "tools/meshtool/EnemyModels.h"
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
  EXPECT_FLOAT_EQ(mine->GetTriggerRadius(), 2.5f);
  EXPECT_TRUE(mine->timerMode);
  EXPECT_FLOAT_EQ(bigmine->GetTriggerRadius(), 3.5f);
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

// A mine goes off when an enemy's box comes within its trigger radius, and
// its blast is measured to the enemy's centre: each shipped mine, set off by
// each shipped kind from as far as the trigger reaches (face on and corner
// on), hurts that enemy by at least a quarter of the damage the mine table
// lists for it. Blasts that reached 3 units once let mines triggered at 5
// and 8 go off without hurting anyone.
TEST_F(AreaShotFixture, EachShippedMinesBlastHurtsTheEnemyThatSetItOff) {
  fs::copy(SourceTree() / "content" / "data", folder->Path() / "Data",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  data.LoadAll();
  ASSERT_TRUE(weapons->Start());
  weapons->LoadPendingDefinitions();
  PlaceCar(Vec3(60.0f, 60.0f, 0.5f));
  for (const char* name : {"mine", "bigmine"}) {
    const MineRecord& record = data.mineMap.at(name);
    const float trigger = record.param7;
    for (const enemy_models::EnemyModel& kind : enemy_models::EnemyKinds()) {
      for (const bool cornerOn : {false, true}) {
        SCOPED_TRACE(::testing::Message() << name << ", " << kind.name << (cornerOn ? ", corner on" : ", face on"));
        // The kind's box as the level's queries see it: the culling box,
        // standing on the ground, the model's origin at its height.
        const float across = 0.8f * std::max(kind.box.x, kind.box.y);
        const Vec3 half(across, across, 0.5f * kind.box.z);
        CPRef<CPGameObject> body = MakeBoxNode(kind.name, Vec3(0.0f, 0.0f, half.z - kind.height), half);
        // Its near face or corner just inside the trigger radius.
        const float reach = trigger - 0.05f;
        const Vec3 at = cornerOn ? Vec3(reach / std::sqrt(2.0f) + across, reach / std::sqrt(2.0f) + across, kind.height)
                                 : Vec3(reach + across, 0.0f, kind.height);
        body->SetPosition(at);
        body->physics = MakeBoxData(body.Get(), kind.box, kind.mass);
        body->UpdateTransform();
        physics->AddObject(body, true);
        body->physics->SetupRigidBody();
        RecordingEntity enemy;
        body->SetAIEntity(&enemy);
        level->AddEnemyObject(body);

        CPRef<CPShot> mine = Fire(name, Vec3(0.0f, 0.0f, 0.3f), Vec3());
        Step(1.0f / 60.0f);
        EXPECT_FALSE(IsLive(mine)) << "the enemy set it off";
        float hurt = 0.0f;
        for (const RecordingEntity::Hit& hit : enemy.hits) {
          hurt += hit.amount;
        }
        EXPECT_GE(hurt, 0.25f * record.param3) << "the blast hardly reached the enemy " << Vec3Length(at) << " off";

        level->RemoveEnemyObject(body);
        body->physics->RemoveFromPhysics();
        body->SetAIEntity(nullptr);
        weapons->ClearShots();
      }
    }
  }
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
