// The mission functions called from scripts: the checkpoint records and the
// source sets of a mission file, the sources near the car, which enemy to
// send next, where around the car it may appear, and the enemies made.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Data/PEnemyTypes.h"
#include "Platform/Random.h"
#include "WorldScriptTestHelpers.h"

namespace {

// Test enemies are given to the script functions; data.sources and data.checkpoints are filled
// directly or through a loaded file.
class MissionFunctionsTest : public WorldScriptTest {
 protected:
  // A source set of points with their flag and one band list each.
  void SetSources(const std::string& set, const std::vector<EnemySource>& points) { data.sources[set] = points; }

  // The default list is a single band: kind "S" from 0 to 100.
  static EnemySource Source(const Vec3& at, bool flag, const ChanceList& enemies = {{"S", 0, 100}}) {
    EnemySource source;
    source.x = at.x;
    source.y = at.y;
    source.z = at.z;
    source.flag = flag;
    source.enemies = enemies;
    return source;
  }

  // Records the enemies made ("kind x,y"), the dumps, the kind lists readied and each kind's
  // distance used for spawn points.
  TestEnemies enemies;
};

TEST_F(MissionFunctionsTest, WithoutALevelTheCarsQuestionsGoUnanswered) {
  // Without a level every function answers nothing or 0, except AddEnemy, which still makes an
  // enemy so that GetAICount then reads 1.
  ExpectCalls({
      {"GetPositionForEnemy('grunt', 0, 1, 2, 3)", ""},
      {"GetEnemyType(1, true)", ""},
      {"IsEnemySourceNear(true, '1')", ""},
      {"GetCheckPointsCount()", "0"},
      {"GetCheckPointInfo(0)", ""},
      {"GetAICount()", "0"},
      {"DumpAIInfo()", ""},
      {"AddEnemy('grunt', 3, 4)", ""},
  });
  EXPECT_EQ(enemies.made, std::vector<std::string>{"grunt 3,4"}) << "enemies need no level of the functions";
  EXPECT_EQ(enemies.dumps, 1);
  EXPECT_EQ(CallInScript("GetAICount()"), "1");
}

TEST_F(MissionFunctionsTest, TheMissionsCheckpointRecordsCountFromZero) {
  MakeLevel(400.0f);
  level->enemySources["north"] = Vec3(0, 65, 0);
  Write("Data/Levels/m1.mis",
        "12.5 3 4 5 C,100 0 C,100\n"
        "30 1 2 6 D,100 10 C,100\n"
        "sources\n"
        "north 1 1 0 A,100\n");
  // GetCheckPointInfo returns the three ints, then value1: the line "12.5 3 4 5" answers "3 4 5
  // 12.5". The index is 0-based and cut to an integer ('1' and 1.9 both read 1, nil reads 0); 2
  // and -1 are out of range and answer nothing.
  ExpectCalls({
      {"GetCheckPointsCount()", "2"},
      {"GetCheckPointInfo(0)", "3 4 5 12.5"},
      {"GetCheckPointInfo(1)", "1 2 6 30"},
      {"GetCheckPointInfo('1')", "1 2 6 30"},
      {"GetCheckPointInfo(1.9)", "1 2 6 30"},
      {"GetCheckPointInfo(2)", ""},
      {"GetCheckPointInfo(-1)", ""},
      {"GetCheckPointInfo(nil)", "3 4 5 12.5"},
      {"IsEnemySourceNear(true, 1)", "true"},
  },
              "LoadMissionInfo('m1.mis')\n");
}

// The AI makes the kinds a mission names while the level loads, not at the
// first enemy of each: every name of the records and the source sets, once.
TEST_F(MissionFunctionsTest, LoadingAMissionReadiesEveryKindItNamesOnce) {
  MakeLevel(400.0f);
  level->enemySources["north"] = Vec3(0, 65, 0);
  level->enemySources["south"] = Vec3(0, -65, 0);
  Write("Data/Levels/m2.mis",
        "30 3 4 5 mute,70;scav,30 0 money,100\n"
        "30 3 4 5 scav,100 0 money,100\n"
        "sources\n"
        "north 1 1 0 tankjr,100\n"
        "south 2 1 0 mute,50;cybe,50\n");
  CallInScript("LoadMissionInfo('m2.mis')");
  // A single readying call lists every enemy kind of the records and the source sets in name
  // order, each once, although mute and scav appear twice in the file.
  ASSERT_EQ(enemies.prepared.size(), 1u);
  EXPECT_EQ(enemies.prepared[0], (std::vector<std::string>{"cybe", "mute", "scav", "tankjr"}))
      << "the bonuses are no enemy kinds";
  EXPECT_TRUE(enemies.made.empty()) << "readying makes no enemy";
}

TEST_F(MissionFunctionsTest, ASourceIsNearOnlyStrictlyBetweenSixtyAndSeventyUnits) {
  MakeLevel(400.0f, Vec3(0, 0, 0));
  SetSources("at60", {Source(Vec3(60, 0, 0), true)});
  SetSources("at65", {Source(Vec3(0, -65, 0), true)});
  SetSources("at70", {Source(Vec3(0, 70, 0), true)});
  SetSources("higher", {Source(Vec3(65, 0, 10), true)});
  SetSources("tall", {Source(Vec3(50, 0, 40), true)});
  SetSources("off", {Source(Vec3(65, 0, 0), false)});
  // Distance is measured in 3D and must lie strictly between 60 and 70: 'higher' (65, 0, 10) is
  // about 65.8 away and 'tall' about 64.0. The first argument is matched against the source flag;
  // nil counts as false and 0, being true in Lua, as true.
  ExpectCalls({
      {"IsEnemySourceNear(true, 'at60')", "false"},
      {"IsEnemySourceNear(true, 'at65')", "true"},
      {"IsEnemySourceNear(true, 'at70')", "false"},
      {"IsEnemySourceNear(true, 'higher')", "true"},
      // 50 across but 40 up: 64 away.
      {"IsEnemySourceNear(true, 'tall')", "true"},
      {"IsEnemySourceNear(true, 'off')", "false"},
      {"IsEnemySourceNear(false, 'off')", "true"},
      {"IsEnemySourceNear(nil, 'off')", "true"},
      {"IsEnemySourceNear(0, 'off')", "false"},
      {"IsEnemySourceNear(true, 'nowhere')", "false"},
  });
}

TEST_F(MissionFunctionsTest, TheNextEnemyComesFromANearSourceElseFromItsCheckpointRecord) {
  MakeLevel(400.0f, Vec3(0, 0, 0));
  data.checkpoints.resize(3);
  data.checkpoints[0].enemies = {{"first", 0, 100}};
  data.checkpoints[2].enemies = {{"third", 0, 100}};
  SetSources("3", {Source(Vec3(50, 0, 0), true), Source(Vec3(80, 0, 0), true)});
  SetSources("1", {Source(Vec3(65, 0, 0), true, {{"low", 0, 50}, {"high", 50, 100}}),
                   Source(Vec3(0, 66, 0), true, {{"north", 0, 100}}), Source(Vec3(-65, 0, 0), false)});
  // The number is a 1-based record and set name: 3 uses record 2 ("third") because set "3" has
  // sources only at 50 and 80, neither near. Record 2 has no enemies, so it answers the empty
  // kind, and 4, 0 and -1 have no record. The answer is kind, whether a source placed it, then x
  // and y.
  ExpectCalls({
      {"GetEnemyType(3, true)", "'third' false 0 0"},
      {"GetEnemyType('3', true)", "'third' false 0 0"},
      {"GetEnemyType(3.7, true)", "'third' false 0 0"},
      {"GetEnemyType(2, true)", "'' false 0 0"},
      // No record: the empty kind, no place.
      {"GetEnemyType(4, true)", "'' false 0 0"},
      {"GetEnemyType(0, true)", "'' false 0 0"},
      {"GetEnemyType(-1, true)", "'' false 0 0"},
      {"GetEnemyType(1, false)", "'S' true -65 0"},
  });
  // Two draws: the source, then the band.
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    // The first draw picks one of the two near, flag-true sources of set "1" (an even value picks
    // (65, 0)), and the second, taken modulo 100, picks the band, below 50 being "low"; reseeding
    // replays both draws for the call.
    RandomSeed(seed);
    const unsigned pick = static_cast<unsigned>(RandomInt());
    const int roll = RandomInt() % 100;
    const bool east = pick % 2 == 0;
    const std::string expected = east ? (roll < 50 ? "'low' true 65 0" : "'high' true 65 0") : "'north' true 0 66";
    RandomSeed(seed);
    EXPECT_EQ(CallInScript("GetEnemyType(1, true)"), expected) << "seed " << seed;
  }
}

TEST_F(MissionFunctionsTest, AFixedSpawnPointIsTwoUnitsOnAndAcceptedInsideTheMargin) {
  MakeLevel(200.0f, Vec3(0, 0, 0));
  enemies.kinds = {{"grunt", 40.0f}};
  // A true third argument (1, 'yes' or 0) asks for the given point moved by 2 in x and y. In a
  // level 200 wide, 80 is accepted while 81 and -81 are refused but still returned.
  ExpectCalls({
      {"GetPositionForEnemy('grunt', 0, 1, 10, 20)", "true 12 22"},
      {"GetPositionForEnemy('grunt', 0, 'yes', 78, -82)", "true 80 -80"},
      {"GetPositionForEnemy('grunt', 0, 0, 79, 0)", "false 81 2"},
      {"GetPositionForEnemy('grunt', 0, 1, -83, 0)", "false -81 2"},
  });
}

TEST_F(MissionFunctionsTest, AnUnknownKindOrATooShortDistanceAnswersTheGivenPointWithoutDrawing) {
  MakeLevel(200.0f, Vec3(0, 0, 0));
  enemies.kinds = {{"grunt", 40.0f}, {"shy", 3.0f}, {"none", 0.0f}};
  // The draw a first call would make is taken and the seed reset, so a later RandomInt matching it
  // proves no call drew.
  RandomSeed(11);
  const int first = RandomInt();
  RandomSeed(11);
  ExpectCalls({
      {"GetPositionForEnemy('ghost', 0, nil, 1, 2)", "false 1 2"},
      {"GetPositionForEnemy('ghost', 0, 1, 1, 2)", "false 1 2"},
      {"GetPositionForEnemy('shy', 0, nil, 1, 2)", "false 1 2"},
      {"GetPositionForEnemy('none', 0, false, 1, 2)", "false 1 2"},
  });
  EXPECT_EQ(RandomInt(), first) << "no draw was made";
  // The kind's short distance only stops drawn points; a fixed point is still answered 2 units on.
  EXPECT_EQ(CallInScript("GetPositionForEnemy('shy', 0, 1, 1, 2)"), "true 3 4") << "a fixed point needs no draws";
}

TEST_F(MissionFunctionsTest, SpawnPointsLieOnTheSquareAroundTheCarOrAheadOfItAndInsideTheLevel) {
  enemies.kinds = {{"grunt", 20.0f}};
  // Drawn points lie on a square of half-side 20 × 1.05 × 0.5 = 10.5 around the car.
  const float half = 20.0f * 1.05f * 0.5f;
  const std::string call = "GetPositionForEnemy('grunt', 0, nil, 0, 0)";

  // 40 wide: only x = 0 fits; the car at x = 0.5 puts one border point there.
  MakeLevel(400.0f, Vec3(0.5f, 0, 0));
  level->sizeX = 40.0f;
  RandomSeed(3);
  int accepted = 0;
  for (int i = 0; i < 60; ++i) {
    char ok[8] = {};
    float x = 0.0f;
    float y = 0.0f;
    // %7s stays within the 8 bytes of ok.
    ASSERT_EQ(std::sscanf(CallInScript(call).c_str(), "%7s %f %f", ok, &x, &y), 3);
    EXPECT_NEAR(std::fmax(std::fabs(x - 0.5f), std::fabs(y)), half, 1e-4f) << "on the square's border";
    if (std::string(ok) == "true") {
      ++accepted;
      EXPECT_EQ(x, 0.0f) << "accepted only at x = 0";
    }
  }
  EXPECT_GT(accepted, 0) << "some draws land on x = 0";

  // Narrower still: nothing fits.
  level->sizeX = 30.0f;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(CallInScript(call).substr(0, 5), "false");
  }

  // A moving car gets most of its enemies ahead (its nose is -y), D/2 away.
  level->sizeX = 400.0f;
  level->player->SetPosition(Vec3(0, 0, 0));
  level->carSpeed = 5.0f;
  int ahead = 0;
  for (int i = 0; i < 40; ++i) {
    float x = 0.0f;
    float y = 0.0f;
    ASSERT_EQ(std::sscanf(CallInScript(call).c_str(), "true %f %f", &x, &y), 2);
    const bool onSquare = std::fabs(std::fmax(std::fabs(x), std::fabs(y)) - half) < 1e-4f;
    // A point ahead lies on the circle of radius 10.5 with y below 0 and |x| under 0.26 × 10.5,
    // about 2.7.
    const bool inFront = std::fabs(std::hypot(x, y) - half) < 1e-3f && y < 0.0f && std::fabs(x) < 0.26f * half;
    EXPECT_TRUE(onSquare || inFront) << x << ", " << y;
    ahead += inFront ? 1 : 0;
  }
  EXPECT_GT(ahead, 20) << "four in five on average";
}

TEST_F(MissionFunctionsTest, EnemyDataIsTheKindsFiveValuesInLineOrder) {
  CPEnemyTypes types;
  Write("data/enemies.dat", "grunt 5;g_name;7.5;model;sound\n");
  ASSERT_TRUE(types.Load("data\\enemies.dat"));
  // GetEnemyData answers the kind's five fields in line order; an unknown name or a number gives
  // zeros and empty strings, while nil ends the script.
  ExpectCalls({
      {"GetEnemyData('grunt')", "5 'g_name' 7.5 'model' 'sound'"},
      {"GetEnemyData('ghost')", "0 '' 0 '' ''"},
      {"GetEnemyData(12)", "0 '' 0 '' ''"},
      {"GetEnemyData(nil)", "<ended>"},
  });
}

}  // namespace
