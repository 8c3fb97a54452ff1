// The level file: what the writer writes the reader reads back, damaged
// files are refused before anything is taken from them, and the object
// names give their base names, checkpoint numbers and source keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Game/World/LevelFile.h"
#include "MathsMatchers.h"

namespace {

// A valid level of half sizes 100 × 60 with one light and two objects, each object carrying ten
// floats. The damage and size tests start from its bytes.
LevelFileData SmallLevel() {
  LevelFileData data;
  data.halfX = 100.0f;
  data.halfY = 60.0f;
  data.lightCount = 1;
  data.lightColour = 0xFF806040u;
  data.lightMatrix = LevelLightMatrixFor(Vec3(0.3f, -0.2f, -0.9f));
  data.objects.push_back({"player", {1, 2, 3, 0, 0, 0, 1, 0, 0, 0}});
  data.objects.push_back({"tree27", {4, 5, 6, 0.1f, 0.2f, 0.3f, 0.9f, 7, 8, 9}});
  return data;
}

// Overwrites four bytes in native byte order. offset + 4 must not exceed the vector's size.
void PutU32At(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof(value));
}

// Reads the bytes into a throwaway LevelFileData, copying the error text out only when why is
// given.
bool Reads(const std::vector<uint8_t>& bytes, std::string* why = nullptr) {
  LevelFileData data;
  std::string error;
  const bool ok = ReadLevelFile(bytes.data(), bytes.size(), data, error);
  if (why != nullptr) {
    *why = error;
  }
  return ok;
}

}  // namespace

TEST(LevelFile, WhatTheWriterWritesTheReaderReadsBack) {
  LevelFileData written = SmallLevel();
  // An empty name and a name of arbitrary byte values both have to survive the round trip.
  written.objects.push_back({"", {}});
  written.objects.push_back({std::string("\xC0\xE1\xE2", 3), {}});
  LevelFileData read;
  std::string error;
  const std::vector<uint8_t> bytes = WriteLevelFile(written);
  ASSERT_TRUE(ReadLevelFile(bytes.data(), bytes.size(), read, error)) << error;
  EXPECT_EQ(read.halfX, 100.0f);
  EXPECT_EQ(read.halfY, 60.0f);
  EXPECT_EQ(read.lightColour, 0xFF806040u);
  EXPECT_EQ(read.lightMatrix, written.lightMatrix);
  ASSERT_EQ(read.objects.size(), 4u);
  EXPECT_EQ(read.objects[1].name, "tree27");
  EXPECT_EQ(read.objects[1].values, written.objects[1].values);
  EXPECT_EQ(read.objects[2].name, "") << "an empty name is a name of no bytes";
  EXPECT_EQ(read.objects[3].name, written.objects[3].name) << "names are bytes, whatever their values";
}

// Layout: a 20-byte header ending in the light count at offset 16, then 52 bytes for the first
// light (a colour and 12 floats). Each further light takes 28 bytes, stored as is. Each object
// record is a 4-byte name length, the name, and 40 bytes of values.
TEST(LevelFile, ThreeLightsAreOneOfFiftyTwoBytesAndTwoSkippedOfTwentyEight) {
  LevelFileData data = SmallLevel();
  data.lightCount = 3;
  data.furtherLights.resize(2);
  // Marks the last byte of the second further light, so a lost or shifted light would show.
  data.furtherLights[1][27] = 0xAB;
  const std::vector<uint8_t> bytes = WriteLevelFile(data);
  // 20 + 52 + 2 × 28 = 128, where the object count starts.
  const size_t objectsStart = 20 + 52 + 2 * 28;
  // 128 + 4 + 2 × 44 + 6 + 6 = 232, with "player" and "tree27" being 6 bytes each.
  EXPECT_EQ(bytes.size(), objectsStart + 4 + 2 * (4 + 40) + 6 + 6) << "header, lights, count, two records";
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + objectsStart, 4);
  EXPECT_EQ(count, 2u) << "the object count follows the 56 skipped bytes";
  LevelFileData read;
  std::string error;
  ASSERT_TRUE(ReadLevelFile(bytes.data(), bytes.size(), read, error)) << error;
  ASSERT_EQ(read.furtherLights.size(), 2u);
  EXPECT_EQ(read.furtherLights[1][27], 0xAB);
  EXPECT_EQ(read.objects.size(), 2u);
}

TEST(LevelFile, DamagedFilesAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good = WriteLevelFile(SmallLevel());
  ASSERT_TRUE(Reads(good));
  // With one light, the object count sits at 20 + 52 = 72, and the first name length follows at
  // 76.
  const size_t objectCountAt = 20 + 52;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // 10 bytes stop inside the 20-byte header, and 40 stop inside the light, which runs from 20 to
  // 72.
  cases.push_back({"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
  cases.push_back({"cut in the light", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
  cases.push_back({"cut before the object count", std::vector<uint8_t>(good.begin(), good.begin() + objectCountAt)});
  cases.push_back({"cut in the last record", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  std::vector<uint8_t> bytes = good;
  // 0xFFFFFFFF read as a signed 32-bit count is -1, and 0x80000000 further down is the most
  // negative count.
  PutU32At(bytes, 16, 0xFFFFFFFFu);
  cases.push_back({"a negative light count", bytes});
  bytes = good;
  PutU32At(bytes, 16, 1000);
  cases.push_back({"more lights than bytes", bytes});
  bytes = good;
  PutU32At(bytes, objectCountAt, 0x80000000u);
  cases.push_back({"a negative object count", bytes});
  bytes = good;
  PutU32At(bytes, objectCountAt, 1000);
  cases.push_back({"more objects than bytes", bytes});
  bytes = good;
  // A huge name length at offset 76 must be refused rather than read past the end.
  PutU32At(bytes, objectCountAt + 4, 0xFFFFFFF0u);
  cases.push_back({"a name longer than the file", bytes});
  // Half sizes of zero, negative, NaN, infinite, or anything above LEVEL_MAX_HALF_SIZE, even by
  // one float step, are refused. The maximum itself is accepted below.
  for (float half : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     std::nextafter(LEVEL_MAX_HALF_SIZE, 1e9f), LEVEL_MAX_HALF_SIZE * 2.0f}) {
    LevelFileData data = SmallLevel();
    data.halfY = half;
    cases.push_back({"a half-size that is no size", WriteLevelFile(data)});
  }
  for (const Case& test : cases) {
    std::string why;
    EXPECT_FALSE(Reads(test.bytes, &why)) << test.what;
    EXPECT_FALSE(why.empty()) << test.what << ": a refusal says why";
  }
  LevelFileData widest = SmallLevel();
  widest.halfX = LEVEL_MAX_HALF_SIZE;
  widest.halfY = LEVEL_MAX_HALF_SIZE;
  EXPECT_TRUE(Reads(WriteLevelFile(widest))) << "the widest level the game builds";
}

TEST(LevelFile, NamesGiveBaseNamesCheckpointNumbersAndSourceKeys) {
  struct BaseCase {
    const char* name;
    const char* base;
  };
  // The base name drops only trailing digits, so "tree27" gives "tree" and "chk3_a" stays whole.
  // An all-digit name leaves nothing, and bytes above 127 are kept.
  for (const BaseCase& test : {BaseCase{"tree", "tree"}, BaseCase{"tree1", "tree"}, BaseCase{"tree27", "tree"},
                               BaseCase{"chk3_a", "chk3_a"}, BaseCase{"chk05", "chk"}, BaseCase{"1234", ""},
                               BaseCase{"", ""}, BaseCase{"\xE9\xE8" "9", "\xE9\xE8"}}) {
    EXPECT_EQ(LevelBaseName(test.name), test.base) << test.name;
  }

  struct CheckpointCase {
    const char* base;
    const char* text;
    int32_t number;
  };
  // The text after "chk" is the run of digits and minus signs, parsed as far as it forms an
  // integer. So "1-2" gives 1 and "-3x" gives "-3". A name without the prefix, or with a non-digit
  // byte after it, gives "" and 0, yet the call still succeeds.
  for (const CheckpointCase& test :
       {CheckpointCase{"chk05_gate", "05", 5}, CheckpointCase{"chk", "", 0}, CheckpointCase{"chk1_gate", "1", 1},
        CheckpointCase{"chk-3x", "-3", -3}, CheckpointCase{"chk1-2", "1-2", 1}, CheckpointCase{"ch", "", 0},
        CheckpointCase{"chk\xB5" "7", "", 0}}) {
    std::string text;
    int32_t number = -99;
    EXPECT_TRUE(LevelCheckpointNumber(test.base, text, number)) << test.base;
    EXPECT_EQ(text, test.text) << test.base;
    EXPECT_EQ(number, test.number) << test.base;
  }
  std::string text;
  int32_t number = 0;
  // Values beyond 32 bits fail: 2147483647 is the largest accepted, and -2147483649 lies one below
  // the smallest.
  EXPECT_FALSE(LevelCheckpointNumber("chk99999999999_gate", text, number)) << "no integer holds it";
  EXPECT_FALSE(LevelCheckpointNumber("chk-2147483649", text, number));
  EXPECT_TRUE(LevelCheckpointNumber("chk2147483647", text, number));
  EXPECT_EQ(number, 2147483647);

  struct KeyCase {
    const char* base;
    const char* key;
  };
  // The key is what follows "src_", so "srcA" and a bare "src_" give no key.
  for (const KeyCase& test : {KeyCase{"src_north", "north"}, KeyCase{"srcA", ""}, KeyCase{"src_", ""},
                              KeyCase{"src", ""}, KeyCase{"src_a", "a"}}) {
    EXPECT_EQ(LevelSourceKey(test.base), test.key) << test.base;
  }
}

TEST(LevelFile, DefaultStartsGoByTheLevelsName) {
  struct Case {
    const char* level;
    Vec3 start;
  };
  // level2, 4 and 6 start at (-100, -100), and level7 and 9 at (100, -100). Any other name,
  // including level1, starts at (100, 100).
  for (const Case& test : {Case{"level2", Vec3(-100, -100, 0)}, Case{"level4", Vec3(-100, -100, 0)},
                           Case{"level6", Vec3(-100, -100, 0)}, Case{"level7", Vec3(100, -100, 0)},
                           Case{"level9", Vec3(100, -100, 0)}, Case{"level1", Vec3(100, 100, 0)},
                           Case{"range", Vec3(100, 100, 0)}}) {
    EXPECT_TRUE(Near(LevelDefaultStart(test.level), test.start, 0.0f)) << test.level;
  }
}

TEST(LevelFile, TheLightMatrixForADirectionGivesThatDirectionBack) {
  // The round trip returns the normalized direction, including straight down, straight up and
  // horizontal.
  for (const Vec3& direction : {Vec3(0, 0, -1), Vec3(0.3f, -0.2f, -0.9f), Vec3(-1, 0, 0), Vec3(0, 0, 1)}) {
    EXPECT_TRUE(Near(LevelSunDirection(LevelLightMatrixFor(direction)), Vec3Normalize(direction), 1e-5f));
  }
}

// The first light's matrix as the file lays it out: three columns of four,
// m00 m10 m20 m30, m01 m11 m21 m31, m02 m12 m22 m32; the sun lies along
// (m20, -m21, -m22), the values at places 2, 6 and 10.
TEST(LevelFile, TheLightMatrixIsReadAndWrittenColumnByColumn) {
  std::vector<uint8_t> bytes;
  // Appends four raw bytes in native order, matching how the reader takes each field.
  const auto put = [&bytes](const void* value) {
    const auto* from = static_cast<const uint8_t*>(value);
    bytes.insert(bytes.end(), from, from + 4);
  };
  // The four header floats come first, and the light count written next completes the 20-byte
  // header.
  for (const float header : {0.0f, 0.0f, 100.0f, 60.0f}) {
    put(&header);
  }
  const int32_t lights = 1;
  const uint32_t colour = 0xFF806040u;
  put(&lights);
  put(&colour);
  // The values 1 to 12 are written in file order, so each value shows its place in the matrix.
  for (int i = 1; i <= 12; ++i) {
    const float value = static_cast<float>(i);
    put(&value);
  }
  const int32_t objects = 0;
  put(&objects);

  LevelFileData read;
  std::string error;
  ASSERT_TRUE(ReadLevelFile(bytes.data(), bytes.size(), read, error)) << error;
  EXPECT_EQ(read.lightMatrix, (std::array<float, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << "in file order";
  // The places are 2, 6 and 10, holding 3, 7 and 11.
  EXPECT_EQ(LevelSunDirection(read.lightMatrix), Vec3(3, -7, -11)) << "m20, -m21, -m22";
  // Writing back byte for byte shows the writer keeps the same column order and adds nothing for
  // an empty object list.
  EXPECT_EQ(WriteLevelFile(read), bytes) << "written back byte for byte";

  // For a sun along (0.6, 0, -0.8), the sun is (m20, -m21, -m22), so m20 = 0.6, m21 = 0 and m22 =
  // 0.8.
  const std::array<float, 12> made = LevelLightMatrixFor(Vec3(0.6f, 0.0f, -0.8f));
  EXPECT_NEAR(made[2], 0.6f, 1e-6f) << "m20";
  EXPECT_NEAR(made[6], 0.0f, 1e-6f) << "m21";
  EXPECT_NEAR(made[10], 0.8f, 1e-6f) << "m22";
}
