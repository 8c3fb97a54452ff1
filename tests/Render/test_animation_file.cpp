// Part-animation files and the clock that plays their keys: the file layout,
// parts of the same name, damaged files, and key lists that would otherwise
// index past their end or spin forever (fewer than three keys, zero
// durations, long frames).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "Render/PAnimationFile.h"
#include "Render/PAnimationFileWriter.h"
#include "Render/PMeshFileWriter.h"
#include "TestSupport.h"

namespace {

Mat4 KeyMatrix(float value) {
  // Translation (v, 2v, 0) sits in row 3 and m[0][0] is v, so keys differ both on the diagonal and
  // in the translation row, which the blend test checks.
  Mat4 m = MatrixTranslation(value, 2.0f * value, 0.0f);
  m.m[0][0] = value;
  return m;
}

PartAnimationKeys MakePart(const std::string& name, std::vector<float> durations) {
  PartAnimationKeys part;
  part.name = name;
  // One key per duration, key i being KeyMatrix(i), so key and duration counts match.
  for (size_t i = 0; i < durations.size(); ++i) {
    part.keys.push_back(KeyMatrix(static_cast<float>(i)));
  }
  part.durations = std::move(durations);
  return part;
}

TEST(PartAnimationFile, KeysAreADurationAndThreeColumns) {
  CPBinaryWriter raw;
  // The layout by hand: part count, name, key count, then per key a duration and twelve floats.
  raw.WriteInt(1);
  raw.WriteString("Door");
  raw.WriteInt(1);
  raw.WriteFloat(0.5f);
  // Floats 1 to 12 are three columns of four: column 1 is m11..m41 = 1..4, column 2 starts at m12
  // = 5, and column 3 ends at m43 = 12.
  for (int i = 1; i <= 12; ++i) {
    raw.WriteFloat(static_cast<float>(i));
  }
  PartAnimationFile file;
  std::string error;
  ASSERT_TRUE(ParsePartAnimationFile(raw.GetBytes().data(), raw.GetBytes().size(), file, error)) << error;
  ASSERT_EQ(file.parts.size(), 1u);
  const PartAnimationKeys& part = file.parts[0];
  EXPECT_EQ(part.name, "door") << "part names are lower-cased on reading";
  ASSERT_EQ(part.durations.size(), 1u);
  EXPECT_EQ(part.durations[0], 0.5f);
  const Mat4& m = part.keys[0];
  EXPECT_EQ(m.m[0][0], 1.0f);
  EXPECT_EQ(m.m[3][0], 4.0f) << "the first four floats are column 1, m11 to m41";
  EXPECT_EQ(m.m[0][1], 5.0f);
  EXPECT_EQ(m.m[3][2], 12.0f);
  EXPECT_EQ(m.m[3][3], 1.0f) << "the fourth column is (0, 0, 0, 1)";

  PartAnimationFile same;
  same.parts.push_back(part);
  // The reader lower-cases the name and the writer writes it as given, so the original casing is
  // put back before comparing bytes.
  same.parts[0].name = "Door";
  EXPECT_EQ(WritePartAnimationFile(same), raw.GetBytes()) << "the writer produces the same bytes";
}

TEST(PartAnimationFile, RoundTripAndALaterPartOfTheSameNameWins) {
  PartAnimationFile written;
  // "LID" reads as "lid": the later part's keys replace the earlier's, which keeps its place,
  // first of the two.
  written.parts = {MakePart("lid", {1, 1, 1}), MakePart("arm", {0.5f, 0.5f, 0.5f, 0.5f}),
                   MakePart("LID", {2, 2, 2, 2, 2})};
  const std::vector<uint8_t> bytes = WritePartAnimationFile(written);
  PartAnimationFile read;
  std::string error;
  ASSERT_TRUE(ParsePartAnimationFile(bytes.data(), bytes.size(), read, error)) << error;
  ASSERT_EQ(read.parts.size(), 2u);
  EXPECT_EQ(read.parts[0].name, "lid");
  EXPECT_EQ(read.parts[0].durations, (std::vector<float>{2, 2, 2, 2, 2})) << "the second \"lid\" replaces the first";
  EXPECT_EQ(read.parts[1].name, "arm");
  ASSERT_EQ(read.parts[1].keys.size(), 4u);
  EXPECT_EQ(read.parts[1].keys[3], KeyMatrix(3.0f));
}

TEST(PartAnimationFile, DurationsThatAreNotPositiveNumbersReadAsZero) {
  PartAnimationFile written;
  // -1 and NaN both read back as 0, while 0.25 is kept.
  written.parts = {MakePart("p", {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f})};
  const std::vector<uint8_t> bytes = WritePartAnimationFile(written);
  PartAnimationFile read;
  std::string error;
  ASSERT_TRUE(ParsePartAnimationFile(bytes.data(), bytes.size(), read, error)) << error;
  EXPECT_EQ(read.parts[0].durations, (std::vector<float>{0.0f, 0.0f, 0.25f}));
}

TEST(PartAnimationFile, DamagedFilesAreRefused) {
  PartAnimationFile written;
  written.parts = {MakePart("lid", {1, 1, 1}), MakePart("arm", {1, 1, 1})};
  const std::vector<uint8_t> bytes = WritePartAnimationFile(written);
  PartAnimationFile read;
  std::string error;
  // Every length short of the whole file is refused, from empty up to one byte missing.
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(ParsePartAnimationFile(bytes.data(), length, read, error)) << "cut to " << length << " bytes";
  }
  // Part count at 0, name length at 4, key count at 11 ("lid").
  for (size_t offset : {0u, 4u, 11u}) {
    for (int32_t value : {INT32_MAX, 0x40000000, -1, INT32_MIN}) {
      std::vector<uint8_t> patched = bytes;
      std::memcpy(patched.data() + offset, &value, 4);
      EXPECT_FALSE(ParsePartAnimationFile(patched.data(), patched.size(), read, error))
          << "count at " << offset << " = " << value;
    }
  }
  PartAnimationFile longName;
  // 261 characters is too long a name, though the bytes are otherwise well formed.
  longName.parts = {MakePart(std::string(261, 'x'), {1, 1, 1})};
  const std::vector<uint8_t> longBytes = WritePartAnimationFile(longName);
  EXPECT_FALSE(ParsePartAnimationFile(longBytes.data(), longBytes.size(), read, error)) << "names are bounded";
}

TEST(PartAnimationFile, LoadReadsDataAnimationsAndAMissingFileIsQuiet) {
  ScratchFolder folder;
  LogRecorder log;
  PartAnimationFile written;
  written.parts = {MakePart("lid", {1, 1, 1})};
  // The load below finds the file by bare name in Data/Animations.
  folder.WriteBytes("Data/Animations/lid.anm", WritePartAnimationFile(written));
  PartAnimationFile read;
  EXPECT_TRUE(LoadPartAnimationFile("lid.anm", read));
  EXPECT_EQ(read.parts.size(), 1u);
  // A failed load leaves the parts empty, even though read held one part from the load before.
  EXPECT_FALSE(LoadPartAnimationFile("missing.anm", read));
  EXPECT_TRUE(read.parts.empty());
  EXPECT_TRUE(log.Lines().empty()) << "a missing part-animation file gives no message";
}

// Runs updates of dt and records (keyIndex, endReports, stop) after each.
struct ClockRun {
  std::vector<int> keys;
  int ends = 0;
  bool stopped = false;
};

ClockRun Play(const std::vector<float>& durations, bool looping, float dt, int updates) {
  ClockRun run;
  // keyIndex and keyTime are the clock's state, carried from call to call and advanced in place.
  int keyIndex = 0;
  float keyTime = 0.0f;
  // Updates stop once a step reports stop, so keys holds one entry per update actually run.
  for (int i = 0; i < updates && !run.stopped; ++i) {
    const PartAnimationStep step = StepPartAnimation(durations, looping, dt, keyIndex, keyTime);
    run.keys.push_back(keyIndex);
    run.ends += step.endReports;
    run.stopped = step.stop;
    EXPECT_GE(keyIndex, 0);
    // With fewer than two keys the bound is still 2, so keyIndex must stay 0 and the blend from it
    // to key 1 keeps a next key.
    EXPECT_LT(keyIndex + 1, static_cast<int>(std::max<size_t>(durations.size(), 2)))
        << "the blend always has a next key";
    EXPECT_GE(step.blend, 0.0f);
    EXPECT_LE(step.blend, 1.0f);
  }
  return run;
}

TEST(PartAnimationClock, FiveKeysPlayThreeIntervalsThenWrapOrStop) {
  const std::vector<float> durations = {1, 1, 1, 1, 1};
  // Five keys of 1 s at 0.5 s a step: each key lasts two updates, and the third interval ends by
  // wrapping, at updates 7 and 13.
  ClockRun looping = Play(durations, true, 0.5f, 14);
  // Every second update passes a key; entering key 3 wraps to key 0.
  EXPECT_EQ(looping.keys, (std::vector<int>{0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0}));
  EXPECT_EQ(looping.ends, 2) << "each wrap reports the end once";
  EXPECT_FALSE(looping.stopped);

  // Without looping, the seventh update enters key 3, reports the end once and stops, so no more
  // updates run.
  ClockRun once = Play(durations, false, 0.5f, 14);
  EXPECT_EQ(once.keys, (std::vector<int>{0, 0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(once.ends, 1);
  EXPECT_TRUE(once.stopped) << "without looping it stops while entering key 3";
}

TEST(PartAnimationClock, DegenerateKeyListsStayBounded) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    std::vector<float> durations;
    bool looping;
    float dt;
    int ends;
    bool stopped;
  } cases[] = {
      {"no keys, looping", {}, true, 0.1f, 0, false},
      {"no keys", {}, false, 0.1f, 1, true},
      {"one key", {1}, false, 0.1f, 1, true},
      {"two keys, looping", {1, 1}, true, 0.1f, 0, false},
      {"two keys", {1, 1}, false, 0.1f, 1, true},
      {"all zero, looping", {0, 0, 0, 0}, true, 0.1f, 0, false},
      {"all zero", {0, 0, 0, 0}, false, 0.1f, 1, true},
      {"huge frame, looping", {0.001f, 0.001f, 1, 1}, true, 1.0e9f, 100, false},
      {"NaN frame time, looping", {1, 1, 1, 1}, true, nan, 0, false},
      {"infinite frame time, looping", {1, 1, 1, 1}, true, std::numeric_limits<float>::infinity(), 0, false},
  };
  for (const auto& c : cases) {
    // In 100 updates a dt of 1e9 s reports 100 ends, not one per loop it spans; NaN and infinite
    // dt report none and never stop.
    ClockRun run = Play(c.durations, c.looping, c.dt, 100);
    EXPECT_EQ(run.ends, c.ends) << c.what;
    EXPECT_EQ(run.stopped, c.stopped) << c.what;
  }
}

TEST(PartAnimationClock, KeysBlendElementByElement) {
  const std::vector<Mat4> keys = {KeyMatrix(0), KeyMatrix(2), KeyMatrix(4)};
  // Halfway from KeyMatrix(0) to KeyMatrix(2): translation (1, 2) and m[0][0] = 1.
  const Mat4 half = InterpolatePartKeys(keys, 0, 0.5f);
  EXPECT_EQ(half.m[3][0], 1.0f);
  EXPECT_EQ(half.m[3][1], 2.0f);
  EXPECT_EQ(half.m[0][0], 1.0f);
  EXPECT_EQ(InterpolatePartKeys(keys, 7, 0.5f), KeyMatrix(4)) << "an index past the end holds the last key";
  EXPECT_EQ(InterpolatePartKeys({}, 0, 0.5f), Mat4()) << "no keys give the identity";
}

}  // namespace
