// The player's weapon firing through the weapons system: the slots it steps
// through, the cooldown, the rocket's lob, the spread of the machine gun and
// the shotgun, the flame thrower's burns (counted and end to end), names of
// no known kind, and a weapon the car cannot mount.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Weapons/PShot.h"
#include "LevelLoadTestHelpers.h"
#include "LevelTestHelpers.h"
#include "Platform/Random.h"
#include "Render/PParticlesManager.h"
#include "Script/LuaScript.h"
#include "Script/ObjectRegistry.h"

namespace {

struct LaunchRecord {
  std::string name;
  Vec3 position;
  Vec3 direction;
};

// A shot that only remembers its launches.
class RecordedShot : public CPShot {
 public:
  RecordedShot(const std::string& name, std::vector<LaunchRecord>& launches) : CPShot(name), launches(launches) {}
  CPRef<CPShot> Clone() override { return CPRef<CPShot>(new RecordedShot(shotName, launches)); }
  bool Update() override { return false; }
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage, const CPRef<CPGameObject>& owner,
              const float* launcherSpeed) override {
    launches.push_back({shotName, position, launchDirection});
    CPShot::Launch(position, launchDirection, launchDamage, owner, launcherSpeed);
  }
  std::vector<LaunchRecord>& launches;
};

float AngleBetween(const Vec3& a, const Vec3& b) {
  const float c = Vec3Dot(Vec3Normalize(a), Vec3Normalize(b));
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c)));
}

}  // namespace

class PlayerFireTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    for (const char* name : {"trasser11", "trasser12", "trasser13", "rocket1", "plazma"}) {
      weapons->FilePrototype(CPRef<CPShot>(new RecordedShot(name, launches)));
    }
    LevelFileData file = LevelOfSize(200, 200);
    file.objects.push_back({"player", {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}});
    WriteLevel("fire", file);
  }
  void TearDown() override {
    weapons->ClearShots();
    LevelFixture::TearDown();
  }

  // The level loaded with the car carrying these weapons, the first in hand.
  CPPlayer& CarWith(const std::array<std::string, 3>& carried) {
    data->committedCar.weapons = carried;
    level = LoadLevel("fire");
    return *level->player;
  }

  // Where the weapon in hand sits in the world.
  Vec3 Mount(const CPPlayer& player) const {
    return Vec3TransformCoord(player.weaponModel->position, player.worldMatrix);
  }

  // One shot of the weapon in hand at the aim point, ready or not.
  void Fire(CPPlayer& player, const Vec3& aim) {
    player.weaponCooldown = -1.0f;
    player.weaponReloading = false;
    player.ammo[static_cast<size_t>(player.weaponSlot)] = 1.0f;
    player.SetShot(true);
    player.UpdateWeapons(aim, CPRef<CPGameObject>());
  }

  CPLevel* level = nullptr;
  std::vector<LaunchRecord> launches;
};

TEST_F(PlayerFireTest, TheNextAndPreviousWeaponSkipEmptySlots) {
  CPPlayer& player = CarWith({"lgun", "", "hmgun"});
  ASSERT_EQ(player.weaponSlot, 0);
  const struct {
    const char* call;
    int slot;
  } steps[] = {{"SetNextWeapon", 2}, {"SetNextWeapon", 0}, {"SetPrevWeapon", 2}, {"SetPrevWeapon", 0}};
  for (const auto& step : steps) {
    MakeScript("changer", std::string(step.call) + "(StringToPointer('" + PointerToString(&player) + "'))")->Update();
    EXPECT_EQ(player.weaponSlot, step.slot) << step.call;
    EXPECT_EQ(player.weaponModel->name, player.weaponSlot == 0 ? "lgun" : "hmgun");
  }
}

TEST_F(PlayerFireTest, AWeaponFiresOnlyOnceItsCooldownIsBelowZero) {
  CPPlayer& player = CarWith({"lgun", "", ""});
  const Vec3 aim = Mount(player) + Vec3(0, -20, 0);
  player.SetShot(true);
  player.ammo[0] = 1.0f;
  player.weaponCooldown = 0.0f;
  player.UpdateWeapons(aim, CPRef<CPGameObject>());
  EXPECT_TRUE(launches.empty()) << "a cooldown of exactly 0 still holds";
  player.weaponCooldown = -0.001f;
  player.UpdateWeapons(aim, CPRef<CPGameObject>());
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].name, "trasser11");
  EXPECT_FLOAT_EQ(player.weaponCooldown, 1.0f / 10.0f) << "ten shots a second";
}

TEST_F(PlayerFireTest, TheRocketIsLobbedSteeplyNearAndAtFortyFiveDegreesFromItsRange) {
  CPPlayer& player = CarWith({"rlauncher", "", ""});
  const struct {
    float range;
    float elevation;
  } cases[] = {{0.0f, 1.5707964f}, {29.5f, 0.7853982f}, {60.0f, 0.7853982f}};
  for (const auto& c : cases) {
    launches.clear();
    Fire(player, Mount(player) + Vec3(0, -c.range, 0));
    ASSERT_EQ(launches.size(), 1u) << c.range;
    EXPECT_EQ(launches[0].name, "rocket1");
    EXPECT_NEAR(launches[0].direction.z, c.elevation, 1e-5f) << "the elevation rides in d.z, range " << c.range;
  }
}

TEST_F(PlayerFireTest, MachineGunRoundsAndShotgunPelletsStayInsideTheirCones) {
  const struct {
    const char* weapon;
    const char* shot;
    size_t perShot;
    float spread;
    Vec3 axis;
  } cases[] = {{"hmgun", "trasser12", 2, 0.1f, Vec3(0, 1, 0)}, {"shotgun", "trasser13", 6, 0.4f, Vec3(0, 1, 0)}};
  for (const auto& c : cases) {
    CPPlayer& player = CarWith({c.weapon, "", ""});
    float widest = 0.0f;
    for (unsigned seed = 1; seed <= 200; ++seed) {
      RandomSeed(seed);
      weapons->ClearShots();  // only the launches count here, not the shots in the air
      launches.clear();
      // Aimed along +y, where the turn onto the line of fire is none.
      Fire(player, Mount(player) + Vec3(0, 30, 0));
      ASSERT_EQ(launches.size(), c.perShot) << c.weapon;
      for (const LaunchRecord& launch : launches) {
        EXPECT_EQ(launch.name, c.shot);
        const float off = AngleBetween(launch.direction, c.axis);
        EXPECT_LE(off, c.spread + 1e-4f) << c.weapon << " seed " << seed;
        widest = std::fmax(widest, off);
      }
    }
    EXPECT_GT(widest, 0.8f * c.spread) << c.weapon << ": the cone is used to its edge";
    weapons->ClearShots();
    delete level;
    IPMMObject::CollectGarbage();
  }
}

TEST_F(PlayerFireTest, TheFlameThrowerBurnsEachTargetOncePerFifthOfASecond) {
  CPPlayer& player = CarWith({"firethrower", "", ""});
  CPRef<CPLuaScript> heard = MakeScript("burnt", "while true do Update() end");
  std::vector<CPRef<CPGameObject>> targets;
  for (int i = 0; i < 2; ++i) {
    targets.emplace_back(new CPGameObject("crate"));
    targets.back()->SetScript(heard.Get());
  }
  player.ammo[0] = 1.0f;
  player.SetShot(true);
  EXPECT_EQ(player.burnTimer, 0.0f) << "the trigger makes the first burn come at once";
  deltaTime = 0.03f;
  int burns = 0;
  for (int frame = 0; frame < 12; ++frame) {
    // The flames touch both targets, one of them twice, every frame.
    for (const CPRef<CPGameObject>& target : {targets[0], targets[1], targets[0]}) {
      player.burnSet.try_emplace(target.Get(), target);
    }
    player.weaponCooldown = 1.0f;
    player.UpdateWeapons(Vec3(0, -20, 0), CPRef<CPGameObject>());
    EXPECT_TRUE(player.burnSet.empty()) << "the flames of a frame are used up";
    for (const std::string& command : TakeCommands(*heard)) {
      burns += command.rfind("damage:", 0) == 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(burns, 4) << "0.36 s: two burns for each of the two targets";
}

// Flames still in the air when the player changes weapon touch things; the
// flame thrower, taken up again, must not burn them at its first tick.
TEST_F(PlayerFireTest, FlamesOfAWeaponPutAwayBurnNothing) {
  CPPlayer& player = CarWith({"firethrower", "lgun", ""});
  CPRef<CPLuaScript> heard = MakeScript("burnt", "while true do Update() end");
  CPRef<CPGameObject> target(new CPGameObject("crate"));
  target->SetScript(heard.Get());
  player.ammo[0] = 1.0f;
  player.SetShot(true);  // the trigger makes the next burn come at once
  deltaTime = 1.0f / 60.0f;
  for (const bool framesWithTheGun : {false, true}) {
    player.weaponSlot = 1;
    player.SelectWeapon();
    player.burnSet.try_emplace(target.Get(), target);  // a flame still flying
    if (framesWithTheGun) {
      player.UpdateWeapons(Vec3(0, -20, 0), CPRef<CPGameObject>());
      EXPECT_TRUE(player.burnSet.empty()) << "no flame thrower in hand";
      player.burnSet.try_emplace(target.Get(), target);
    }
    player.weaponSlot = 0;
    player.burnTimer = 0.0f;
    player.SelectWeapon();
    player.UpdateWeapons(Vec3(0, -20, 0), CPRef<CPGameObject>());
    for (const std::string& command : TakeCommands(*heard)) {
      EXPECT_NE(command.rfind("damage:", 0), 0u) << command << (framesWithTheGun ? " after frames with the gun" : "");
    }
  }
}

TEST_F(PlayerFireTest, AWeaponOfNoKnownKindUsesNoRoundsAndFiresNothing) {
  CPPlayer& player = CarWith({"zapper", "", ""});
  ASSERT_TRUE(player.weaponModel) << "mounted: it has its record and nodes";
  Fire(player, Mount(player) + Vec3(0, -20, 0));
  EXPECT_TRUE(launches.empty());
  EXPECT_FLOAT_EQ(player.ammo[0], 1.0f);
  EXPECT_TRUE(player.flares[static_cast<size_t>(player.flareIndex)]->visible) << "only its flash shows";
}

// A magazine fires as many rounds as it holds, then reloads: the shares are
// single-precision, and a third or a sixth spent at a time leaves a hair
// under the last round's cost.
TEST_F(PlayerFireTest, AMagazineFiresEveryRoundItHolds) {
  const struct {
    int magazine;
    int perShot;
    float capacity;
    size_t shots;
  } cases[] = {
      {8, 1, 1.0f, 8}, {3, 1, 1.0f, 3}, {10, 1, 1.0f, 10}, {20, 1, 1.0f, 20},
      {36, 6, 1.0f, 6}, {4, 1, 1.5f, 6},  {60, 1, 1.5f, 90}, {5, 2, 1.0f, 2},
  };
  CPPlayer& player = CarWith({"lgun", "", ""});
  const Vec3 aim = Mount(player) + Vec3(0, -20, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.magazine << " rounds, " << c.perShot << " a shot, x" << c.capacity);
    launches.clear();
    player.weaponRecord.ammoCapacity = c.magazine;
    player.weaponRecord.shotsPerFire = c.perShot;
    player.capacityFactor = c.capacity;
    player.ammo[0] = 1.0f;
    player.weaponReloading = false;
    for (int i = 0; i < 200 && !player.weaponReloading; ++i) {
      player.weaponCooldown = -1.0f;
      player.SetShot(true);
      player.UpdateWeapons(aim, CPRef<CPGameObject>());
    }
    EXPECT_TRUE(player.weaponReloading);
    EXPECT_EQ(launches.size(), c.shots);
    EXPECT_GE(player.ammo[0], 0.0f);
  }
}

// A record whose magazine is empty, or whose shot costs nothing (it would
// fire without end) or adds rounds, is not mounted, and says why.
TEST_F(PlayerFireTest, AWeaponWhoseShotsCostNothingIsNotMounted) {
  for (const char* name : {"badmag", "freeshot", "giftshot"}) {
    SCOPED_TRACE(name);
    delete CPLevel::GetInstance();
    LogRecorder log;
    CPPlayer& player = CarWith({name, "", ""});
    EXPECT_FALSE(player.weaponModel);
    EXPECT_TRUE(log.Contains(std::string("the weapon ") + name + " has magazine")) << "it is not mounted";
    Fire(player, Vec3(0, -20, 0));
    EXPECT_TRUE(launches.empty());
  }
}

// A weapon the car cannot mount leaves nothing of the one before it: a model
// a script hands the car afterwards fires nothing and flashes no muzzle.
TEST_F(PlayerFireTest, AfterARefusedMountAStandInModelFiresNothing) {
  CPPlayer& player = CarWith({"lgun", "nonode", ""});
  ASSERT_EQ(player.weaponModel->name, "lgun");
  MakeScript("changer", "SetNextWeapon(StringToPointer('" + PointerToString(&player) + "'))")->Update();
  ASSERT_EQ(player.weaponSlot, 1);
  EXPECT_FALSE(player.weaponModel) << "the car has no node for it";
  EXPECT_EQ(player.weaponKind, CPPlayer::WEAPON_NONE) << "the light gun's kind is not kept";
  EXPECT_EQ(player.weaponRecord.ammoCapacity, 0) << "nor its record";

  MakeScript("stand-in", "SetCurrentWeapon(StringToPointer('" + PointerToString(&player) + "'), 'lgun')")->Update();
  ASSERT_TRUE(player.weaponModel) << "the script's model is in hand";
  Fire(player, Mount(player) + Vec3(0, -20, 0));
  EXPECT_TRUE(launches.empty());
  EXPECT_FALSE(player.weaponReloading);
  EXPECT_FLOAT_EQ(player.ammo[1], 1.0f);
}

// The flame thrower end to end: the trigger held, flames fly from the muzzle
// as particles, the one that meets a crate ahead puts it among the burning,
// and each fifth of a second the crate takes the weapon's damage and
// catches fire.
TEST_F(PlayerFireTest, FlamesThatReachACrateAheadBurnIt) {
  CPRef<CPParticlesManager> particles(new CPParticlesManager());
  const std::string types = "firethrower t.tga particle.fx 1 1 0 0 0\n";
  particles->LoadParticleTypes(reinterpret_cast<const uint8_t*>(types.data()), types.size(), false);
  const std::string flames = "x;0.5;0;0\n";
  particles->LoadFlames(reinterpret_cast<const uint8_t*>(flames.data()), flames.size());
  CPPlayer& player = CarWith({"firethrower", "", ""});
  const Mat4& flash = player.flares[0]->worldMatrix;
  const Vec3 muzzle(flash.m[3][0], flash.m[3][1], flash.m[3][2]);
  CPRef<CPGameObject> crate = MakePlacedBox("crate", muzzle + Vec3(0, -6, 0));
  crate->flameIndex = 0;
  CPRef<CPLuaScript> heard = MakeScript("crate", "while true do Update() end");
  crate->SetScript(heard.Get());
  level->activeObjects.push_back(crate);

  player.ammo[0] = 1.0f;
  player.SetShot(true);
  deltaTime = 1.0f / 60.0f;
  std::vector<float> burns;
  for (int frame = 1; frame <= 60; ++frame) {
    player.weaponCooldown = -1.0f;
    player.UpdateWeapons(muzzle + Vec3(0, -20, 0), CPRef<CPGameObject>());
    particles->Update();
    for (const std::string& command : TakeCommands(*heard)) {
      if (command.rfind("damage:", 0) == 0) {
        EXPECT_EQ(command, "damage:3.000000") << "the weapon's damage";
        burns.push_back(static_cast<float>(frame) / 60.0f);
      }
    }
  }
  ASSERT_GE(burns.size(), 3u) << "the flames cover 6 units in a quarter of a second; one burn a fifth after that";
  EXPECT_LE(burns.size(), 5u);
  EXPECT_LT(burns.front(), 0.5f);
  EXPECT_TRUE(crate->FindChild("flame")) << "the crate caught fire";
  level->activeObjects.clear();
  particles->ClearAll();
}
