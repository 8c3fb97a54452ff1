// The starting car, committing, car prices, and the tuning coefficients with
// the difficulty rule.
#include <gtest/gtest.h>

#include <string>

#include "GameDataTestHelpers.h"

namespace {

class PlayerCar : public GameDataTest {};

TEST_F(PlayerCar, ElevenLinesInFileOrder) {
  // Eleven lines in a fixed order: three weapons, mine, armour, bumper, engine, super weapon, its
  // charge count, then two equipment slots.
  Write("Data/player.dat", "mgun\nlgun\nnone\nmine\narmor1\nbamper1\nengine1\nsmart\n2\nrepair\nlaser\n");
  data.LoadAll();
  const CarConfig& car = data.currentCar;
  EXPECT_EQ(car.weapons[0], "mgun");
  EXPECT_EQ(car.weapons[1], "lgun");
  EXPECT_EQ(car.weapons[2], "") << "\"none\" is an empty slot";
  EXPECT_EQ(car.mine, "mine");
  EXPECT_EQ(car.armor, "armor1");
  EXPECT_EQ(car.bumper, "bamper1");
  EXPECT_EQ(car.engine, "engine1");
  EXPECT_EQ(car.superWeapon, "smart");
  EXPECT_EQ(car.superWeaponCount, 2);
  EXPECT_EQ(car.equipment[0], "repair");
  EXPECT_EQ(car.equipment[1], "laser");
  // LoadAll leaves committedCar equal to currentCar, with no separate CommitCar call.
  EXPECT_EQ(data.committedCar, car) << "the starting car is committed at once";
}

TEST_F(PlayerCar, AllNoneButCount) {
  // Every name slot reads "none", so the result must equal a default CarConfig whose only change
  // is the count of 3.
  Write("Data/player.dat", "none\nnone\nnone\nnone\nnone\nnone\nnone\nnone\n3\nnone\nnone\n");
  data.LoadPlayerCar();
  CarConfig expected;
  expected.superWeaponCount = 3;
  EXPECT_EQ(data.currentCar, expected);
}

TEST_F(PlayerCar, ThreeLinesFillOnlyWeapons) {
  // A file that stops after three lines is not rejected: the weapons are filled and every later
  // field keeps its CarConfig default.
  Write("Data/player.dat", "a\nb\nc\n");
  data.LoadPlayerCar();
  CarConfig expected;
  expected.weapons = {"a", "b", "c"};
  EXPECT_EQ(data.currentCar, expected);
}

TEST_F(PlayerCar, MissingFileGivesEmptyCommittedCar) {
  // Both cars are seeded with a weapon, so the expectations show that a missing file resets them
  // rather than leaving them as they were.
  data.currentCar.weapons[0] = "mgun";
  data.committedCar.weapons[0] = "mgun";
  data.LoadPlayerCar();
  EXPECT_EQ(data.currentCar, CarConfig{});
  EXPECT_EQ(data.committedCar, CarConfig{});
}

TEST_F(PlayerCar, CommitCopiesEveryField) {
  // Every field gets a value that differs from its default, so a field that CommitCar skipped
  // would make the comparison fail.
  data.currentCar.weapons = {"a", "b", "c"};
  data.currentCar.equipment = {"d", "e"};
  data.currentCar.bumper = "f";
  data.currentCar.engine = "g";
  data.currentCar.armor = "h";
  data.currentCar.superWeapon = "smart";
  data.currentCar.superWeaponCount = 2;
  data.currentCar.mine = "i";
  data.CommitCar();
  EXPECT_EQ(data.committedCar, data.currentCar);
}

class CarPrice : public GameDataTest {
 protected:
  void SetUp() override {
    // Each row is "name;k;price", and the third field is the price that GetCarPrice sums, for
    // example 100 for mgun and 50 for lgun.
    Write("Data/w_info.dat", "mgun;k;100\nlgun;k;50\n");
    Write("Data/m_info.dat", "mine;k;7\n");
    Write("Data/b_info.dat", "bamper1;k;11\n");
    Write("Data/sw_info.dat", "smart;k;1000\n");
    Write("Data/e_info.dat", "repair;k;13\nlaser;k;17\n");
    Write("Data/a_info.dat", "armor1;k;19\n");
    Write("Data/d_info.dat", "engine1;k;23\n");
    data.LoadAll();
  }
};

TEST_F(CarPrice, SumsEverySlot) {
  CarConfig car;
  EXPECT_FLOAT_EQ(data.GetCarPrice(car), 0.0f) << "an empty car costs nothing";
  car.weapons = {"mgun", "mgun", "lgun"};
  // Each slot is priced on its own: 100 + 100 + 50 = 250.
  EXPECT_FLOAT_EQ(data.GetCarPrice(car), 250.0f) << "two identical weapons count twice";
  car.equipment = {"repair", "laser"};
  car.bumper = "bamper1";
  car.engine = "engine1";
  car.armor = "armor1";
  car.mine = "mine";
  // The added parts bring the total to 250 + 13 + 17 + 11 + 23 + 19 + 7 = 340.
  EXPECT_FLOAT_EQ(data.GetCarPrice(car), 250.0f + 13 + 17 + 11 + 23 + 19 + 7);
  car.superWeapon = "smart";
  car.superWeaponCount = 0;
  EXPECT_FLOAT_EQ(data.GetCarPrice(car), 340.0f) << "a super weapon with no charges adds nothing";
  car.superWeaponCount = 3;
  // With three charges the total is 340 + 3 × 1000 = 3340.
  EXPECT_FLOAT_EQ(data.GetCarPrice(car), 3340.0f) << "the super weapon counts once per charge";
}

TEST_F(CarPrice, UnknownItemsCountNothing) {
  CarConfig car;
  // Each slot is looked up only in its own table, so a name missing there adds 0, even with five
  // super weapon charges.
  car.weapons[0] = "nosuchgun";
  car.engine = "mgun";  // a weapon's name in the engine slot is not an engine
  car.superWeapon = "nuke";
  car.superWeaponCount = 5;
  EXPECT_FLOAT_EQ(data.GetCarPrice(car), 0.0f);
}

// The coefficients: which source wins under the difficulty setting and flag.
struct CoefficientCase {
  const char* name;
  // Copied into the global difficulty before loading.
  int difficultySetting;
  bool difficultFlag;
  // When false, coeff.dat is never written, so loading finds no file.
  bool fileExists;
  float expected[4];  // enemy life, damage, bonus, level time
};
// Lets gtest print the case's name instead of its raw bytes.
void PrintTo(const CoefficientCase& c, std::ostream* out) { *out << c.name; }

class CoefficientCases : public GameDataTest, public ::testing::WithParamInterface<CoefficientCase> {};

TEST_P(CoefficientCases, FollowTheRule) {
  const CoefficientCase& c = GetParam();
  if (c.fileExists) {
    Write("Data/coeff.dat", "1.5\n0.5\n2\n0.75\n");
  }
  // The 3.0 marker shows whether LoadCoefficients overwrote the factors or left them untouched.
  data.enemyLifeFactor = data.damageFactor = data.bonusFactor = data.levelTimeFactor = 3.0f;
  difficulty = c.difficultySetting;
  data.difficultFlag = c.difficultFlag;
  data.LoadCoefficients();
  EXPECT_FLOAT_EQ(data.enemyLifeFactor, c.expected[0]) << "line 1 is the enemies' life";
  EXPECT_FLOAT_EQ(data.damageFactor, c.expected[1]) << "line 2 is the damage to the player";
  EXPECT_FLOAT_EQ(data.bonusFactor, c.expected[2]) << "line 3 is the bonus chance";
  EXPECT_FLOAT_EQ(data.levelTimeFactor, c.expected[3]) << "line 4 is the level time";
}

// Every factor is forced to 1 only when the setting is nonzero and the flag is set, even with no
// file (setting 2 shows that any nonzero value counts); otherwise the file is read, and with no
// file the 3.0 markers stay.
INSTANTIATE_TEST_SUITE_P(
    Coefficients, CoefficientCases,
    ::testing::Values(CoefficientCase{"SettingOffFlagClear", 0, false, true, {1.5f, 0.5f, 2.0f, 0.75f}},
                      CoefficientCase{"SettingOffFlagSetStillReadsFile", 0, true, true, {1.5f, 0.5f, 2.0f, 0.75f}},
                      CoefficientCase{"SettingOnFlagClearReadsFile", 1, false, true, {1.5f, 0.5f, 2.0f, 0.75f}},
                      CoefficientCase{"SettingOnFlagSetAllOne", 1, true, true, {1.0f, 1.0f, 1.0f, 1.0f}},
                      CoefficientCase{"SettingOnFlagSetNoFileAllOne", 2, true, false, {1.0f, 1.0f, 1.0f, 1.0f}},
                      CoefficientCase{"MissingFileKeepsValues", 0, false, false, {3.0f, 3.0f, 3.0f, 3.0f}}));

TEST_F(PlayerCar, ShortCoefficientFileKeepsTheRest) {
  // Only two lines are present, so the bonus and time factors keep a fresh CPGameData's starting
  // value of 1.0.
  Write("Data/coeff.dat", "2\n0.5\n");
  data.LoadCoefficients();
  EXPECT_FLOAT_EQ(data.enemyLifeFactor, 2.0f);
  EXPECT_FLOAT_EQ(data.damageFactor, 0.5f);
  EXPECT_FLOAT_EQ(data.bonusFactor, 1.0f) << "a line the file lacks must not zero its factor";
  EXPECT_FLOAT_EQ(data.levelTimeFactor, 1.0f);
}

TEST_F(PlayerCar, CoefficientsReadFirstByLoadAll) {
  // The 1.25 arriving in enemyLifeFactor shows that LoadAll includes the coefficient load.
  Write("Data/coeff.dat", "1.25\n1\n1\n1\n");
  data.LoadAll();
  EXPECT_FLOAT_EQ(data.enemyLifeFactor, 1.25f);
}

}  // namespace
