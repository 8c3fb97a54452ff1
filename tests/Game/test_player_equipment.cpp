// Fitting the committed car: the equipment's factors (set by the later slot,
// never multiplied), the mine, the armour, the bumper node, the engine, the
// flame thrower's sound and the laser sight's beam.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../Render/RenderTestSupport.h"
#include "Game/Data/PGameData.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "MathsMatchers.h"
#include "Platform/Audio.h"
#include "Render/PCamera.h"
#include "Render/PRenderObject.h"
#include "Sound/NAudio.h"
#include "Sound/NSound.h"

namespace {

// Only value is set; every other field of the record keeps its default.
ValueItemRecord Valued(float value) {
  ValueItemRecord record;
  record.value = value;
  return record;
}

class PlayerEquipmentTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // Audio is brought up with no device before any fitting, because fitting prepares the flame
    // sound checked later.
    audio.InitWithDevice(nullptr, nullptr);
    // Each name is an equipment item with its value. Laser and "broken bullets" carry 0, and radar
    // carries 9 but changes none of the checked fields.
    for (const auto& [name, value] : std::vector<std::pair<std::string, float>>{{"repair", 2.0f},
                                                                                {"bullets", 1.5f},
                                                                                {"firerate", 1.3f},
                                                                                {"damage", 1.25f},
                                                                                {"regeneration", 1.6f},
                                                                                {"analyzer", 5.0f},
                                                                                {"laser", 0.0f},
                                                                                {"radar", 9.0f},
                                                                                {"broken bullets", 0.0f}}) {
      data.equipmentMap[name] = Valued(value);
    }
    // A value of 150 becomes both armour and maxArmour when armor1 is fitted.
    data.armorMap["armor1"] = Valued(150.0f);
    // "mine" is the valid record: one mine per drop, capacity 3, regeneration 0.25, drop rate 1.
    // The one MineRecord is reused, and each variant below changes exactly one field from that
    // baseline, restoring the previous change first.
    MineRecord mine;
    mine.minesPerDrop = 1;
    mine.ammoCapacity = 3;
    mine.ammoRegeneration = 0.25f;
    mine.dropRate = 1.0f;
    data.mineMap["mine"] = mine;
    // dud: capacity 0.
    mine.ammoCapacity = 0;
    data.mineMap["dud"] = mine;
    mine.ammoCapacity = 3;
    // stuck: regeneration 0.
    mine.ammoRegeneration = 0.0f;
    data.mineMap["stuck"] = mine;
    mine.ammoRegeneration = 0.25f;
    // jammed: drop rate -1.
    mine.dropRate = -1.0f;
    data.mineMap["jammed"] = mine;
    mine.dropRate = 1.0f;
    // bottomless: 0 per drop. The next record, growing, has -1 per drop.
    mine.minesPerDrop = 0;
    data.mineMap["bottomless"] = mine;
    mine.minesPerDrop = -1;
    data.mineMap["growing"] = mine;
    // Zero and negative armour values, used for the rejection cases.
    data.armorMap["paper"] = Valued(0.0f);
    data.armorMap["negative"] = Valued(-50.0f);
    EngineRecord engine;
    // heatRate 0.05 is what the tests read back to see that engine1 was fitted.
    engine.heatRate = 0.05f;
    engine.coolRate = 0.2f;
    data.engineMap["engine1"] = engine;

    player = new CPPlayer();
    // Both bumper nodes start hidden, so their visibility after fitting shows which one the
    // fitting chose.
    for (const char* node : {"bumper1", "bumper_thorn"}) {
      CPRef<CPGameObject> bumper(new CPGameObject(node));
      bumper->visible = false;
      player->AddChild(bumper);
    }
  }
  void TearDown() override {
    // Clears queued batches so the laser beam drawn in one test cannot show up in the next.
    render->GetRenderBlock()->ClearFrame();
    // The player reference is dropped before CollectGarbage so the player can be collected.
    player = nullptr;
    IPMMObject::CollectGarbage();
    // weaponDamageFactor is global, so it is put back to 1 for later tests.
    weaponDamageFactor = 1.0f;
    RenderFixture::TearDown();
  }

  // Puts the car where SetupEquipment reads it. ASSERT_TRUE ends the test if the fitting reports
  // failure.
  void Fit(const CarConfig& car) {
    data.committedCar = car;
    ASSERT_TRUE(player->SetupEquipment());
  }

  CNAudio audio;
  CPGameData data;
  CPRef<CPPlayer> player;
};

TEST_F(PlayerEquipmentTest, EquipmentSetsTheCarsFactorsAndRates) {
  const struct {
    std::string slot1;
    std::string slot2;
    // The expected player fields after fitting, with damage as the global weaponDamageFactor.
    float regen, capacity, fireRate, reload, money, damage;
    bool laser;
    const char* what;
  } cases[] = {
      {"", "", 0, 1, 1, 1, 0, 1, false, "nothing fitted: neutral factors, no laser"},
      {"bullets", "bullets", 0, 1.5f, 1, 1, 0, 1, false, "two of a kind set the factor once, never multiply"},
      {"repair", "analyzer", 2, 1, 1, 1, 5, 1, false, "repair regrows armour; the analyzer earns money"},
      {"firerate", "damage", 0, 1, 1.3f, 1, 0, 1.25f, false, "fire rate and weapon damage"},
      {"regeneration", "laser", 0, 1, 1, 1.6f, 0, 1, true, "regeneration speeds reloads; the laser sight"},
      {"radar", "", 0, 1, 1, 1, 0, 1, false, "an item without an effect"},
      {"teleporter", "", 0, 1, 1, 1, 0, 1, false, "an item the tables lack is skipped"},
      {"broken bullets", "", 0, 1, 1, 1, 0, 1, false, "a name is its effect: this one has none"},
  };
  for (const auto& c : cases) {
    // Leftovers of an earlier fitting must not survive the reset.
    player->capacityFactor = 7.0f;
    // The global is also set to 7, so each case checks that fitting resets it, not just the
    // player's fields.
    weaponDamageFactor = 7.0f;
    CarConfig car;
    // Two "bullets" give a capacity factor of 1.5, not 1.5 × 1.5 = 2.25, because the later slot
    // sets the factor rather than multiplying it.
    car.equipment = {c.slot1, c.slot2};
    Fit(car);
    EXPECT_EQ(player->armourRegen, c.regen) << c.what;
    EXPECT_EQ(player->capacityFactor, c.capacity) << c.what;
    EXPECT_EQ(player->fireRateFactor, c.fireRate) << c.what;
    EXPECT_EQ(player->reloadFactor, c.reload) << c.what;
    EXPECT_EQ(player->moneyRate, c.money) << c.what;
    EXPECT_EQ(weaponDamageFactor, c.damage) << c.what;
    EXPECT_EQ(player->laserSight, c.laser) << c.what;
    // The laser node exists after every fitting, and only its visibility follows laserSight.
    ASSERT_TRUE(player->laserObject) << c.what;
    EXPECT_EQ(player->laserObject->visible, c.laser) << "the beam shows only with the laser: " << c.what;
  }
}

TEST_F(PlayerEquipmentTest, FactorsThatWouldStopReloadsAreLeftAtOne) {
  // Values of 0 and -2 for the capacity, fire rate and reload items are each rejected: all three
  // factors stay 1 and the log says "cannot be used".
  for (const char* item : {"bullets", "firerate", "regeneration"}) {
    for (float value : {0.0f, -2.0f}) {
      data.equipmentMap[item] = Valued(value);
      CarConfig car;
      car.equipment = {item, ""};
      LogRecorder log;
      Fit(car);
      EXPECT_EQ(player->capacityFactor, 1.0f) << item << " " << value;
      EXPECT_EQ(player->fireRateFactor, 1.0f) << item << " " << value;
      EXPECT_EQ(player->reloadFactor, 1.0f) << item << " " << value;
      EXPECT_TRUE(log.Contains("cannot be used")) << item << " " << value;
    }
  }
}

// Rates added every second (the repair to the armour, the analyzer to the
// money) and the damage factor never turn round: below 0 the item is left
// out, with a line in the log.
TEST_F(PlayerEquipmentTest, RatesBelowNothingAreLeftOut) {
  // A value of -1 for repair, analyzer or damage leaves armourRegen and moneyRate at 0 and the
  // damage factor at 1, with the same log line.
  for (const char* item : {"repair", "analyzer", "damage"}) {
    data.equipmentMap[item] = Valued(-1.0f);
    CarConfig car;
    car.equipment = {item, ""};
    LogRecorder log;
    Fit(car);
    EXPECT_EQ(player->armourRegen, 0.0f) << item;
    EXPECT_EQ(player->moneyRate, 0.0f) << item;
    EXPECT_EQ(weaponDamageFactor, 1.0f) << item;
    EXPECT_TRUE(log.Contains("cannot be used")) << item;
  }
}

TEST_F(PlayerEquipmentTest, MineArmourBumperAndEngine) {
  const struct {
    // Each case gives the names to fit, then the expected mine, armour, bumper visibility and
    // engine heat, and an optional log fragment.
    std::string mine, armour, bumper, engine;
    bool mounted;
    float armourValue;
    bool plainBumper, thornBumper;
    float heat;
    const char* log;
    const char* what;
  } cases[] = {
      {"", "", "", "", false, 100, false, false, 0, nullptr, "an empty car: 100 armour, no mine, cold engine"},
      {"mine", "armor1", "bamper1", "engine1", true, 150, true, false, 0.05f, nullptr, "a full car"},
      {"", "", "bamper2", "", false, 100, false, true, 0, nullptr, "any other bumper has thorns"},
      {"", "", "spikes", "", false, 100, false, true, 0, nullptr, "whatever its name"},
      {"dud", "", "", "", false, 100, false, false, 0, "not mounted", "a mine without a load is not mounted"},
      {"stuck", "", "", "", false, 100, false, false, 0, "not mounted", "a mine that never reloads"},
      {"jammed", "", "", "", false, 100, false, false, 0, "not mounted", "a mine with no drop rate"},
      {"bottomless", "", "", "", false, 100, false, false, 0, "not mounted", "a drop that costs nothing"},
      {"growing", "", "", "", false, 100, false, false, 0, "not mounted", "a drop that adds mines"},
      {"", "paper", "", "", false, 100, false, false, 0, "cannot be used", "an armour of nothing"},
      {"", "negative", "", "", false, 100, false, false, 0, "cannot be used", "an armour below nothing"},
      {"claymore", "", "", "", false, 100, false, false, 0, "no mine claymore", "a mine the tables lack"},
      {"", "armor9", "", "", false, 100, false, false, 0, "no armour armor9", "an armour the tables lack"},
      {"", "", "", "engine9", false, 100, false, false, 0, "no engine engine9", "an engine the tables lack"},
  };
  for (const auto& c : cases) {
    // A new player with both bumper nodes hidden for each case, so a bumper shown by an earlier
    // case cannot pass a later one.
    player = new CPPlayer();
    for (const char* node : {"bumper1", "bumper_thorn"}) {
      CPRef<CPGameObject> bumper(new CPGameObject(node));
      bumper->visible = false;
      player->AddChild(bumper);
    }
    CarConfig car;
    car.mine = c.mine;
    car.armor = c.armour;
    car.bumper = c.bumper;
    car.engine = c.engine;
    LogRecorder log;
    Fit(car);
    EXPECT_EQ(player->mineMounted, c.mounted) << c.what;
    if (c.mounted) {
      EXPECT_EQ(player->mineShotName, c.mine) << c.what;
      // A fresh mount has a full load read as 1.0, while the record's capacity stays 3.
      EXPECT_EQ(player->mineAmmo, 1.0f) << c.what;
      EXPECT_EQ(player->mineRecord.ammoCapacity, 3) << c.what;
      EXPECT_FALSE(player->mineReloading) << c.what;
    }
    // Both armour fields fall back to 100 when no armour is fitted or the named one is rejected.
    EXPECT_EQ(player->armour, c.armourValue) << c.what;
    EXPECT_EQ(player->maxArmour, c.armourValue) << c.what;
    // "bamper1" shows bumper1, any other non-empty name shows bumper_thorn, and an empty name
    // shows neither.
    EXPECT_EQ(player->FindChild("bumper1")->visible, c.plainBumper) << c.what;
    EXPECT_EQ(player->FindChild("bumper_thorn")->visible, c.thornBumper) << c.what;
    EXPECT_EQ(player->engineRecord.heatRate, c.heat) << c.what;
    if (c.log != nullptr) {
      EXPECT_TRUE(log.Contains(c.log)) << c.what;
    }
  }
}

TEST_F(PlayerEquipmentTest, AMissingBumperNodeIsLoggedAndTheRestFitted) {
  // The player has no bumper nodes. Fitting still succeeds, because Fit asserts it, and the armour
  // is still applied.
  CPRef<CPPlayer> bare(new CPPlayer());
  player = bare;
  CarConfig car;
  car.bumper = "bamper1";
  car.armor = "armor1";
  LogRecorder log;
  Fit(car);
  EXPECT_TRUE(log.Contains("no node bumper1"));
  EXPECT_EQ(player->armour, 150.0f);
}

TEST_F(PlayerEquipmentTest, TheFittingResetsHeatAndDeathAndPreparesTheFlameSound) {
  // Stale values that the fitting must clear.
  player->engineTemperature = 0.9f;
  player->deathReported = true;
  Fit(CarConfig());
  EXPECT_EQ(player->engineTemperature, 0.0f);
  EXPECT_FALSE(player->deathReported);
  ASSERT_TRUE(player->flameSound);
  // The flame thrower's sound is created in plain mode, with no position.
  EXPECT_EQ(player->flameSound->GetMode(), SOUND_MODE_PLAIN) << "the flame thrower sounds without a place";
}

TEST_F(PlayerEquipmentTest, TheLaserBeamIsALevelQuadFacingTheEye) {
  // Fills committedCar directly and fits without Fit, so the beam set up here stays in place for
  // the drawing below.
  data.committedCar.equipment = {"laser", ""};
  ASSERT_TRUE(player->SetupEquipment());
  const CPRenderObject& beam = *player->laserMesh;
  EXPECT_EQ(player->laserObject->name, "laser");
  EXPECT_EQ(player->laserObject->renderKind, RENDER_KIND_OBJECT);
  EXPECT_EQ(player->laserObject->renderObject.Get(), player->laserMesh.Get());
  // Two triangles, 0-1-2 and 0-2-3, cover the four corners of the quad.
  EXPECT_EQ(beam.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_TRUE(beam.GetMaterial());
  // The beam uses the same material object that the manager returns for these arguments.
  EXPECT_EQ(beam.GetMaterial(), materials->GetMaterial(23, "trasser.fx", {"lazer.tga"}));
  // Vertex i carries texture corner i, and every vertex is opaque white.
  const Vec2 corners[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(beam.worldVertices[i].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(beam.worldVertices[i].tex0, corners[i]);
  }

  // The level camera looks down from above the muzzle.
  CPLevel level;
  level.camera = new CPCamera();
  // An eye straight above the beam makes the view direction vertical, so the quad must lie flat.
  level.camera->perspective->eye = Vec3(0, 0, 100);
  // Set beforehand so the test can see that drawing clears it.
  player->laserObject->transformChanged = true;
  // Worked numbers: the muzzle is (0,0,1) and the aim is (3,4,5). The flat direction (3,4)
  // normalises to (0.6,0.8), and 30 units along it ends at (18,24,1). The horizontal perpendicular
  // (0.8,-0.6) times 0.05 gives the offset (0.04,-0.03,0).
  player->DrawLaserSight(Vec3(0, 0, 1), Vec3(3, 4, 5));
  // 30 along (0.6, 0.8) and level whatever the aim's height; 0.05 across it.
  const Vec3 across(0.04f, -0.03f, 0.0f);
  const Vec3 expected[4] = {Vec3(0, 0, 1) + across, Vec3(18, 24, 1) + across, Vec3(18, 24, 1) - across,
                            Vec3(0, 0, 1) - across};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(beam.worldVertices[i].position, expected[i], 1e-4f)) << "vertex " << i;
  }
  EXPECT_FALSE(player->laserObject->transformChanged) << "the node's matrix must not move the beam";
  // The beam is looked up by its material among this frame's batches and must be the only object
  // there.
  CPIVBlock* batch = render->GetRenderBlock()->FindFrameBatch(beam.GetMaterial().Get());
  ASSERT_NE(batch, nullptr) << "the beam is queued for this frame";
  EXPECT_EQ(batch->objects.size(), 1u);
}

TEST_F(PlayerEquipmentTest, WithoutTheLaserNoBeamIsDrawn) {
  // With no laser fitted, DrawLaserSight queues no batch at all.
  Fit(CarConfig());
  player->DrawLaserSight(Vec3(0, 0, 1), Vec3(3, 4, 5));
  EXPECT_EQ(render->GetRenderBlock()->GetFrameBatchCount(), 0u);
}

}  // namespace
