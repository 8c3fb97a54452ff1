// The enemy-type table of "enemies.dat".
#include <gtest/gtest.h>

#include <string>

#include "Core/Archive.h"
#include "Game/Data/PEnemyTypes.h"
#include "TestSupport.h"

namespace {

// Archives are unmounted in the constructor, so the load is expected to read the file the scratch
// folder writes.
class EnemyTypes : public ::testing::Test {
 protected:
  EnemyTypes() { UnmountArchives(); }
  // The file is written with a forward slash but loaded by a backslash path, so the loader must
  // accept backslash separators.
  bool Load(const std::string& text) {
    folder.WriteFile("data/enemies.dat", text);
    return types.Load("data\\enemies.dat");
  }
  ScratchFolder folder;
  CPEnemyTypes types;
};

// One expected record: the kind before the blank, then the five semicolon fields in order.
struct EnemyCase {
  const char* name;
  std::string line;
  std::string kind;
  float number1;
  std::string text2;
  float number3;
  std::string text4;
  std::string text5;
};
// Names each parameter in test output by its case name instead of dumping its bytes.
void PrintTo(const EnemyCase& c, std::ostream* out) { *out << c.name; }

class EnemyLines : public EnemyTypes, public ::testing::WithParamInterface<EnemyCase> {};

TEST_P(EnemyLines, Fields) {
  const EnemyCase& c = GetParam();
  ASSERT_TRUE(Load(c.line + "\n"));
  EXPECT_EQ(types.GetCount(), 1u) << c.line;
  const EnemyType& t = types.GetEnemyType(c.kind);
  EXPECT_FLOAT_EQ(t.number1, c.number1) << c.line;
  EXPECT_EQ(t.text2, c.text2) << c.line;
  EXPECT_FLOAT_EQ(t.number3, c.number3) << c.line;
  EXPECT_EQ(t.text4, c.text4) << c.line;
  EXPECT_EQ(t.text5, c.text5) << c.line;
}

// The cases show the rules. A missing or non-numeric field reads as 0 or empty, and two blanks
// after the kind give an empty record. Quotes keep blanks and semicolons, with a doubled quote
// standing for one quote. In QuotedSemicolon, "1;""a;b"";2;c;d" unquotes to 1;"a;b";2;c;d and
// splits into 1, a;b, 2, c, d.
INSTANTIATE_TEST_SUITE_P(
    Enemies, EnemyLines,
    ::testing::Values(EnemyCase{"Full", "mute 150;Mutant;2.5;mute.tga;slow", "mute", 150, "Mutant", 2.5f, "mute.tga", "slow"},
                      EnemyCase{"NameOnly", "mute", "mute", 0, "", 0, "", ""},
                      EnemyCase{"TwoBlanksGiveEmptyRecord", "mute  150;Mutant;2;a;b", "mute", 0, "", 0, "", ""},
                      EnemyCase{"ShortFields", "scav 7;Scavenger", "scav", 7, "Scavenger", 0, "", ""},
                      EnemyCase{"NonNumeric", "scav x;a;y;b;c", "scav", 0, "a", 0, "b", "c"},
                      EnemyCase{"QuotedBlank", "cybe 1;\"Cyber unit\";2;c;d", "cybe", 1, "Cyber unit", 2, "c", "d"},
                      EnemyCase{"QuotedSemicolon", "cybe \"1;\"\"a;b\"\";2;c;d\"", "cybe", 1, "a;b", 2, "c", "d"},
                      EnemyCase{"FurtherPartsIgnored", "fat 3;a;4;b;c extra words", "fat", 3, "a", 4, "b", "c"}));

// A repeated kind is overwritten, so the second line wins.
TEST_F(EnemyTypes, RepeatedKindKeepsLastLine) {
  ASSERT_TRUE(Load("mute 1;a;1;a;a\nmute 2;b;2;b;b\n"));
  EXPECT_FLOAT_EQ(types.GetEnemyType("mute").number1, 2.0f);
  EXPECT_EQ(types.GetEnemyType("mute").text2, "b");
}

// An unknown kind gives a zeroed, empty record without adding an entry.
TEST_F(EnemyTypes, UnknownKindIsBlankAndNotEntered) {
  ASSERT_TRUE(Load("mute 1;a;1;a;a\n"));
  const EnemyType& t = types.GetEnemyType("ghost");
  EXPECT_FLOAT_EQ(t.number1, 0.0f) << "the numbers of an unknown kind are 0, not left unset";
  EXPECT_FLOAT_EQ(t.number3, 0.0f);
  EXPECT_EQ(t.text2 + t.text4 + t.text5, "");
  EXPECT_EQ(types.GetCount(), 1u) << "the lookup enters nothing";
}

// A failed load leaves the entries already read in place.
TEST_F(EnemyTypes, MissingFileFailsAndKeepsTable) {
  ASSERT_TRUE(Load("mute 1;a;1;a;a\n"));
  EXPECT_FALSE(types.Load("data\\other.dat"));
  EXPECT_EQ(types.GetCount(), 1u);
}

// Constructing the table registers it, so the singleton is the fixture's own object.
TEST_F(EnemyTypes, SingletonRegistered) {
  EXPECT_EQ(CPEnemyTypes::GetInstance(), &types);
}

}  // namespace
