// Data archives: the scrambler, mounting, lookup order and damaged archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/ArchiveWriter.h"
#include "Core/File.h"
#include "TestSupport.h"

namespace {

// Appends the value as four bytes, lowest byte first, so 0x01020304 goes out as 04 03 02 01. The
// header fields and every directory field are built with it.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

// One raw directory entry, for building damaged archives by hand.
void PutEntry(std::vector<uint8_t>& directory, const std::string& name, int32_t offset, uint32_t size,
              uint32_t children) {
  // An entry is laid out as the name length, the name bytes with no terminator, then offset, size
  // and child count, each four bytes little-endian. That makes an entry 16 bytes plus the name.
  // The tests give folders offset -1, size 0 and their child count, and give files a child count
  // of 0.
  Put32(directory, static_cast<uint32_t>(name.size()));
  directory.insert(directory.end(), name.begin(), name.end());
  Put32(directory, static_cast<uint32_t>(offset));
  Put32(directory, size);
  Put32(directory, children);
}

// Header, the directory scrambled as one buffer, then each file scrambled on
// its own. declaredSize replaces the true directory size when given.
std::vector<uint8_t> RawArchive(std::vector<uint8_t> directory, const std::vector<std::string>& files,
                                int64_t declaredSize = -1) {
  // The header is written in plain bytes. The directory is then scrambled as one buffer and each
  // file on its own, so the key starts again at position 0 for each of them, as the Scrambler test
  // shows.
  std::vector<uint8_t> archive;
  Put32(archive, kArchiveMagic);
  // The default of -1 writes the true directory size. Any other value is cut to 32 bits, which
  // lets a test claim more directory than the file holds.
  Put32(archive, declaredSize < 0 ? static_cast<uint32_t>(directory.size()) : static_cast<uint32_t>(declaredSize));
  Scramble(directory.data(), directory.size());
  archive.insert(archive.end(), directory.begin(), directory.end());
  for (const std::string& file : files) {
    std::vector<uint8_t> bytes(file.begin(), file.end());
    Scramble(bytes.data(), bytes.size());
    archive.insert(archive.end(), bytes.begin(), bytes.end());
  }
  return archive;
}

// Builds a leaf node whose contents are the bytes of text, for BuildArchive.
ArchiveNode File(const std::string& name, const std::string& text) {
  ArchiveNode node;
  node.name = name;
  node.contents.assign(text.begin(), text.end());
  return node;
}

// Builds a folder node. It takes the children by move, so the caller's vector is left empty.
ArchiveNode Folder(const std::string& name, std::vector<ArchiveNode> children) {
  ArchiveNode node;
  node.name = name;
  node.isFolder = true;
  node.children = std::move(children);
  return node;
}

// Each test runs in its own empty game folder (the current directory) with
// nothing mounted, and records the log.
class ArchiveTest : public ::testing::Test {
 protected:
  // Creates Data so that MountArchives has a folder to scan. The mounted list is reached through
  // free functions, so archives from an earlier test stay until they are unmounted.
  void SetUp() override {
    std::filesystem::create_directories("Data");
    UnmountArchives();
  }

  void TearDown() override { UnmountArchives(); }

  // An ASSERT inside a void helper returns only from the helper. On failure the test carries on
  // with no archive file written.
  void WriteArchiveFile(const std::string& path, const ArchiveNode& tree) const {
    std::vector<uint8_t> archive;
    ASSERT_TRUE(BuildArchive(tree, archive));
    folder.WriteBytes(path, archive);
  }

  // The text of a file as the game reads it, or "<missing>".
  static std::string Load(const std::string& path, bool scrambled = false) {
    // Goes through CPFile, so it sees loose files and mounted archives the way the game does. The
    // scrambled flag is passed through unchanged.
    CPFile file(path, scrambled);
    if (FAILED(file.Load())) {
      return "<missing>";
    }
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
  }

  // Collects numbers in GetArchives order, which the tests below show is highest number first.
  static std::vector<int> MountedNumbers() {
    std::vector<int> numbers;
    for (const CPArchive& archive : GetArchives()) {
      numbers.push_back(archive.GetNumber());
    }
    return numbers;
  }

  // True when a whole log line is exactly the text.
  bool Logged(const std::string& text) const {
    // Only a whole line matches. The expected texts therefore carry their trailing newline.
    return std::ranges::find(log.Lines(), text) != log.Lines().end();
  }

  ScratchFolder folder;
  LogRecorder log;
};

TEST(Scrambler, KeyTableIsPinned) {
  // Archives, save games and score tables depend on these exact bytes.
  uint32_t hash = 0x811C9DC5u;
  // A 32-bit xor-then-multiply hash over every byte of the table. Changing any byte or the table
  // length changes the result.
  for (uint8_t byte : kScrambleKey) {
    hash = (hash ^ byte) * 0x01000193u;
  }
  EXPECT_EQ(hash, 0xE339267Fu) << "the scrambler key table changed: old data would no longer read";
}

TEST(Scrambler, AddsTheKeyAndRestartsForEveryBuffer) {
  // Zeros scramble to the key itself, which shows the position and the wrap.
  std::vector<uint8_t> zeros(kScrambleKeySize + 7, 0);
  Scramble(zeros.data(), zeros.size());
  for (size_t i = 0; i < zeros.size(); ++i) {
    ASSERT_EQ(zeros[i], kScrambleKey[i % kScrambleKeySize]) << "byte " << i;
  }
  std::vector<uint8_t> second(5, 0);
  // A second, separate call begins at key position 0 again, so its five bytes equal the first five
  // of the earlier buffer.
  Scramble(second.data(), second.size());
  EXPECT_EQ(second, std::vector<uint8_t>(zeros.begin(), zeros.begin() + 5))
      << "a new buffer starts again at key position 0";

  std::vector<uint8_t> original(5000);
  for (size_t i = 0; i < original.size(); ++i) {
    // A varied byte pattern that wraps modulo 256, so most bytes are nonzero and differ from their
    // neighbours.
    original[i] = static_cast<uint8_t>(i * 131 + 7);
  }
  std::vector<uint8_t> bytes = original;
  Scramble(bytes.data(), bytes.size());
  EXPECT_NE(bytes, original);
  Unscramble(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, original) << "Unscramble undoes Scramble";
}

TEST(ArchiveWriter, LaysOutTheFormatByteForByte) {
  std::vector<uint8_t> archive;
  ASSERT_TRUE(BuildArchive(Folder("Data", {File("a", "xy")}), archive));

  std::vector<uint8_t> directory;
  // This is the expected directory for Folder("Data", {File("a", "xy")}). The "Data" entry takes
  // 4+4+12 = 20 bytes and "a" takes 4+1+12 = 17, so the directory is 37 bytes and the archive is 8
  // + 37 + 2 = 47.
  PutEntry(directory, "Data", -1, 0, 1);
  PutEntry(directory, "a", 0, 2, 0);
  ASSERT_EQ(archive.size(), 8 + directory.size() + 2);
  const std::vector<uint8_t> header(archive.begin(), archive.begin() + 8);
  // Byte 4 is the directory size, 37 here. It fits one byte, so the three bytes after it are zero.
  EXPECT_EQ(header, (std::vector<uint8_t>{0xC4, 0x27, 0x16, 0xAF, static_cast<uint8_t>(directory.size()), 0, 0, 0}))
      << "little-endian magic, then the directory size";
  // The cast to long keeps the iterator arithmetic in a signed type.
  std::vector<uint8_t> readDirectory(archive.begin() + 8, archive.begin() + 8 + static_cast<long>(directory.size()));
  Unscramble(readDirectory.data(), readDirectory.size());
  EXPECT_EQ(readDirectory, directory);
  // File data follows the directory at once, so with offset 0 the two data bytes are the archive's
  // last two.
  std::vector<uint8_t> data(archive.end() - 2, archive.end());
  Unscramble(data.data(), data.size());
  EXPECT_EQ(data, (std::vector<uint8_t>{'x', 'y'})) << "file data scrambled from key position 0";
}

TEST_F(ArchiveTest, HigherNumberOverridesLower) {
  // As names, "game10" sorts before "game2" and "game9". The expected order 10, 9, 2, 1 therefore
  // shows a numeric sort.
  WriteArchiveFile("Data/game1.dat", Folder("Data", {File("a.txt", "from one"), File("only1.txt", "one")}));
  WriteArchiveFile("Data/game2.dat", Folder("Data", {File("a.txt", "from two")}));
  WriteArchiveFile("Data/game10.dat", Folder("Data", {File("b.txt", "from ten")}));
  WriteArchiveFile("Data/game9.dat", Folder("Data", {File("b.txt", "from nine")}));

  EXPECT_EQ(MountArchives(), S_OK);
  EXPECT_EQ(MountedNumbers(), (std::vector<int>{10, 9, 2, 1})) << "sorted by number, not by name";
  EXPECT_EQ(Load("Data\\a.txt"), "from two");
  EXPECT_EQ(Load("Data\\b.txt"), "from ten");
  EXPECT_EQ(Load("Data\\only1.txt"), "one") << "lower archives still supply what higher ones lack";
  EXPECT_EQ(Load("Data\\a.txt", true), "from two") << "archived files are unscrambled whatever the flag";
  EXPECT_EQ(Load("Data\\none.txt"), "<missing>");

  std::string path;
  uint64_t offset = 0;
  uint32_t size = 0;
  // Forward slashes and capitals still find the entry. The size found is 8, the length of "from
  // two", and the path names the archive that wins.
  ASSERT_TRUE(FindInArchives("DATA/A.TXT", path, offset, size));
  EXPECT_EQ(path, "Data\\game2.dat");
  EXPECT_EQ(size, 8u);
}

TEST_F(ArchiveTest, ArchiveNamesAreMatchedExactly) {
  const ArchiveNode tree = Folder("Data", {File("x.txt", "x")});
  // The expected list shows a number taken after "game": 3 from game3_dat, -4 from game-4.dat, and
  // 0 when no digits follow. Game1.dat, game1.DAT and mygame1.dat are left out.
  for (const char* name : {"game.dat", "game7.dat", "game12.dat", "game3_dat", "Game1.dat", "game1.DAT",
                           "mygame1.dat", "game99999999999999999999.dat", "game-4.dat", "gamex.dat"}) {
    WriteArchiveFile(std::string("Data/") + name, tree);
  }
  std::filesystem::create_directories("Data/game5.dat");  // a folder is never an archive

  EXPECT_EQ(MountArchives(), S_OK);
  std::vector<std::string> paths;
  for (const CPArchive& archive : GetArchives()) {
    paths.push_back(archive.GetPath() + "=" + std::to_string(archive.GetNumber()));
  }
  // Equal numbers keep name order; the huge number saturates instead of overflowing.
  const std::vector<std::string> expected = {
      "Data\\game99999999999999999999.dat=" + std::to_string(INT_MAX),
      "Data\\game12.dat=12",
      "Data\\game7.dat=7",
      "Data\\game3_dat=3",
      "Data\\game.dat=0",
      "Data\\gamex.dat=0",
      "Data\\game-4.dat=-4",
  };
  EXPECT_EQ(paths, expected) << "Game1.dat, game1.DAT and mygame1.dat are not archives";
}

TEST_F(ArchiveTest, NoDataFolderMountsNothing) {
  // Removes the empty Data folder that SetUp made.
  std::filesystem::remove("Data");
  EXPECT_EQ(MountArchives(), S_OK);
  EXPECT_TRUE(GetArchives().empty());
  EXPECT_EQ(Load("Data\\a.txt"), "<missing>");
}

TEST_F(ArchiveTest, UnreadableArchivesStayEmptyAndFailTheMount) {
  WriteArchiveFile("Data/game1.dat", Folder("Data", {File("a.txt", "good")}));
  // With empty inputs this gives only the 8-byte header with size 0. Flipping every bit of the
  // first byte breaks the magic.
  std::vector<uint8_t> badMagic = RawArchive({}, {});
  badMagic[0] ^= 0xFF;
  folder.WriteBytes("Data/game3.dat", badMagic);
  // Only the first two magic bytes are present, far short of the 8-byte header.
  folder.WriteBytes("Data/game4.dat", {0xC4, 0x27});  // shorter than the header
  std::vector<uint8_t> directory;
  PutEntry(directory, "Data", -1, 0, 1);
  PutEntry(directory, "a.txt", 0, 3, 0);
  // The header promises more directory than the file holds.
  folder.WriteBytes("Data/game5.dat", RawArchive(directory, {"bad"}, static_cast<int64_t>(directory.size()) + 100));

  // Mounting reports failure as a whole, yet it still keeps the readable archive and the failed
  // records.
  EXPECT_EQ(MountArchives(), E_FAIL);
  EXPECT_TRUE(Logged("Cannot read game archive\n"));
  EXPECT_EQ(MountedNumbers(), (std::vector<int>{5, 4, 3, 1})) << "failed archives keep their empty record";
  for (const CPArchive& archive : GetArchives()) {
    if (archive.GetNumber() != 1) {
      EXPECT_EQ(archive.GetEntryCount(), 0u) << archive.GetPath();
    }
  }
  // The lower-case "data" still finds the key, since lookups skip the empty failed records.
  EXPECT_EQ(Load("data\\a.txt"), "good") << "lookups fall through to the readable archive";
}

TEST_F(ArchiveTest, DamagedDirectoriesKeepWhatCameBeforeTheDamage) {
  // Every archive opens with a Data folder of dataChildren entries whose first
  // is a sound "good.txt"; damage then writes the rest of the directory.
  using Directory = std::vector<uint8_t>;
  // For each case, "present" keys must load and "absent" keys must be missing from the archive's
  // table.
  struct Case {
    const char* what;
    uint32_t dataChildren;
    std::function<void(Directory&)> damage;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // First case: dataChildren is 2, so after good.txt a second entry is read. Its name length is
  // 0xFFFFFFFF, with only 40 bytes behind it.
  const std::vector<Case> cases = {
      {"a name length larger than the directory", 2,
       [](Directory& d) {
         Put32(d, 0xFFFFFFFFu);
         d.insert(d.end(), 40, 'n');
       },
       {"data\\good.txt"},
       {}},
      {"a child count larger than the directory", 3,
       [](Directory& d) {
         PutEntry(d, "sub", -1, 0, 0xFFFFFFF0u);
         PutEntry(d, "after.txt", 0, 4, 0);
       },
       {"data\\good.txt"},
       {"data\\after.txt", "data\\sub\\after.txt"}},
      {"file data past the end of the archive", 4,
       [](Directory& d) {
         PutEntry(d, "far.txt", 1000, 4, 0);
         PutEntry(d, "wrap.txt", INT32_MAX, 0xFFFFFFFFu, 0);
         PutEntry(d, "last.txt", 0, 4, 0);
       },
       {"data\\good.txt", "data\\last.txt"},
       {"data\\far.txt", "data\\wrap.txt"}},
      {"a directory that ends inside an entry", 2,
       [](Directory& d) {
         PutEntry(d, "cut.txt", 0, 4, 0);
         d.erase(d.end() - 6, d.end());
       },
       {"data\\good.txt"},
       {"data\\cut.txt"}},
      {"folders nested far deeper than any game path", 2,
       [](Directory& d) {
         for (int i = 0; i < 100000; ++i) {
           PutEntry(d, "d", -1, 0, 1);
         }
         PutEntry(d, "deep.txt", 0, 4, 0);
       },
       {"data\\good.txt"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets the mounted list and the log for each case, so one case's archive or log line cannot
    // satisfy the next.
    UnmountArchives();
    log.Clear();
    Directory directory;
    PutEntry(directory, "Data", -1, 0, c.dataChildren);
    PutEntry(directory, "good.txt", 0, 4, 0);
    c.damage(directory);
    // The data area is the 4 bytes "good", which matches good.txt at offset 0 with size 4.
    folder.WriteBytes("Data/game1.dat", RawArchive(directory, {"good"}));
    EXPECT_EQ(MountArchives(), E_FAIL) << "a damaged archive is reported";
    EXPECT_TRUE(Logged("Damaged game archive - Data\\game1.dat\n"));
    ASSERT_EQ(GetArchives().size(), 1u);
    for (const std::string& key : c.present) {
      EXPECT_EQ(Load(key), "good") << key << " was read before the damage and stays usable";
    }
    for (const std::string& key : c.absent) {
      // Keys are given lower-case with backslashes, the form in which the archive table stores
      // them.
      EXPECT_EQ(GetArchives()[0].Find(key), nullptr) << key;
    }
  }
}

TEST_F(ArchiveTest, ALaterDuplicateKeyWinsWithinOneArchive) {
  // "same.txt" and "SAME.TXT" come down to one key, and the entry written later replaces the
  // earlier one.
  WriteArchiveFile("Data/game1.dat", Folder("Data", {File("same.txt", "first"), File("SAME.TXT", "second")}));
  EXPECT_EQ(MountArchives(), S_OK);
  EXPECT_EQ(Load("data\\same.txt"), "second");
}

TEST_F(ArchiveTest, AnArchiveThatVanishedFallsToTheNextOne) {
  WriteArchiveFile("Data/game1.dat", Folder("Data", {File("a.txt", "one")}));
  WriteArchiveFile("Data/game2.dat", Folder("Data", {File("a.txt", "two")}));
  ASSERT_EQ(MountArchives(), S_OK);
  // After mounting, the archive file is deleted. Its entry still wins the lookup, and the load
  // then logs not found before giving the text from game1.
  std::filesystem::remove("Data/game2.dat");
  EXPECT_EQ(Load("Data\\a.txt"), "one");
  EXPECT_TRUE(Logged("File - data\\a.txt not found\n"));
}

TEST_F(ArchiveTest, PackedFolderTreeReadsBack) {
  // The Source tree holds three files, an empty folder and two subfolders. The entry count of 3
  // shows that folders are not counted.
  folder.WriteBytes("Source/Meshes/Car.rdf", {'c', 'a', 'r'});
  folder.WriteBytes("Source/Scripts/list.dat", {'l'});
  folder.WriteBytes("Source/zero.bin", {});
  std::filesystem::create_directories("Source/Empty");

  // "source" in lower case still finds the Source folder. Keys are placed under Data, not under
  // the source folder's name.
  ASSERT_TRUE(WriteArchive("source", "Data/game1.dat"));
  ASSERT_EQ(MountArchives(), S_OK);
  EXPECT_EQ(GetArchives()[0].GetEntryCount(), 3u);
  EXPECT_EQ(Load("Data\\Meshes\\Car.rdf"), "car") << "capitals in the path find the lower-case key";
  EXPECT_EQ(Load("data/meshes/CAR.RDF"), "car");
  EXPECT_EQ(Load("Data\\Scripts\\list.dat"), "l");
  // A zero-byte archived file loads as empty text, not as missing.
  EXPECT_EQ(Load("Data\\zero.bin"), "");

  // Packing a folder that does not exist returns false and writes no archive file.
  EXPECT_FALSE(WriteArchive("nowhere", "Data/game2.dat")) << "a missing folder packs nothing";
  EXPECT_FALSE(std::filesystem::exists("Data/game2.dat"));
}

TEST_F(ArchiveTest, LooseFilesWinOverArchives) {
  WriteArchiveFile("Data/game1.dat", Folder("Data", {File("a.txt", "archived"), File("dir.txt", "archived"),
                                                     File("s.sav", "archived")}));
  // The loose file's upper-case name is still found by the lower-case lookup.
  folder.WriteBytes("Data/A.TXT", {'l', 'o', 'o', 's', 'e'});
  std::vector<uint8_t> secret = {'s', 'e', 'c', 'r', 'e', 't'};
  // The loose save is stored scrambled, so the flag decides what is read.
  Scramble(secret.data(), secret.size());
  folder.WriteBytes("Data/s.sav", secret);
  // A folder with the file's name does not hide the archived file.
  std::filesystem::create_directories("Data/dir.txt");
  ASSERT_EQ(MountArchives(), S_OK);

  EXPECT_EQ(Load("Data\\a.txt"), "loose");
  EXPECT_EQ(Load("Data\\s.sav", true), "secret") << "a loose file is unscrambled when flagged";
  EXPECT_EQ(Load("Data\\s.sav", false), std::string(secret.begin(), secret.end()))
      << "and read as it stands otherwise";
  EXPECT_EQ(Load("Data\\dir.txt"), "archived") << "a folder is not a loose file";
}

}  // namespace
