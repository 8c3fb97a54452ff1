// The player's ammunition between shots: mines dropped from behind the car
// until the load runs short, then reloaded; the weapon's magazine refilled.
// The shares are single-precision, as the display shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "MathsMatchers.h"
#include "PlayerTestHelpers.h"

namespace {

// A mine that only remembers where it was dropped.
class RecordedMine : public CPShot {
 public:
  // Holds a reference to the fixture's list, which must outlive the mine and every clone.
  RecordedMine(const std::string& name, std::vector<std::pair<Vec3, Vec3>>& drops) : CPShot(name), drops(drops) {}
  // Clones share the same list, so every pooled copy records into one place.
  CPRef<CPShot> Clone() override { return CPRef<CPShot>(new RecordedMine(shotName, drops)); }
  // Nothing to simulate: the mine stays alive.
  bool Update() override { return true; }
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage, const CPRef<CPGameObject>& owner,
              const float* launcherSpeed) override {
    drops.emplace_back(position, launchDirection);
    EXPECT_EQ(launchDamage, -1.0f) << "the mine uses its own damage";
    EXPECT_FALSE(owner) << "and has no owner";
    EXPECT_EQ(launcherSpeed, nullptr);
    CPShot::Launch(position, launchDirection, launchDamage, owner, launcherSpeed);
  }
  std::vector<std::pair<Vec3, Vec3>>& drops;
};

class PlayerAmmunitionTest : public PlayerFixture {
 protected:
  // Filed under "mine", the name that MountMine gives the player's mine shot.
  PlayerAmmunitionTest() { weapons->FilePrototype(CPRef<CPShot>(new RecordedMine("mine", drops))); }
  // The shots go before the members, so no mine is left holding a reference to drops.
  ~PlayerAmmunitionTest() override {
    weapons->ClearShots();
    weapons = nullptr;
  }

  // A mine of this load, one unit a drop, ten drops a second at most.
  void MountMine(int load, float reload) {
    player->mineShotName = "mine";
    player->mineRecord.minesPerDrop = 1;
    player->mineRecord.ammoCapacity = load;
    player->mineRecord.ammoRegeneration = reload;
    player->mineRecord.dropRate = 10.0f;
    player->mineMounted = true;
    // mineAmmo is a share of the load, where 1 is full.
    player->mineAmmo = 1.0f;
    player->mineReloading = false;
    // A cooldown of 0 lets the first triggered step drop a mine.
    player->mineCooldown = 0.0f;
  }

  std::vector<std::pair<Vec3, Vec3>> drops;
  CPRef<CPWeaponsSystem> weapons{new CPWeaponsSystem()};
};

// Each drop takes 1/load of the share. The loop stops once reloading begins, capped at 1000 steps.
TEST_F(PlayerAmmunitionTest, MinesDropUntilTheLoadRunsShortThenReload) {
  const struct {
    int load;
    size_t drops;
    const char* what;
  } cases[] = {
      {8, 8, "eight units make eight mines; the last leaves 0"},
      {10, 10, "a tenth is not exact, yet the tenth mine still drops"},
      {3, 3, "a third is not exact: two drops leave a hair under it, and the third mine still drops"},
      {2, 2, "two mines before the reload"},
      {1, 1, "a load of one reloads after each mine"},
  };
  for (const auto& c : cases) {
    drops.clear();
    MountMine(c.load, 0.5f);
    player->mineTrigger = true;
    int steps = 0;
    // With 0.05 s steps and a 0.1 s cooldown, a mine drops every other step.
    while (!player->mineReloading && steps < 1000) {
      Run(1, 0.05f);
      ++steps;
    }
    EXPECT_EQ(drops.size(), c.drops) << c.what;
    // Less than one drop's share remains. For a load of 3, the float sum of three thirds leaves at
    // most a hair.
    EXPECT_LT(player->mineAmmo, 1.0f / static_cast<float>(c.load)) << c.what;
    EXPECT_GE(player->mineAmmo, 0.0f) << c.what << ": the last drop leaves nothing, not less";
  }
}

TEST_F(PlayerAmmunitionTest, AMineLeavesFromBehindAndAboveTheCarThrownBackAndUp) {
  MountMine(3, 0.5f);
  player->SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), 3.14159265f / 2.0f));
  player->SetPosition(Vec3(10, 20, 0));
  player->UpdateTransform();
  player->mineTrigger = true;
  const std::vector<TimedCommand> heard = Run(1, 0.05f);
  ASSERT_EQ(drops.size(), 1u);
  // The car's +y (its back) turned a quarter about z points along -x.
  EXPECT_TRUE(Near(drops[0].first, Vec3(8.2f, 20, 1.5f), 1e-4f));
  // Back plus up, not normalised.
  EXPECT_TRUE(Near(drops[0].second, Vec3(-1, 0, 1), 1e-5f));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text, "update_game_interface:") << "the display hears of the drop";
  // The cooldown is 1/dropRate.
  EXPECT_NEAR(player->mineCooldown, 0.1f, 1e-6f) << "ten mines a second";
  // After this step the cooldown still holds 0.05 s.
  EXPECT_TRUE(Run(1, 0.05f).empty()) << "the cooldown holds the next mine back";
  EXPECT_EQ(drops.size(), 1u);
  Run(2, 0.05f);
  EXPECT_EQ(drops.size(), 2u) << "and lets it go after a tenth of a second";
}

TEST_F(PlayerAmmunitionTest, NothingHappensWithoutTheTriggerOrTheMine) {
  MountMine(3, 0.5f);
  EXPECT_TRUE(Run(10, 0.05f).empty()) << "a mine that is not asked for changes nothing the display shows";
  EXPECT_TRUE(drops.empty());
  // Ten steps of 0.05 s carry the cooldown 0.5 below zero.
  EXPECT_LT(player->mineCooldown, 0.0f) << "the cooldown runs down all the same";
  // With the mine unmounted, the trigger alone does nothing.
  player->mineMounted = false;
  player->mineTrigger = true;
  EXPECT_TRUE(Run(10, 0.05f).empty());
  EXPECT_TRUE(drops.empty());
}

// The share grows by rate × reloadFactor / load per second. So 8 at 4 a second takes 2 s, and 2 at
// 0.5 a second takes 4 s.
TEST_F(PlayerAmmunitionTest, ReloadsRefillAtTheirRateAndReportEachStep) {
  const struct {
    bool mine;
    int load;
    float rate;
    float reloadFactor;
    float seconds;
    const char* what;
  } cases[] = {
      {false, 8, 4.0f, 1.0f, 2.0f, "a magazine of 8 at 4 a second: two seconds"},
      {false, 8, 4.0f, 2.0f, 1.0f, "twice as fast with the reload factor 2"},
      {true, 2, 0.5f, 1.0f, 4.0f, "a mine load of 2 at 0.5 a second: four seconds"},
  };
  for (const auto& c : cases) {
    player->reloadFactor = c.reloadFactor;
    if (c.mine) {
      MountMine(c.load, c.rate);
      player->mineAmmo = 0.0f;
      player->mineReloading = true;
    } else {
      player->mineMounted = false;
      player->weaponSlot = 0;
      player->weaponRecord.ammoCapacity = c.load;
      player->weaponRecord.ammoRegeneration = c.rate;
      player->ammo[0] = 0.0f;
      player->weaponReloading = true;
    }
    const float frame = 0.01f;
    int steps = 0;
    int reports = 0;
    // Runs until the reloading flag clears, capped at 2000 steps of 0.01 s.
    while ((c.mine ? player->mineReloading : player->weaponReloading) && steps < 2000) {
      reports += static_cast<int>(Run(1, frame).size());
      ++steps;
    }
    EXPECT_NEAR(static_cast<float>(steps) * frame, c.seconds, 0.025f) << c.what;
    // The refill stops at exactly 1, never above.
    EXPECT_EQ(c.mine ? player->mineAmmo : player->ammo[0], 1.0f) << c.what;
    // At most one step may pass without a report.
    EXPECT_GE(reports, steps - 1) << "the display hears of every refilling step: " << c.what;
  }
}

TEST_F(PlayerAmmunitionTest, AWeaponReloadEndsAtOnceWithoutASlotOrWhenFull) {
  // A slot beyond the three counts as none.
  for (int slot : {-1, 0, 3}) {
    player->weaponSlot = slot;
    player->ammo[0] = 1.0f;
    player->weaponReloading = true;
    // No report is made, and the reloading flag clears on the first step.
    EXPECT_TRUE(Run(1, 0.05f).empty());
    EXPECT_FALSE(player->weaponReloading) << "slot " << slot;
  }
}

}  // namespace
