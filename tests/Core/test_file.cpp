// The file reader, the file writer and directory enumeration.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/File.h"
#include "Platform/FileSystem.h"
#include "TestSupport.h"

namespace {

// Each test runs in its own empty game folder, the current directory, with
// nothing mounted, and records the log.
class FileTest : public ::testing::Test {
 protected:
  // Unmounting leaves only loose files for these loads to find.
  void SetUp() override { UnmountArchives(); }

  std::vector<uint8_t> ReadBytes(const std::string& path) const {
    const std::string text = folder.ReadFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
  }

  // A loaded reader over the given bytes.
  CPFile Loaded(const std::vector<uint8_t>& bytes) const {
    // The file is written and read unscrambled. EXPECT rather than ASSERT lets the reader be
    // returned even when loading fails.
    folder.WriteBytes("fixture.bin", bytes);
    CPFile file("fixture.bin", false);
    EXPECT_EQ(file.Load(), S_OK);
    return file;
  }

  ScratchFolder folder;
  LogRecorder log;
};

TEST_F(FileTest, LoadReadsWholeLooseFiles) {
  folder.WriteBytes("Data/Empty.txt", {});
  // The file was written as "Empty.txt" but is opened as "empty.txt", so the lookup ignores case.
  CPFile empty("Data\\empty.txt", false);
  EXPECT_EQ(empty.Load(), S_OK) << "an empty file is still a file";
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_EQ(empty.GetPath(), "data\\empty.txt") << "the path is kept lower-cased";

  CPFile missing("Data\\none.txt", false);
  EXPECT_EQ(missing.Load(), E_FAIL);
  EXPECT_EQ(missing.GetSize(), 0u);

  std::filesystem::create_directories("Data/folder.txt");
  CPFile folder("Data\\folder.txt", false);
  EXPECT_EQ(folder.Load(), E_FAIL) << "a folder never loads as a file";
  EXPECT_EQ(folder.GetSize(), 0u);
}

TEST_F(FileTest, ReadsLittleEndianValues) {
  // The bytes hold -2, then 1.5f, then "abc" with length 3, then "ab\0c" with length 4, then 'z'.
  // The cursor ends at 4+4+4+3 = 15 after the first string and 15+4+4 = 23 after the second.
  CPFile file = Loaded({0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 3, 0, 0, 0, 'a', 'b', 'c',
                        4, 0, 0, 0, 'a', 'b', 0, 'c', 'z'});
  EXPECT_EQ(file.ReadInt(), -2);
  EXPECT_EQ(file.ReadFloat(), 1.5f);
  EXPECT_EQ(file.ReadString(), "abc");
  EXPECT_EQ(file.GetPosition(), 15u) << "the length and the three characters";
  EXPECT_EQ(file.ReadString(), "ab") << "a string is cut at a zero byte inside";
  EXPECT_EQ(file.GetPosition(), 23u) << "but the cursor passes all of its bytes";
  char last = 0;
  file.Read(&last, 1);
  EXPECT_EQ(last, 'z');
  EXPECT_FALSE(file.HasOverrun());
}

TEST_F(FileTest, ReadsPastTheEndYieldZerosAndFlagIt) {
  {
    // Only two bytes exist, so the two high bytes read as zero. From then on every read gives zero
    // or an empty string.
    CPFile file = Loaded({0x01, 0x02});
    EXPECT_EQ(file.ReadInt(), 0x0201) << "the missing bytes read as zeros";
    EXPECT_TRUE(file.HasOverrun());
    EXPECT_EQ(file.GetBytesLeft(), 0u);
    EXPECT_EQ(file.ReadInt(), 0);
    EXPECT_EQ(file.ReadFloat(), 0.0f);
    EXPECT_EQ(file.ReadString(), "");
  }
  {
    // The claimed length is 100 but only 3 bytes follow, so the cursor stops at the end, 4 + 3 =
    // 7.
    CPFile file = Loaded({100, 0, 0, 0, 'a', 'b', 'c'});
    EXPECT_EQ(file.ReadString(), "abc") << "a length past the end takes what is there";
    EXPECT_TRUE(file.HasOverrun());
    EXPECT_EQ(file.GetPosition(), 7u);
  }
  {
    CPFile file = Loaded({0xFF, 0xFF, 0xFF, 0xFF, 'x'});
    EXPECT_EQ(file.ReadString(), "x") << "a huge length must not read outside the buffer";
    EXPECT_TRUE(file.HasOverrun());
  }
  {
    CPFile file = Loaded({'a', 'b'});
    // The three bytes past the end are written as zeros over the '?' marks.
    char bytes[5] = {'?', '?', '?', '?', '?'};
    file.Read(bytes, sizeof(bytes));
    EXPECT_EQ(std::string(bytes, 5), std::string("ab\0\0\0", 5));
    EXPECT_TRUE(file.HasOverrun());
  }
}

TEST_F(FileTest, WriterEncodesLittleEndianValues) {
  // The false flag makes the writer save its bytes unscrambled.
  CPFileWriter writer("out.bin", false);
  writer.WriteString("");
  EXPECT_EQ(writer.GetBuffer(), (std::vector<uint8_t>{0, 0, 0, 0})) << "an empty string is its length alone";
  writer.WriteInt(-2);
  writer.WriteFloat(1.5f);
  writer.WriteString("hi");
  writer.Write("!", 1);
  // The expected bytes are the empty string's zero length, -2, 1.5f, the length 2 with "hi", and
  // "!", 19 bytes in all.
  const std::vector<uint8_t> expected = {0,    0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                         0xC0, 0x3F, 2,    0,    0,    0,    'h',  'i',  '!'};
  EXPECT_EQ(writer.GetBuffer(), expected);
  ASSERT_EQ(writer.Save(), S_OK);
  EXPECT_EQ(ReadBytes("out.bin"), expected) << "a plain writer saves the bytes as they are";
}

TEST_F(FileTest, ScrambledWriterRoundTrips) {
  CPFileWriter writer("scores.dat", true);
  writer.WriteInt(123456);
  writer.WriteString("Player");
  writer.WriteFloat(-0.25f);
  ASSERT_EQ(writer.Save(), S_OK);

  // GetBuffer still holds plain bytes after Save, so scrambling a copy of it reproduces the file.
  std::vector<uint8_t> expected = writer.GetBuffer();
  Scramble(expected.data(), expected.size());
  EXPECT_EQ(ReadBytes("scores.dat"), expected) << "the file holds the scrambled buffer";
  ASSERT_EQ(writer.Save(), S_OK);
  EXPECT_EQ(ReadBytes("scores.dat"), expected) << "saving again does not scramble twice";

  // The upper-case name still finds the lower-case file, and the reader unscrambles what the
  // writer scrambled.
  CPFile reader("SCORES.DAT", true);
  ASSERT_EQ(reader.Load(), S_OK);
  EXPECT_EQ(reader.ReadInt(), 123456);
  EXPECT_EQ(reader.ReadString(), "Player");
  EXPECT_EQ(reader.ReadFloat(), -0.25f);
  EXPECT_FALSE(reader.HasOverrun());
}

TEST_F(FileTest, SaveReplacesAndKeepsAnExistingFilesCase) {
  // The old file is longer than the new data. Ending with exactly "new" shows the file is
  // replaced, not overwritten in part.
  folder.WriteBytes("Config.CFG", {'o', 'l', 'd', ' ', 'l', 'o', 'n', 'g'});
  CPFileWriter writer("config.cfg", false);
  writer.Write("new", 3);
  ASSERT_EQ(writer.Save(), S_OK);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Config.CFG"}) << "no second file and no temporary left";
  EXPECT_EQ(ReadBytes("Config.CFG"), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

// Names that differ from the game's only in case (a mod unpacked into a
// lower-case "data", bindings copied from an old install): what the writer
// writes, the reader reads back, and the existence check agrees.
TEST_F(FileTest, WhatIsWrittenIsReadBackBesideNamesThatDifferInCase) {
  const struct {
    const char* what;
    const char* stray;  // a file, or a folder when it ends in "/"
    const char* path;
  } cases[] = {
      {"no stray name", "", "Actions.cfg"},
      {"a stray file", "actions.cfg", "Actions.cfg"},
      {"a stray empty folder", "data/", "Data\\Saves\\save1.sav"},
      {"a stray empty folder, the path in other case", "data/", "DATA\\Saves\\save1.sav"},
  };
  for (const auto& c : cases) {
    ScratchFolder here;
    std::filesystem::create_directories("Data/Saves");
    const std::string stray = c.stray;
    // A trailing slash marks the stray as a folder. An empty stray means none is made.
    if (!stray.empty() && stray.back() == '/') {
      std::filesystem::create_directories(stray);
    } else if (!stray.empty()) {
      here.WriteFile(stray, "old");
    }
    CPFileWriter writer(c.path, true);
    writer.Write("new", 3);
    ASSERT_EQ(writer.Save(), S_OK) << c.what;
    // The existence check is given the same mixed-case path the writer used.
    ASSERT_TRUE(PathExists(c.path)) << c.what;
    CPFile reader(c.path, true);
    ASSERT_EQ(reader.Load(), S_OK) << c.what;
    EXPECT_EQ(reader.GetSize(), 3u) << c.what;
    char read[4] = {};
    reader.Read(read, 3);
    EXPECT_STREQ(read, "new") << c.what;
  }
}

// A failed write is logged with what failed and why, so that a player's log
// tells a full disk from a read-only file or a missing folder.
TEST_F(FileTest, SaveReportsFailureAndWhy) {
  // The inner folder makes "taken" a folder that is not empty.
  std::filesystem::create_directories("taken/inner");
  folder.WriteFile("kept.sav", "old");
  // Owner read permission alone makes the save read-only.
  std::filesystem::permissions("kept.sav", std::filesystem::perms::owner_read);
  folder.WriteFile("full.sav", "old");
  const struct {
    const char* what;
    const char* path;
    rlim_t sizeLimit;  // 0 for none
    const char* why;
  } cases[] = {
      {"a missing folder", "NoSuchFolder\\save.sav", 0, "the folder NoSuchFolder does not exist"},
      {"a folder in the target's place", "taken", 0, "cannot take the place of taken: Is a directory"},
      {"a read-only file", "kept.sav", 0, "the file is read-only"},
      {"a full disk", "full.sav", 16, "cannot be written: File too large"},
  };
  for (const auto& c : cases) {
    log.Clear();
    std::optional<FileSizeLimit> limit;
    if (c.sizeLimit != 0) {
      // The 16-byte limit is well under the 64 bytes written below, so the write is cut short.
      limit.emplace(c.sizeLimit);
    }
    CPFileWriter writer(c.path, true);
    writer.Write(std::string(64, 'x').data(), 64);
    EXPECT_EQ(writer.Save(), E_FAIL) << c.what;
    ASSERT_FALSE(log.Lines().empty()) << c.what;
    const std::string line = log.Lines().back();
    // rfind from position 0 returning 0 means the line starts with the prefix.
    EXPECT_EQ(line.rfind("File - " + std::string(c.path) + " not written: ", 0), 0u) << c.what << ": " << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << c.what << ": " << line;
  }
  // None of the failed saves changed what was already on disk.
  EXPECT_TRUE(std::filesystem::is_directory("taken/inner")) << "the folder is left alone";
  EXPECT_EQ(folder.ReadFile("kept.sav"), "old");
  EXPECT_EQ(folder.ReadFile("full.sav"), "old") << "the old file survives a write cut short";
}

TEST_F(FileTest, FindFileEnumeratesInNameOrder) {
  folder.WriteBytes("Data/game1.dat", {});
  folder.WriteBytes("Data/README", {});
  folder.WriteBytes("Data/b.TXT", {});
  std::filesystem::create_directories("Data/Meshes");

  struct Found {
    std::string name;
    bool directory;
    bool operator==(const Found&) const = default;
  };
  // Collects every match, then calls FindNext once more to check that the end does not restart the
  // listing.
  auto enumerate = [](const std::string& pattern, HRESULT& first) {
    std::vector<Found> found;
    CPFindFile find(pattern);
    first = find.FindFirst();
    if (SUCCEEDED(first)) {
      do {
        found.push_back({find.GetName(), find.IsDirectory()});
      } while (find.FindNext());
      EXPECT_FALSE(find.FindNext()) << "the end stays the end";
    }
    return found;
  };

  HRESULT result = E_FAIL;
  // The capital "DATA" still finds the folder. The names come in byte order, capitals first: M, R,
  // b, g.
  const std::vector<Found> all = enumerate("DATA\\*.*", result);
  EXPECT_EQ(result, S_OK);
  const std::vector<Found> expected = {{"Meshes", true}, {"README", false}, {"b.TXT", false}, {"game1.dat", false}};
  EXPECT_TRUE(all == expected) << "\"*.*\" lists names with and without a dot, folders marked, sorted";

  // The forward slash is accepted, and "*.txt" matches "b.TXT" regardless of case.
  const std::vector<Found> texts = enumerate("data/*.txt", result);
  EXPECT_EQ(result, S_OK);
  EXPECT_TRUE(texts == (std::vector<Found>{{"b.TXT", false}}));

  enumerate("Data\\*.wav", result);
  EXPECT_EQ(result, E_FAIL) << "nothing matches";
  enumerate("Missing\\*.*", result);
  EXPECT_EQ(result, E_FAIL) << "the folder does not exist";

  // FindNext before any FindFirst returns false and leaves the name empty.
  CPFindFile neverStarted("Data\\*.*");
  EXPECT_FALSE(neverStarted.FindNext());
  EXPECT_EQ(neverStarted.GetName(), "");
}

}  // namespace
