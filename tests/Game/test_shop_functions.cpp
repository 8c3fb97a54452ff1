// The shop, money and car functions as scripts call them: item records and
// the names on offer, the two cars, buying a ready-made car, money, the
// difficult flag, bonus pick-ups and the super weapon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Script/ScriptWorld.h"
#include "Platform/Random.h"
#include "GameScriptTestHelpers.h"

namespace {

// Records the shots the functions fire and places the player's car.
class RecordingWorld : public IPScriptWorld {
 public:
  // One FireShot call as the world received it. The tests read the name to tell which pick-up or
  // weapon was fired, and read the position and direction to check where it came from.
  struct Shot {
    std::string name;
    Vec3 position;
    Vec3 direction;
  };

  // Writes the stored point into position even when there is no player, and reports through the
  // return value whether that point counts. With no player, the super weapon test expects the shot
  // to start at the origin, so the caller must ignore the written point when this returns false.
  bool GetPlayerPosition(Vec3& position) override {
    position = player;
    return hasPlayer;
  }
  // Shots are appended in call order, so tests compare counts before and after a script call and
  // index shots by firing order.
  void FireShot(const std::string& name, const Vec3& position, const Vec3& direction) override {
    shots.push_back(Shot{name, position, direction});
  }

  // Off by default, so only a test that sets it sees a player car.
  bool hasPlayer = false;
  Vec3 player;
  std::vector<Shot> shots;
};

class ShopFunctionsTest : public GameScriptTest {
 protected:
  // The recording world is hooked in before any test body runs, so every SmartBomb and SetBonus
  // call in a test lands in world.shots.
  ShopFunctionsTest() {
    LoadSmallGame();
    SetScriptWorld(&world);
  }
  // Unhooks the world before the fixture, and so the world, is destroyed. Resets difficulty
  // because MissionAndTheDifficultFlag changes it, so a later test starts again from 0.
  ~ShopFunctionsTest() override {
    SetScriptWorld(nullptr);
    difficulty = 0;
  }

  RecordingWorld world;
};

// Each call's results come back as one line of values. A name that is unknown, differs only in
// case or has a trailing space gives no result at all, and so does nil or a table.
TEST_F(ShopFunctionsTest, ItemRecordsComeBackFieldByFieldWithTheirTexts) {
  ExpectCalls({
      {"GetWeaponInfo(\"lgun\")", "'Light gun' 100 1 0.5 2 3.5 10 100 8 0.25 'A small gun' 1"},
      {"GetWeaponInfo(\"gauss\")", "'' 2000 1 0 0 80 1 5 0.5 0 '' 5"},
      {"GetMineInfo(\"bigmine\")", "'' 400 1 0.5 0.125 3 0.5 80 10 '' 3"},
      {"GetSuperWeaponInfo(\"smart\")", "'' 500 '' 2"},
      {"GetBumperInfo(\"bamper1\")", "'' 200 10 '' 1"},
      {"GetEquipmentInfo(\"repair\")", "'' 250 2.5 '' 2"},
      {"GetArmorInfo(\"armor1\")", "'' 300 150 '' 1"},
      {"GetEngineInfo(\"engine2\")", "'' 700 1.5 2.5 3.5 0.0625 0.25 '' 2"},
      // Not in that table, not exactly so named, or no name at all.
      {"GetWeaponInfo(\"mine\")", ""},
      {"GetWeaponInfo(\"LGUN\")", ""},
      {"GetMineInfo(nil)", ""},
      {"GetEngineInfo({})", ""},
      {"GetArmorInfo(\"armor1 \")", ""},
  });
}

TEST_F(ShopFunctionsTest, NameListsOfferWhatTheMissionAllowsAndTheCarLacks) {
  struct ListCase {
    int mission;
    bool difficult;
    const char* car;  // SetCarInfo's arguments
    const char* call;
    const char* shows;
  };
  // Mission 1 offers lgun on normal but three weapons when difficult, and an item already on the
  // car drops out of the list. Mission 0 offers nothing. A super weapon with a count of 2 is still
  // offered, but with 3 or 7 it is not.
  const ListCase cases[] = {
      {1, false, "", "GetWeaponNames()", "1 {'lgun'}"},
      {1, true, "", "GetWeaponNames()", "3 {'lgun','mgun','gauss'}"},
      {2, false, "", "GetWeaponNames()", "2 {'lgun','mgun'}"},
      {2, false, "nil, nil, \"mgun\"", "GetWeaponNames()", "1 {'lgun'}"},
      {5, false, "\"gauss\", \"lgun\", \"mgun\"", "GetWeaponNames()", "0 {}"},
      {0, false, "", "GetWeaponNames()", "0 {}"},
      {3, false, "nil, nil, nil, nil, nil, nil, nil, nil, nil, 0, \"mine\"", "GetMineNames()", "1 {'bigmine'}"},
      {1, false, "", "GetSuperWeaponNames()", "0 {}"},
      {2, false, "nil, nil, nil, nil, nil, nil, nil, nil, \"smart\", 2", "GetSuperWeaponNames()", "1 {'smart'}"},
      {2, false, "nil, nil, nil, nil, nil, nil, nil, nil, \"smart\", 3", "GetSuperWeaponNames()", "0 {}"},
      {15, true, "nil, nil, nil, nil, nil, nil, nil, nil, \"smart\", 7", "GetSuperWeaponNames()", "0 {}"},
      {1, false, "nil, nil, nil, nil, nil, \"bamper1\"", "GetBumperNames()", "0 {}"},
      {2, false, "nil, nil, nil, \"laser\"", "GetEquipmentNames()", "1 {'repair'}"},
      {2, false, "nil, nil, nil, \"repair\", \"laser\"", "GetEquipmentNames()", "0 {}"},
      {1, false, "", "GetArmorNames()", "1 {'armor1'}"},
      {2, false, "nil, nil, nil, nil, nil, nil, \"engine1\"", "GetEngineNames()", "1 {'engine2'}"},
  };
  // An empty car string makes the call SetCarInfo() with no arguments. That clears the car to a
  // default CarConfig, so no case inherits the previous case's car.
  for (const ListCase& c : cases) {
    data.mission = c.mission;
    data.difficultFlag = c.difficult;
    EXPECT_EQ(CallInScript(c.call, "SetCarInfo(" + std::string(c.car) + ")"), c.shows)
        << c.call << " in mission " << c.mission << (c.difficult ? " (difficult)" : "") << " with " << c.car;
  }
}

// Names are matched exactly: a different case, a trailing space, an empty string and nil are all
// rejected. GetString gives the text for a known key and an empty string for anything else.
TEST_F(ShopFunctionsTest, NamesAndTexts) {
  ExpectCalls({
      {"IsValidGameDataName(\"lgun\")", "true"},
      {"IsValidGameDataName(\"smart\")", "true"},
      {"IsValidGameDataName(\"engine2\")", "true"},
      {"IsValidGameDataName(\"LGUN\")", "false"},
      {"IsValidGameDataName(\"lgun \")", "false"},
      {"IsValidGameDataName(\"\")", "false"},
      {"IsValidGameDataName(nil)", "false"},
      {"GetString(\"w_lgun\")", "'Light gun'"},
      {"GetString(\"noname\")", "'Driver'"},
      {"GetString(\"not a key\")", "''"},
      {"GetString(nil)", "''"},
  });
}

TEST_F(ShopFunctionsTest, TheShopFitsTheCurrentCarAndCommitsIt) {
  // GetCarInfo reads the shop's car and GetRealCarInfo reads the committed one. Before any
  // SetCarInfo both hold the loaded starting car.
  const char* const starting = "'lgun' '' '' '' '' '' 'engine1' '' '' 0 ''";
  EXPECT_EQ(CallInScript("GetCarInfo()"), starting);
  EXPECT_EQ(CallInScript("GetRealCarInfo()"), starting);

  RunInScript(
      "SetCarInfo(\"mgun\", \"lgun\", nil, \"laser\", \"repair\", \"bamper1\", \"engine2\", \"armor1\", "
      "\"smart\", 2.9, \"mine\")");
  // The count 2.9 reads back as 2, so the super weapon count is cut to a whole number. The nil
  // third weapon becomes an empty slot.
  const char* const fitted = "'mgun' 'lgun' '' 'laser' 'repair' 'bamper1' 'engine2' 'armor1' 'smart' 2 'mine'";
  EXPECT_EQ(CallInScript("GetCarInfo()"), fitted);
  EXPECT_EQ(CallInScript("GetRealCarInfo()"), starting) << "nothing is on the road before the commit";
  RunInScript("CommitCarSettings()");
  EXPECT_EQ(CallInScript("GetRealCarInfo()"), fitted);

  // Arguments left out clear their slots rather than keeping what was fitted.
  RunInScript("SetCarInfo(\"gauss\", nil, nil, nil, nil, nil, nil, nil, \"smart\", 1)");
  EXPECT_EQ(data.currentCar.mine, "") << "a mine left out is an empty slot";
  // With no arguments at all, every slot is cleared, leaving a default-constructed CarConfig.
  RunInScript("SetCarInfo()");
  EXPECT_EQ(data.currentCar, CarConfig());
}

TEST_F(ShopFunctionsTest, InitPlayerStartsANewCarWithNoScoreAndReadsTheCoefficientsAgain) {
  RunInScript("SetCarInfo(\"gauss\") CommitCarSettings()");
  // The life factor is moved away from its loaded value, so the check below shows that InitPlayer
  // reads it again rather than keeping it.
  data.enemyLifeFactor = 3.0f;
  data.score = 270;  // the game before, played to its end
  RunInScript("InitPlayer()");
  EXPECT_EQ(data.score, 0) << "a new game starts with no score";
  EXPECT_EQ(data.currentCar.weapons[0], "lgun");
  EXPECT_EQ(data.committedCar, data.currentCar);
  EXPECT_FLOAT_EQ(data.enemyLifeFactor, 1.2f);
}

TEST_F(ShopFunctionsTest, MoneyIsSetWithANoteToTheDisplayAndReadInWholeUnits) {
  struct MoneyCase {
    const char* argument;
    const char* reads;
    const char* note;
  };
  // SetMoney keeps a float, so 99.9 is noted as 99.900002. GetMoney cuts toward zero (-0.5 reads
  // 0, -1.5 reads -1). A numeric string is accepted and nil sets 0. For 1e12, the read is clamped
  // to the largest int while the note keeps the float.
  const MoneyCase cases[] = {
      {"99.9", "99", "change_money:99.900002"},
      {"-0.5", "0", "change_money:-0.500000"},
      {"-1.5", "-1", "change_money:-1.500000"},
      {"\"250\"", "250", "change_money:250.000000"},
      {"nil", "0", "change_money:0.000000"},
      {"1e12", "2147483647", "change_money:999999995904.000000"},
  };
  for (const MoneyCase& c : cases) {
    // Drains commands left from the previous case, so exactly one note per SetMoney is compared.
    TakeGameMenuCommands();
    EXPECT_EQ(CallInScript("GetMoney()", "SetMoney(" + std::string(c.argument) + ")"), c.reads) << c.argument;
    EXPECT_EQ(TakeGameMenuCommands(), std::vector<std::string>{c.note}) << c.argument;
  }
  RunInScript("SetMoney(0) SetMoney(0)");
  EXPECT_EQ(TakeGameMenuCommands().size(), 2u) << "the note goes out even when nothing changed";
}

TEST_F(ShopFunctionsTest, AutoSettingTradesInForTheBestAffordableReadyMadeCar) {
  // Ready-made cars cost 350, 620, 1020, 1420, 2620 and 5370; the starting
  // car is worth 350.
  struct AutoCase {
    int mission;
    float money;
    int bought;  // -1: nothing
    float left;
  };
  // Working the second row: 1150 money plus the car's 350 gives 1500. Looking down from the
  // mission's last car, 2620 is too dear and 1420 fits, leaving 1500 - 1420 = 80. In the fifth
  // row, -1 + 350 = 349 falls short of the cheapest car, 350. Mission 0 buys nothing even with
  // 9000.
  const AutoCase cases[] = {
      {2, 0.0f, 0, 0.0f},       // only the first is affordable, after looking at 5 down to 1
      {2, 1150.0f, 3, 80.0f},   // the first affordable one downward from the mission's last
      {1, 1150.0f, 2, 480.0f},  // mission 1 looks at the first three only
      {9, 9000.0f, 5, 3980.0f}, // beyond the ready-made cars: from the last there is
      {2, -1.0f, -1, -1.0f},    // nothing affordable
      {0, 9000.0f, -1, 9000.0f},
  };
  for (const AutoCase& c : cases) {
    data.mission = c.mission;
    data.money = c.money;
    // Reloads the starting car in each case, so the trade-in is always worth 350 and an earlier
    // purchase does not carry over.
    data.LoadPlayerCar();
    TakeGameMenuCommands();
    RunInScript("AutoSetting()");
    const std::string label = "mission " + std::to_string(c.mission) + ", money " + std::to_string(c.money);
    if (c.bought < 0) {
      EXPECT_EQ(data.currentCar.weapons[0], "lgun") << label << ": the car stays";
      EXPECT_FLOAT_EQ(data.money, c.money) << label;
      EXPECT_TRUE(TakeGameMenuCommands().empty()) << label << ": and no note goes out";
      continue;
    }
    // The index in the case points into data.shopCars, the list AutoSetting chooses from.
    EXPECT_EQ(data.currentCar, data.shopCars[static_cast<size_t>(c.bought)]) << label;
    EXPECT_FLOAT_EQ(data.money, c.left) << label;
    ASSERT_EQ(TakeGameMenuCommands().size(), 1u) << label;
  }
}

TEST_F(ShopFunctionsTest, MissionAndTheDifficultFlag) {
  EXPECT_EQ(CallInScript("GetCurrentMission()"), "1");
  // 3.7 is cut to 3, a numeric string is accepted, and nil gives 0.
  EXPECT_EQ(CallInScript("GetCurrentMission()", "SetCurrentMission(3.7)"), "3");
  EXPECT_EQ(CallInScript("GetCurrentMission()", "SetCurrentMission(\"2\")"), "2");
  EXPECT_EQ(CallInScript("GetCurrentMission()", "SetCurrentMission(nil)"), "0");

  // With difficulty at 1, the enemy life factor follows the flag. The fixture's destructor puts
  // difficulty back to 0.
  difficulty = 1;
  struct FlagCase {
    const char* argument;
    const char* reads;
    float factor;
  };
  // The flag follows Lua truth: only nil and false clear it, while 0 and a string set it. Under
  // this difficulty, the factor is 1.0 when set and 1.2 when clear.
  const FlagCase cases[] = {
      {"true", "1", 1.0f}, {"nil", "0", 1.2f}, {"0", "1", 1.0f}, {"false", "0", 1.2f}, {"\"no\"", "1", 1.0f},
  };
  for (const FlagCase& c : cases) {
    EXPECT_EQ(CallInScript("GetDifficult()", "SetDifficult(" + std::string(c.argument) + ")"), c.reads)
        << c.argument << ": the flag is a number, and 0 is a true value";
    EXPECT_FLOAT_EQ(data.enemyLifeFactor, c.factor) << c.argument;
  }
}

// The checkpoints of a mission: the first drops health or ammunition, the
// second never drops anything.
std::vector<MissionCheckpoint> BonusCheckpoints(int percent) {
  MissionCheckpoint first;
  first.bonusPercent = percent;
  // Each band is a pick-up name with a range of rolls: health from 0 to 30 and ammunition from 30
  // to 100.
  first.bonuses = {{"b_health", 0, 30}, {"b_ammo", 30, 100}};
  MissionCheckpoint second;
  second.bonusPercent = 100;
  second.bonuses = {{"b_none", 100, 200}};
  return {first, second};
}

// A clock whose milliseconds move on by a prime at every reading, so that
// calls in one script see different times.
class TickingClock : public ManualClock {
 public:
  // The reading changes at every call, so SetBonus, which reseeds from the clock at each call,
  // rolls from a different seed every time. Unsigned arithmetic wraps it at 2^32.
  uint32_t GetMilliseconds() override { return reading += 7919u; }

 private:
  uint32_t reading = 0;
};

// The first millisecond reading whose seed makes the generator's first roll
// (out of 100) come out as given.
uint32_t MillisecondsForFirstRoll(int roll) {
  // Has no upper bound: it stops only when some seed gives the wanted roll.
  for (uint32_t milliseconds = 0;; ++milliseconds) {
    RandomSeed(milliseconds);
    // The tests below depend on SetBonus rolling the same way, from a seed made of the clock's
    // milliseconds.
    if (RandomInt() % 100 == roll) {
      return milliseconds;
    }
  }
}

TEST_F(ShopFunctionsTest, AtZeroPerCentABonusDropsOnlyOnARollOfZero) {
  data.checkpoints = BonusCheckpoints(0);
  // A fixed time makes SetBonus's seed, and so its roll, known in advance.
  ManualClock clock;
  clock.SetMilliseconds(MillisecondsForFirstRoll(1));
  RunInScript("SetBonus(3, 4, 0)");
  EXPECT_TRUE(world.shots.empty()) << "a roll of 1 is above a chance of 0";
  clock.SetMilliseconds(MillisecondsForFirstRoll(0));
  RunInScript("SetBonus(3, 4, 0)");
  ASSERT_EQ(world.shots.size(), 1u) << "a roll of 0 is not above a chance of 0";
  // If the generator kept its state, drawing math.random first would change the roll. Seeing the
  // same bonus drop again shows it was reseeded from the same fixed time.
  RunInScript("math.random() SetBonus(3, 4, 0)");
  ASSERT_EQ(world.shots.size(), 2u) << "the generator is seeded afresh at every call";
  EXPECT_EQ(world.shots[1].name, world.shots[0].name);
}

TEST_F(ShopFunctionsTest, ABonusDropsAsOftenAsItsChance) {
  struct ChanceCase {
    int percent;
    int least;  // drops out of 2,000 calls
    int most;
  };
  // The bonus factor is 0.8: 100 per cent is a chance of 80, so a roll up
  // to 80 drops. A chance of 0 still drops on a roll of 0.
  const ChanceCase cases[] = {{0, 5, 45}, {100, 1540, 1700}, {50, 720, 900}};
  for (const ChanceCase& c : cases) {
    // A new clock per case restarts the readings at zero, so each case walks the same seeds.
    TickingClock clock;
    data.checkpoints = BonusCheckpoints(c.percent);
    world.shots.clear();
    RunInScript("for i = 1, 2000 do SetBonus(12.5, -4, 0) end");
    const int drops = static_cast<int>(world.shots.size());
    EXPECT_GE(drops, c.least) << c.percent << " per cent";
    EXPECT_LE(drops, c.most) << c.percent << " per cent";
    int health = 0;
    for (const RecordingWorld::Shot& shot : world.shots) {
      health += shot.name == "b_health" ? 1 : 0;
      EXPECT_TRUE(shot.name == "b_health" || shot.name == "b_ammo") << shot.name;
      EXPECT_FLOAT_EQ(shot.position.x, 12.5f);
      EXPECT_FLOAT_EQ(shot.position.y, -4.0f);
      EXPECT_FLOAT_EQ(shot.position.z, 0.0f);
      EXPECT_FLOAT_EQ(shot.direction.x, 12.5f) << "the pick-up is handed its position as the direction";
      EXPECT_FLOAT_EQ(shot.direction.y, -4.0f);
    }
    if (c.percent == 100) {
      // Health should take roughly the share its band covers; the tolerance is a tenth of the
      // drops either way.
      EXPECT_NEAR(health, drops * 30 / 100, drops / 10) << "the bands share the drops";
    }
  }
}

TEST_F(ShopFunctionsTest, ABonusOutsideTheCheckpointsOrItsBandsDropsNothing) {
  TickingClock clock;
  data.checkpoints = BonusCheckpoints(100);
  // Each round calls SetBonus with index 1, 2, -1, 1e12 and no index. The 200 index-less calls at
  // a chance of 80 alone come to about 160 drops.
  RunInScript(
      "for i = 1, 200 do SetBonus(1, 2, 1) SetBonus(1, 2, 2) SetBonus(1, 2, -1) SetBonus(1, 2, 1e12) "
      "SetBonus(1, 2) end");
  size_t fromFirst = 0;
  for (const RecordingWorld::Shot& shot : world.shots) {
    fromFirst += shot.name != "b_none" ? 1 : 0;
  }
  EXPECT_EQ(world.shots.size(), fromFirst) << "no band of the second checkpoint holds a roll below 100";
  EXPECT_GT(fromFirst, 100u) << "a missing index reads as checkpoint 0";

  world.shots.clear();
  // With the checkpoints cleared, even index 0 has no checkpoint to read.
  data.checkpoints.clear();
  RunInScript("SetBonus(1, 2, 0)");
  EXPECT_TRUE(world.shots.empty()) << "no mission loaded, no checkpoint";
}

TEST_F(ShopFunctionsTest, TheSuperWeaponFiresWhileAChargeIsLeft) {
  world.hasPlayer = true;
  world.player = Vec3(5.0f, 6.0f, 7.0f);
  // Only the shop's car is given charges, and it is not committed.
  data.currentCar.superWeaponCount = 3;
  RunInScript("SmartBomb()");
  EXPECT_TRUE(world.shots.empty()) << "the committed car has no charge";
  EXPECT_TRUE(TakeGameMenuCommands().empty());

  data.committedCar.superWeaponCount = 1;
  RunInScript("SmartBomb()");
  ASSERT_EQ(world.shots.size(), 1u);
  EXPECT_EQ(world.shots[0].name, "super");
  EXPECT_FLOAT_EQ(world.shots[0].position.z, 7.0f) << "from the player's car";
  EXPECT_FLOAT_EQ(world.shots[0].direction.z, 1.0f) << "pointing up";
  EXPECT_EQ(data.committedCar.superWeaponCount, 0);
  EXPECT_EQ(data.currentCar.superWeaponCount, 3) << "the shop's car is another";
  EXPECT_EQ(TakeGameMenuCommands(), std::vector<std::string>{"update_game_interface:"});

  RunInScript("SmartBomb()");
  EXPECT_EQ(world.shots.size(), 1u) << "none left";

  world.hasPlayer = false;
  // Two charges, so one must remain afterwards, showing the count drops by exactly one per shot.
  data.committedCar.superWeaponCount = 2;
  RunInScript("SmartBomb()");
  ASSERT_EQ(world.shots.size(), 2u);
  EXPECT_FLOAT_EQ(world.shots[1].position.x, 0.0f) << "from the world's origin without a car";
  EXPECT_EQ(data.committedCar.superWeaponCount, 1);
}

}  // namespace
