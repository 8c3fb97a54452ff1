// The AI's data files: lines of "ai.dat" (short lines, numbers read the way
// atof and atoi read them, the multiplied ranges) and attack files (the
// keyword rules, the optional second strike, sound lines), with their writers.
#include <gtest/gtest.h>

#include <string>

#include "AI/AIKindFile.h"
#include "AI/AttackFile.h"

namespace {

// Hands the reader the string's bytes and their count, so the text needs no terminating zero; the
// attacks and sounds it reads land in the kind passed in.
void ReadAttacks(const std::string& text, AIKind& kind) {
  ReadAttackFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), kind);
}

// Compares the seven fields one by one, so a failure names the field, and tags each failure with
// the case text.
void ExpectAttack(const AIAttack& actual, const AIAttack& expected, const char* what) {
  EXPECT_EQ(actual.firstStrikeFrame, expected.firstStrikeFrame) << what;
  EXPECT_EQ(actual.secondStrikeFrame, expected.secondStrikeFrame) << what;
  EXPECT_EQ(actual.firstPoint, expected.firstPoint) << what;
  EXPECT_EQ(actual.secondPoint, expected.secondPoint) << what;
  EXPECT_EQ(actual.pushDirection, expected.pushDirection) << what;
  EXPECT_EQ(actual.pushStrength, expected.pushStrength) << what;
  EXPECT_EQ(actual.damage, expected.damage) << what;
}

// The columns run name, life, height, speed, give-up distance, fire range, keep-away distance,
// can-fire, can-melee, weapon kind, melee animation count, tilt factor, heading x y z, attack
// file, hit effect, group sound and reward.
TEST(AIKindFileTest, AWholeLineAndItsMultipliedRanges) {
  const AIKindEntry entry = ParseAIKindLine(
      "tankjr 300 1.2 3.5 40 20 10 1 0 rocket 0 0.8 0 -1 0.5 tankjr.atk oil1 \"tank group\" 400");
  EXPECT_EQ(entry.name, "tankjr");
  EXPECT_EQ(entry.weaponKind, "rocket");
  EXPECT_EQ(entry.attackFile, "tankjr.atk");
  EXPECT_EQ(entry.groupSound, "tank group") << "double quotes group a field";
  EXPECT_EQ(entry.reward, 400);
  // MakeAIKind multiplies the three ranges, 40 x 3 = 120, 20 x 1.5 = 30 and 10 x 1.2 = 12, and
  // turns the 1 and 0 flags into true and false.
  const AIKind kind = MakeAIKind(entry);
  EXPECT_FLOAT_EQ(kind.life, 300.0f);
  EXPECT_FLOAT_EQ(kind.height, 1.2f);
  EXPECT_FLOAT_EQ(kind.speed, 3.5f);
  EXPECT_FLOAT_EQ(kind.giveUpDistance, 120.0f) << "give-up distance x 3";
  EXPECT_FLOAT_EQ(kind.fireRange, 30.0f) << "fire range x 1.5";
  EXPECT_FLOAT_EQ(kind.keepAwayDistance, 12.0f) << "keep-away distance x 1.2";
  EXPECT_TRUE(kind.canFire);
  EXPECT_FALSE(kind.canMelee);
  EXPECT_FLOAT_EQ(kind.tiltFactor, 0.8f);
  EXPECT_EQ(kind.heading, Vec3(0, -1, 0.5f)) << "kept as written; the enemy flattens it";
  EXPECT_EQ(kind.hitEffect, "oil1");
  EXPECT_EQ(kind.reward, 400);
  // MakeAIKind reads no attack file, so the fire attack keeps its default fields.
  ExpectAttack(kind.fireAttack, AIAttack{}, "no attack file read yet");
}

TEST(AIKindFileTest, FieldsReadAsTheCLibraryReadsThem) {
  struct Case {
    const char* what;
    const char* line;
    float life;
    float speed;
    bool canFire;
    int32_t reward;
    std::string groupSound;
  };
  // Traced by column: "12abc" gives life 12, "2.5x" speed 2.5, "7e" a can-fire of 7, which is
  // true, and "30pts" a reward of 30; "none" reads as 0, "1,5" stops at the comma as 1, and -1 is
  // nonzero so can-fire is true; in the last line the empty field between the two blanks is the
  // life, so 10 lands in height and 1 in speed.
  const Case cases[] = {
      {"a short line leaves the rest 0 and empty", "mute 10 1", 10.0f, 0.0f, false, 0, ""},
      {"leading numbers count, the rest is ignored", "mute 12abc 1 2.5x 1 1 1 7e 0 w 0 0 0 1 0 a b c 30pts", 12.0f,
       2.5f, true, 30, "c"},
      {"text is 0 and a comma is not a decimal mark", "mute none 1 1,5 1 1 1 -1 0 w 0 0 0 1 0 a b \"\" -5", 0.0f,
       1.0f, true, -5, ""},
      {"two blanks make an empty field", "mute  10 1 4", 0.0f, 1.0f, false, 0, ""},
  };
  for (const Case& c : cases) {
    const AIKindEntry entry = ParseAIKindLine(c.line);
    EXPECT_EQ(entry.name, "mute") << c.what;
    EXPECT_FLOAT_EQ(entry.life, c.life) << c.what;
    EXPECT_FLOAT_EQ(entry.speed, c.speed) << c.what;
    EXPECT_EQ(MakeAIKind(entry).canFire, c.canFire) << c.what;
    EXPECT_EQ(entry.reward, c.reward) << c.what;
    EXPECT_EQ(entry.groupSound, c.groupSound) << c.what;
  }
}

// Lines starting with // and empty lines are dropped, and \r\n endings read like \n ones, so these
// five lines give three entries.
TEST(AIKindFileTest, TheFileKeepsEveryLineInOrderAndSkipsComments) {
  const std::string text =
      "// name life ...\r\n"
      "mute 10 1\r\n"
      "\r\n"
      "scav 20 1\n"
      "mute 30 1\n";
  const std::vector<AIKindEntry> entries =
      ReadAIKindFile(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "mute");
  EXPECT_EQ(entries[1].name, "scav");
  // The reader does not merge names: both mute lines come back, in file order.
  EXPECT_FLOAT_EQ(entries[2].life, 30.0f) << "a repeated kind is read again (the task keeps the later)";
}

// Values such as 0.1, 1/3 and 1e-7 are checked with exact equality, so the writer must print
// enough digits for each float to read back unchanged; the space in the attack file name and the
// quotes inside the group sound must survive the reader's double-quote grouping.
TEST(AIKindFileTest, TheWriterReadsBack) {
  AIKindEntry entry;
  entry.name = "cybe";
  entry.life = 0.1f;
  entry.height = 1.25f;
  entry.speed = 3.0f;
  entry.giveUpDistance = 1.0f / 3.0f;
  entry.fireRange = 1e-7f;
  entry.keepAwayDistance = 12.5f;
  entry.canFire = 1;
  entry.canMelee = 0;
  entry.weaponKind = "hmgun";
  entry.meleeAnimationCount = 2;
  entry.tiltFactor = -0.75f;
  entry.heading = Vec3(0, -1, 0);
  entry.attackFile = "my attacks.atk";
  entry.hitEffect = "";
  entry.groupSound = "say \"hi\"";
  entry.reward = 250;
  const std::string line = WriteAIKindLine(entry);
  const AIKindEntry back = ParseAIKindLine(line);
  EXPECT_EQ(back.name, entry.name) << line;
  EXPECT_EQ(back.life, entry.life) << line;
  EXPECT_EQ(back.giveUpDistance, entry.giveUpDistance) << line;
  EXPECT_EQ(back.fireRange, entry.fireRange) << line;
  EXPECT_EQ(back.tiltFactor, entry.tiltFactor) << line;
  EXPECT_EQ(back.heading, entry.heading) << line;
  EXPECT_EQ(back.weaponKind, entry.weaponKind) << line;
  EXPECT_EQ(back.meleeAnimationCount, 2) << line;
  EXPECT_EQ(back.attackFile, entry.attackFile) << line;
  EXPECT_EQ(back.hitEffect, "") << "an empty text keeps its place: " << line;
  EXPECT_EQ(back.groupSound, entry.groupSound) << line;
  EXPECT_EQ(back.reward, 250) << line;
}

// An attack line is the keyword, the first strike frame, the first point (three numbers), the push
// direction (three), the push strength and the damage, optionally followed by a second strike
// frame and second point: "fire 5 0 1 0 0 0 1 2 10" gives frame 5, point (0, 1, 0), push (0, 0,
// 1), strength 2 and damage 10.
TEST(AttackFileTest, KeywordRules) {
  AIAttack fire;
  fire.firstStrikeFrame = 5;
  fire.firstPoint = Vec3(0, 1, 0);
  fire.pushDirection = Vec3(0, 0, 1);
  fire.pushStrength = 2.0f;
  fire.damage = 10.0f;
  struct Case {
    const char* what;
    const char* text;
    AIAttack melee1;
    AIAttack melee2;
    AIAttack fire;
    const char* fireSound;
  };
  AIAttack melee;
  melee.firstStrikeFrame = 7;
  melee.firstPoint = Vec3(0, -1.5f, 1);
  melee.damage = 4.0f;
  AIAttack melee2 = melee;
  melee2.firstStrikeFrame = 9;
  melee2.secondStrikeFrame = 15;
  melee2.secondPoint = Vec3(0.5f, -1, 1);
  // Melee lines fill melee1 and then melee2, and any later melee line overwrites melee2: in the
  // fourth case the short "melee 1" takes melee2 and the last line replaces it; a fire line after
  // the first is read as the fire sound, with words after the file name ignored.
  const Case cases[] = {
      {"the fire line of the example", "fire 5 0 1 0 0 0 1 2 10\n", AIAttack{}, AIAttack{}, fire, ""},
      {"one melee line fills the first attack only", "melee 7 0 -1.5 1 0 0 0 0 4\n", melee, AIAttack{}, AIAttack{},
       ""},
      {"a second melee line is the second attack, with its second strike",
       "melee 7 0 -1.5 1 0 0 0 0 4\nmelee 9 0 -1.5 1 0 0 0 0 4 15 0.5 -1 1\n", melee, melee2, AIAttack{}, ""},
      {"a third melee line replaces the second", "melee 7 0 -1.5 1 0 0 0 0 4\nmelee 1\nmelee 7 0 -1.5 1 0 0 0 0 4\n",
       melee, melee, AIAttack{}, ""},
      {"a second fire line is a sound", "fire 5 0 1 0 0 0 1 2 10\nfire cybe_shot.wav extra\n", AIAttack{},
       AIAttack{}, fire, "cybe_shot.wav"},
  };
  for (const Case& c : cases) {
    AIKind kind;
    ReadAttacks(c.text, kind);
    ExpectAttack(kind.melee1Attack, c.melee1, c.what);
    ExpectAttack(kind.melee2Attack, c.melee2, c.what);
    ExpectAttack(kind.fireAttack, c.fire, c.what);
    // The sounds map has no fire entry when no such line was read, so count guards the at() call,
    // which would throw on a missing key.
    EXPECT_EQ(kind.sounds.count("fire") ? kind.sounds.at("fire") : "", c.fireSound) << c.what;
  }
}

// The text is built with the writers: the first melee line carries the second strike, the second
// does not, and one sound value holds a space.
TEST(AttackFileTest, SoundLinesByKeyAndTheWriters) {
  AIAttack attack;
  attack.firstStrikeFrame = 12;
  attack.firstPoint = Vec3(0.25f, -1.1f, 1.4f);
  attack.pushDirection = Vec3(0, -1, 0.3f);
  attack.pushStrength = 6.0f;
  attack.damage = 7.5f;
  attack.secondStrikeFrame = 20;
  attack.secondPoint = Vec3(-0.25f, -1.1f, 1.4f);
  const std::string text = WriteAttackLine("melee", attack, true) + "\n" +
                           WriteAttackLine("melee", attack, false) + "\n" + WriteSoundLine("run", "mute_run") +
                           "\n" + "hit1 old\n" + WriteSoundLine("hit1", "mute hit") + "\n" + "death1\n";
  AIKind kind;
  ReadAttacks(text, kind);
  ExpectAttack(kind.melee1Attack, attack, "written with the second strike");
  AIAttack single = attack;
  single.secondStrikeFrame = -1;
  single.secondPoint = Vec3();
  ExpectAttack(kind.melee2Attack, single, "written without it");
  EXPECT_EQ(kind.sounds.at("run"), "mute_run");
  EXPECT_EQ(kind.sounds.at("hit1"), "mute hit") << "a later line replaces the sound";
  EXPECT_EQ(kind.sounds.at("death1"), "") << "a keyword alone names no sound";
}

}  // namespace
