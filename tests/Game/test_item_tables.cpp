// The seven item tables, the texts and the shop's ready-made cars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Data/DataLines.h"
#include "Game/Data/ItemTables.h"
#include "GameDataTestHelpers.h"

namespace {

// Every field of a weapon line lands in its own record field, by number.
TEST(ItemLines, WeaponFieldsByNumber) {
  // Field 0 is the item name. The fields after it go to the record in line order, from textKey
  // through firstMission.
  const WeaponRecord w =
      ParseWeaponLine(CPDataFields("mgun;w_mgun;150;1;0.5;7;12.5;4.25;40;8.5;0.75;w_mgun_d;2", ";"));
  EXPECT_EQ(w.textKey, "w_mgun");
  EXPECT_EQ(w.price, 150);
  EXPECT_EQ(w.shotsPerFire, 1);
  EXPECT_FLOAT_EQ(w.param3, 0.5f);
  EXPECT_EQ(w.param4, 7);
  EXPECT_FLOAT_EQ(w.damage, 12.5f);
  EXPECT_FLOAT_EQ(w.ammoRegeneration, 4.25f);
  EXPECT_EQ(w.ammoCapacity, 40);
  EXPECT_FLOAT_EQ(w.fireRate, 8.5f);
  EXPECT_FLOAT_EQ(w.param9, 0.75f);
  EXPECT_EQ(w.textKey2, "w_mgun_d");
  EXPECT_EQ(w.firstMission, 2);
}

TEST(ItemLines, MineFieldsByNumber) {
  const MineRecord m = ParseMineLine(CPDataFields("mine;m_key;80;1;0.5;0.25;3;1.5;2.5;6;m_key2;3", ";"));
  EXPECT_EQ(m.textKey, "m_key");
  EXPECT_EQ(m.price, 80);
  EXPECT_EQ(m.minesPerDrop, 1);
  EXPECT_FLOAT_EQ(m.param3, 0.5f);
  EXPECT_FLOAT_EQ(m.ammoRegeneration, 0.25f);
  EXPECT_EQ(m.ammoCapacity, 3);
  EXPECT_FLOAT_EQ(m.dropRate, 1.5f);
  EXPECT_FLOAT_EQ(m.param7, 2.5f) << "field 8 is the mine's trigger radius";
  EXPECT_FLOAT_EQ(m.param8, 6.0f);
  EXPECT_EQ(m.textKey2, "m_key2");
  EXPECT_EQ(m.firstMission, 3);
}

TEST(ItemLines, SmallTablesFieldsByNumber) {
  // Super weapon line: name, key, price, second key, first mission.
  const SuperWeaponRecord s = ParseSuperWeaponLine(CPDataFields("smart;sw;500;sw2;4", ";"));
  EXPECT_EQ(s.textKey, "sw");
  EXPECT_EQ(s.price, 500);
  EXPECT_EQ(s.textKey2, "sw2");
  EXPECT_EQ(s.firstMission, 4);

  // Value item line: name, key, price, value, second key, first mission.
  const ValueItemRecord v = ParseValueItemLine(CPDataFields("armor2;a;300;175.5;a2;2", ";"));
  EXPECT_EQ(v.textKey, "a");
  EXPECT_EQ(v.price, 300);
  EXPECT_FLOAT_EQ(v.value, 175.5f);
  EXPECT_EQ(v.textKey2, "a2");
  EXPECT_EQ(v.firstMission, 2);

  // Engine line: name, key, price, three car parameters, heat rate, cool rate, second key, first
  // mission.
  const EngineRecord e = ParseEngineLine(CPDataFields("engine2;e;400;1.5;2.5;3.5;0.1;0.2;e2;5", ";"));
  EXPECT_EQ(e.textKey, "e");
  EXPECT_EQ(e.price, 400);
  EXPECT_FLOAT_EQ(e.carParam1, 1.5f);
  EXPECT_FLOAT_EQ(e.carParam2, 2.5f);
  EXPECT_FLOAT_EQ(e.carParam3, 3.5f);
  EXPECT_FLOAT_EQ(e.heatRate, 0.1f);
  EXPECT_FLOAT_EQ(e.coolRate, 0.2f);
  EXPECT_EQ(e.textKey2, "e2");
  EXPECT_EQ(e.firstMission, 5);
}

// Short and malformed lines: missing fields read as empty texts and zeros,
// non-numbers as 0, numbers from their leading digits as atoi/atof read them.
struct WeaponLineCase {
  const char* name;
  std::string line;
  int price;
  float damage;
  std::string textKey2;
  int firstMission;
};
// gtest uses this to print the parameter in failure output, showing the case name instead of raw
// bytes.
void PrintTo(const WeaponLineCase& c, std::ostream* out) { *out << c.name; }

class WeaponLineCases : public ::testing::TestWithParam<WeaponLineCase> {};

TEST_P(WeaponLineCases, ReadsWithDefaults) {
  const WeaponLineCase& c = GetParam();
  const WeaponRecord w = ParseWeaponLine(CPDataFields(c.line, ";"));
  EXPECT_EQ(w.price, c.price) << c.line;
  EXPECT_FLOAT_EQ(w.damage, c.damage) << c.line;
  EXPECT_EQ(w.textKey2, c.textKey2) << c.line;
  EXPECT_EQ(w.firstMission, c.firstMission) << c.line;
}

// Worked readings: "12abc" gives 12, "2.5e1x" gives 25, "3rd" gives 3, and "nan" gives 0. Fields
// past the thirteenth are ignored.
INSTANTIATE_TEST_SUITE_P(
    ItemLines, WeaponLineCases,
    ::testing::Values(WeaponLineCase{"NameOnly", "lgun", 0, 0.0f, "", 0},
                      WeaponLineCase{"CutAfterPrice", "lgun;k;120", 120, 0.0f, "", 0},
                      WeaponLineCase{"NonNumbers", "lgun;k;cheap;1;0;0;lots;0;0;0;0;k2;x", 0, 0.0f, "k2", 0},
                      WeaponLineCase{"LeadingDigits", "lgun;k;12abc;1;0;0;2.5e1x;0;0;0;0;k2;3rd", 12, 25.0f, "k2", 3},
                      WeaponLineCase{"EmptyFields", "lgun;;;;;;;;;;;;", 0, 0.0f, "", 0},
                      WeaponLineCase{"NaNReadsZero", "lgun;k;1;1;0;0;nan;0;0;0;0;k2;1", 1, 0.0f, "k2", 1},
                      WeaponLineCase{"ExtraFieldsIgnored", "lgun;k;5;1;0;0;3;0;0;0;0;k2;1;extra;more", 5, 3.0f, "k2", 1}));

TEST(ItemLines, OutOfRangeFloatStaysFinite) {
  // 1e300 is beyond the float range, and the test only requires a finite result.
  const WeaponRecord w = ParseWeaponLine(CPDataFields("lgun;k;1;1;0;0;1e300", ";"));
  EXPECT_TRUE(std::isfinite(w.damage)) << "a value beyond the float range must not become infinity";
}

TEST(ItemLines, QuotedFieldKeepsSeparator) {
  // The quotes are removed and the ';' inside them stays part of the key. The price then comes
  // from the third field as usual.
  const ValueItemRecord v = ParseValueItemLine(CPDataFields("bamper1;\"a;b\";10;1;c;1", ";"));
  EXPECT_EQ(v.textKey, "a;b");
  EXPECT_EQ(v.price, 10) << "the quoted separator must not shift the later fields";
}

struct ShopCase {
  const char* name;
  std::string line;
  CarConfig expected;
};
void PrintTo(const ShopCase& c, std::ostream* out) { *out << c.name; }

// Builds an expected CarConfig. Its parameters follow CarConfig's fields, not the shop line's
// order.
CarConfig Car(std::array<std::string, 3> weapons, std::array<std::string, 2> equipment, std::string bumper,
              std::string engine, std::string armor, std::string superWeapon, int count, std::string mine) {
  CarConfig car;
  car.weapons = weapons;
  car.equipment = equipment;
  car.bumper = bumper;
  car.engine = engine;
  car.armor = armor;
  car.superWeapon = superWeapon;
  car.superWeaponCount = count;
  car.mine = mine;
  return car;
}

class ShopLineCases : public ::testing::TestWithParam<ShopCase> {};

TEST_P(ShopLineCases, BuildsCar) {
  const ShopCase& c = GetParam();
  EXPECT_EQ(ParseShopLine(CPDataFields(c.line, ";")), c.expected) << c.line;
}

// Line order is three weapons, two equipment items, bumper, engine, armor, super weapon count and
// mine, with "none" read as an empty name. The line has no super weapon name: a count above 0
// gives "smart", while a count of 0 or a negative count gives none. Missing fields are empty.
INSTANTIATE_TEST_SUITE_P(
    ShopLines, ShopLineCases,
    ::testing::Values(
        ShopCase{"AllNone", "none;none;none;none;none;none;none;none;0;none", CarConfig{}},
        ShopCase{"CountGivesSmart", "none;none;none;none;none;none;none;none;2;none",
                 Car({"", "", ""}, {"", ""}, "", "", "", "smart", 2, "")},
        ShopCase{"FieldOrder", "mgun;lgun;none;repair;laser;bamper1;engine2;armor2;1;mine",
                 Car({"mgun", "lgun", ""}, {"repair", "laser"}, "bamper1", "engine2", "armor2", "smart", 1, "mine")},
        ShopCase{"ShortLine", "mgun", Car({"mgun", "", ""}, {"", ""}, "", "", "", "", 0, "")},
        ShopCase{"NegativeCountIsNone", "none;none;none;none;none;none;none;none;-2;none", CarConfig{}}));

// GameDataTest provides the data object and Write for the files LoadAll reads.
class ItemFiles : public GameDataTest {};

TEST_F(ItemFiles, NameOnlyLineStoresEmptyRecord) {
  Write("Data/w_info.dat", "lgun\n");
  data.LoadAll();
  const WeaponRecord* w = data.FindWeapon("lgun");
  ASSERT_NE(w, nullptr) << "a line with only a name still stores a record";
  EXPECT_EQ(w->textKey, "");
  EXPECT_EQ(w->price, 0);
  EXPECT_EQ(w->ammoCapacity, 0);
  EXPECT_EQ(w->firstMission, 0);
}

TEST_F(ItemFiles, RepeatedNameMapHoldsLastListHoldsBoth) {
  Write("Data/w_info.dat", "mgun;a;100\nlgun;b;50\nmgun;c;200\n");
  data.LoadAll();
  ASSERT_NE(data.FindWeapon("mgun"), nullptr);
  // The name lookup keeps the later line, while the list keeps every line in file order.
  EXPECT_EQ(data.FindWeapon("mgun")->price, 200) << "the map keeps the later line";
  ASSERT_EQ(data.weaponList.size(), 3u) << "the list keeps every line";
  EXPECT_EQ(data.weaponList[0].first, "mgun");
  EXPECT_EQ(data.weaponList[0].second.price, 100);
  EXPECT_EQ(data.weaponList[2].second.price, 200);
}

// Note the pairing: e_info.dat fills the equipment table and d_info.dat fills the engine table.
TEST_F(ItemFiles, EachFileFillsItsTable) {
  Write("Data/w_info.dat", "w;k;1\n");
  Write("Data/m_info.dat", "m;k;2\n");
  Write("Data/b_info.dat", "b;k;3\n");
  Write("Data/sw_info.dat", "s;k;4\n");
  Write("Data/e_info.dat", "e;k;5\n");
  Write("Data/a_info.dat", "a;k;6\n");
  Write("Data/d_info.dat", "d;k;7\n");
  data.LoadAll();
  ASSERT_TRUE(data.FindWeapon("w") && data.FindMine("m") && data.FindBumper("b") && data.FindSuperWeapon("s") &&
              data.FindEquipment("e") && data.FindArmor("a") && data.FindEngine("d"))
      << "every table must find the item of its own file";
  EXPECT_EQ(data.FindWeapon("w")->price, 1);
  EXPECT_EQ(data.FindMine("m")->price, 2);
  EXPECT_EQ(data.FindBumper("b")->price, 3);
  EXPECT_EQ(data.FindSuperWeapon("s")->price, 4);
  EXPECT_EQ(data.FindEquipment("e")->price, 5);
  EXPECT_EQ(data.FindArmor("a")->price, 6);
  EXPECT_EQ(data.FindEngine("d")->price, 7);
  EXPECT_EQ(data.FindWeapon("m"), nullptr) << "tables do not share names";
}

TEST_F(ItemFiles, CommentsAndBlankLinesAreSkipped) {
  // Lines starting with "//" are skipped, as are empty and whitespace-only lines. A trailing CR is
  // removed from the last field.
  Write("Data/w_info.dat", "// name;key;price\n\n   \nmgun;k;5\r\n");
  data.LoadAll();
  ASSERT_EQ(data.weaponList.size(), 1u);
  EXPECT_EQ(data.weaponList[0].second.price, 5) << "a CR-LF line ending must not stick to the last field";
}

TEST_F(ItemFiles, NothingPresentGivesEmptyDatabase) {
  data.LoadAll();
  EXPECT_TRUE(data.weaponList.empty() && data.mineList.empty() && data.bumperList.empty() &&
              data.superWeaponList.empty() && data.equipmentList.empty() && data.armorList.empty() &&
              data.engineList.empty());
  EXPECT_TRUE(data.texts.empty());
  EXPECT_TRUE(data.shopCars.empty());
  EXPECT_EQ(data.currentCar, CarConfig{});
  EXPECT_EQ(data.committedCar, CarConfig{});
  // LoadAll with no files still leaves the built-in defaults: a first score of 4000, mission 1 and
  // a neutral enemy life factor.
  EXPECT_EQ(data.scores[0].score, 4000) << "the default score table stays";
  EXPECT_EQ(data.mission, 1);
  EXPECT_FLOAT_EQ(data.enemyLifeFactor, 1.0f) << "coefficients start neutral";
}

TEST_F(ItemFiles, TextsLastLineWinsAndQuotesKeepTilde) {
  // Lines are key~text. The quotes keep a tilde inside the text, and a repeated key keeps the last
  // line's text.
  Write("Data/strings.txt", "title~First\nnote~\"a~b\"\ntitle~Second\n");
  data.LoadAll();
  EXPECT_EQ(data.GetText("title"), "Second") << "a repeated key keeps the last line's text";
  EXPECT_EQ(data.GetText("note"), "a~b");
}

TEST_F(ItemFiles, MissingTextIsEmptyAndNotEntered) {
  data.LoadAll();
  EXPECT_EQ(data.GetText("nothing"), "");
  // GetText does not insert the missing key, unlike std::map::operator[].
  EXPECT_EQ(data.texts.count("nothing"), 0u) << "asking for a missing key enters nothing";
}

TEST_F(ItemFiles, ShopKeepsFileOrder) {
  Write("Data/shop.dat", "lgun;none;none;none;none;none;none;none;0;none\nmgun;none;none;none;none;none;none;none;0;none\n");
  data.LoadAll();
  ASSERT_EQ(data.shopCars.size(), 2u);
  EXPECT_EQ(data.shopCars[0].weapons[0], "lgun");
  EXPECT_EQ(data.shopCars[1].weapons[0], "mgun");
}

TEST_F(ItemFiles, LoadingAgainDoesNotDuplicate) {
  Write("Data/w_info.dat", "mgun;k;5\n");
  Write("Data/shop.dat", "mgun\n");
  data.LoadAll();
  // The score is set between the two loads. The second LoadAll replaces every table and resets the
  // score to 0.
  data.score = 77;
  data.LoadAll();
  EXPECT_EQ(data.weaponList.size(), 1u) << "a second load replaces the table";
  EXPECT_EQ(data.shopCars.size(), 1u);
  EXPECT_EQ(data.score, 0) << "loading starts a game with no score";
}

}  // namespace
