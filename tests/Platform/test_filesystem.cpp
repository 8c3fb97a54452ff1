// The path resolver and the other file-system helpers at the OS boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Platform/FileSystem.h"
#include "TestSupport.h"

namespace {

// Each test runs in its own empty folder, which is the current directory
// while it runs: game paths are relative to the current directory.
class FileSystemTest : public ::testing::Test {
 protected:
  // Collects only the entry names from the vector-returning ListDirectory, so a test can compare a
  // folder's whole contents in one check, for example to show that no temporary file was left
  // behind.
  static std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : ListDirectory(path)) {
      names.push_back(entry.name);
    }
    return names;
  }

  // Fixtures are written and read back under their exact on-disk names, so each expectation sets
  // those names against the differently cased or backslashed forms given to the functions under
  // test.
  ScratchFolder folder;
};

// Backslashes become slashes and each component is swapped for the name found on disk. For
// example, "data\\meshes\\car.rdf" gives "Data/Meshes/Car.rdf". Repeated separators collapse, a
// trailing separator is dropped and a leading "./" is kept. A missing component, or a file used as
// a folder, gives "".
TEST_F(FileSystemTest, ResolvePathMatchesEachComponentIgnoringAsciiCase) {
  folder.WriteFile("Data/Meshes/Car.rdf", "car");
  folder.WriteFile("Data/Scripts/list.dat", "list");
  folder.WriteFile("Dup/ABC", "upper");
  folder.WriteFile("Dup/abc", "lower");
  // The first byte of this name lies above 0x7F, so the cases below can show that case folding
  // leaves such bytes as they are.
  folder.WriteFile("Text/\xC0x.txt", "cyrillic");

  struct Case {
    const char* given;
    const char* expected;
  };
  // For "dup/Abc" neither "ABC" nor "abc" matches exactly. "ABC" comes first because 'A' (0x41)
  // sorts before 'a' (0x61) byte by byte.
  const Case cases[] = {
      {"Data\\Meshes\\Car.rdf", "Data/Meshes/Car.rdf"},
      {"data\\meshes\\car.rdf", "Data/Meshes/Car.rdf"},
      {"DATA/MESHES/CAR.RDF", "Data/Meshes/Car.rdf"},
      {"Data\\\\Meshes//\\Car.rdf", "Data/Meshes/Car.rdf"},
      {"data\\scripts\\", "Data/Scripts"},
      {"./data/Scripts/LIST.DAT", "./Data/Scripts/list.dat"},
      // An exact match wins over a case-insensitive one...
      {"Dup/abc", "Dup/abc"},
      {"Dup/ABC", "Dup/ABC"},
      // ...and otherwise the first in name order is taken.
      {"dup/Abc", "Dup/ABC"},
      // Only ASCII letters fold; code-page letters must match exactly.
      {"text/\xC0X.TXT", "Text/\xC0x.txt"},
      {"text/\xE0x.txt", ""},
      {"Data/Meshes/missing.rdf", ""},
      {"Data/Meshes/Car.rdf/inside", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(c.given), c.expected) << "resolving \"" << c.given << "\"";
  }
  // The scratch folder's own path already carries its real case, so only the components after it
  // are re-cased here.
  const std::string root = folder.Path().string();
  EXPECT_EQ(ResolvePath(root + "/DATA/meshes/car.RDF"), root + "/Data/Meshes/Car.rdf")
      << "absolute paths resolve the same way";
}

TEST_F(FileSystemTest, AFolderIsNotARegularFile) {
  folder.WriteFile("Data/file.txt", "bytes");
  std::filesystem::create_directories("Data/folder.txt");

  // The vector starts non-empty so that the failed read can be seen to empty it rather than leave
  // the old bytes.
  std::vector<uint8_t> bytes = {1, 2, 3};
  EXPECT_FALSE(ReadRegularFile("data\\folder.txt", bytes)) << "a folder must not read as a file";
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(IsRegularFile("data\\folder.txt"));
  EXPECT_TRUE(IsDirectory("data\\folder.txt"));
  EXPECT_TRUE(PathExists("data\\folder.txt"));

  // ASSERT rather than EXPECT, since the next line reads the bytes this call fills.
  ASSERT_TRUE(ReadRegularFile("DATA\\FILE.TXT", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
  EXPECT_TRUE(IsRegularFile("data/file.txt"));
  EXPECT_FALSE(PathExists("data/none.txt"));
}

// A named pipe is no data file either, and is turned away at once: opened
// for reading the usual way, it would wait for a writer for ever.
TEST_F(FileSystemTest, ANamedPipeIsTurnedAwayWithoutWaiting) {
  std::filesystem::create_directories("Data");
  // mkfifo gives 0 on success; the pipe sits where a data file would be, under a name the resolver
  // must still match case-insensitively.
  ASSERT_EQ(mkfifo("Data/pipe.txt", 0600), 0);
  std::vector<uint8_t> bytes = {1};
  EXPECT_FALSE(ReadRegularFile("data\\pipe.txt", bytes));
  EXPECT_TRUE(bytes.empty());
  // Opening through ReadOnlyFile must refuse the pipe too, not only the whole-file read.
  ReadOnlyFile file;
  EXPECT_FALSE(file.Open("data/pipe.txt"));
  EXPECT_FALSE(IsRegularFile("data/pipe.txt"));
}

// ReadAt(6, part, 4) ends exactly at byte 10 and succeeds. ReadAt(8, part, 4) would need bytes 8
// to 11 of a 10-byte file and must fail. An offset of UINT64_MAX plus 1 wraps to 0 in unsigned
// 64-bit arithmetic, so that case checks the range test is not fooled by wrap-around.
TEST_F(FileSystemTest, ReadOnlyFileReadsExactRanges) {
  folder.WriteFile("blob.bin", "0123456789");
  ReadOnlyFile file;
  ASSERT_TRUE(file.Open("BLOB.BIN"));
  EXPECT_EQ(file.GetSize(), 10u);
  // No terminator is needed, since the string is built with an explicit length of 4.
  char part[4] = {};
  ASSERT_TRUE(file.ReadAt(6, part, 4));
  EXPECT_EQ(std::string(part, 4), "6789");
  EXPECT_FALSE(file.ReadAt(8, part, 4)) << "a read running past the end is a failure, not a short read";
  EXPECT_FALSE(file.ReadAt(UINT64_MAX, part, 1));
}

// The order is byte-wise, so upper-case names sort before lower-case ones: "A.txt", "Meshes",
// "README", "b.txt".
TEST_F(FileSystemTest, ListDirectoryIsSortedAndMarksFolders) {
  folder.WriteFile("Data/b.txt", "");
  folder.WriteFile("Data/A.txt", "");
  folder.WriteFile("Data/README", "");
  std::filesystem::create_directories("Data/Meshes");

  std::vector<DirectoryEntry> entries;
  // This overload fills an output vector and reports success separately.
  ASSERT_TRUE(ListDirectory("data", entries));
  ASSERT_EQ(entries.size(), 4u) << "no \".\" or \"..\" entries";
  EXPECT_EQ(entries[0].name, "A.txt");
  EXPECT_EQ(entries[1].name, "Meshes");
  EXPECT_TRUE(entries[1].isDirectory);
  EXPECT_EQ(entries[2].name, "README");
  EXPECT_FALSE(entries[2].isDirectory);
  EXPECT_EQ(entries[3].name, "b.txt");

  // The vector still holds four entries here, so this also checks that a failed listing clears it.
  EXPECT_FALSE(ListDirectory("nowhere", entries));
  EXPECT_TRUE(entries.empty());
}

// "*.*" also takes names with no dot, "list.*" takes a bare "list", "?" stands for exactly one
// character, and letters match in either case.
TEST(MatchWildcard, FollowsTheGamesPatternRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "game1.dat", true},
      {"*.*", "README", true},  // "*.*" also takes names without a dot
      {"*.*", "a.b.c", true},
      {"*", "anything.at.all", true},
      {"*.dat", "game1.dat", true},
      {"*.dat", "GAME1.DAT", true},  // letters match in either case
      {"*.dat", "game1.data", false},
      {"*.dat", "dat", false},
      {"game?.dat", "game1.dat", true},
      {"game?.dat", "game12.dat", false},
      {"game?.dat", "game.dat", false},
      {"list.*", "list", true},
      {"list.*", "list.dat", true},
      {"list.*", "lists.dat", false},
      {"*a*b", "xxaxxbxxb", true},
      {"*a*b", "xxaxxbxxc", false},
      {"", "", true},
      {"", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\" against \"" << c.name << "\"";
  }
}

TEST_F(FileSystemTest, WriteFileReplacingCreatesAndReplaces) {
  std::filesystem::create_directories("Saves");
  // Only the folder part is resolved here, since "slot1.sav" does not exist yet and is created
  // under the given spelling.
  ASSERT_TRUE(WriteFileReplacing("saves\\slot1.sav", std::vector<uint8_t>{'n', 'e', 'w'}))
      << "the folder is found whatever its case";
  EXPECT_EQ(folder.ReadFile("Saves/slot1.sav"), "new");

  ASSERT_TRUE(WriteFileReplacing("Saves/slot1.sav", std::vector<uint8_t>{'x'}));
  EXPECT_EQ(folder.ReadFile("Saves/slot1.sav"), "x") << "a shorter file replaces a longer one completely";

  // The pointer-and-size overload with a null pointer and zero length must still create an empty
  // regular file.
  ASSERT_TRUE(WriteFileReplacing("empty.bin", nullptr, 0));
  EXPECT_TRUE(std::filesystem::is_regular_file("empty.bin"));
  EXPECT_EQ(std::filesystem::file_size("empty.bin"), 0u);

  EXPECT_EQ(Names("Saves"), std::vector<std::string>{"slot1.sav"}) << "no temporary file is left behind";
}

TEST_F(FileSystemTest, WriteFileReplacingKeepsAnExistingFilesCase) {
  folder.WriteFile("Config.CFG", "old");
  ASSERT_TRUE(WriteFileReplacing("config.cfg", std::vector<uint8_t>{'n', 'e', 'w'}));
  // The scratch folder is the current directory, so "." holds only what this test wrote.
  EXPECT_EQ(Names("."), std::vector<std::string>{"Config.CFG"})
      << "writing config.cfg must replace Config.CFG, not add a second file";
  EXPECT_EQ(folder.ReadFile("Config.CFG"), "new");
}

TEST_F(FileSystemTest, WriteFileReplacingReportsFailures) {
  EXPECT_FALSE(WriteFileReplacing("Missing/out.bin", std::vector<uint8_t>{1}))
      << "a missing folder is not created";
  EXPECT_FALSE(std::filesystem::exists("Missing"));

  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories("Out/target.bin/inner");
  // The write fails, but the call may still have made a temporary file beside the target; the next
  // two checks show the folder untouched and that temporary gone.
  EXPECT_FALSE(WriteFileReplacing("Out/target.bin", std::vector<uint8_t>{1, 2}));
  EXPECT_TRUE(std::filesystem::is_directory("Out/target.bin/inner")) << "the folder is left alone";
  EXPECT_EQ(Names("Out"), std::vector<std::string>{"target.bin"}) << "the temporary file is removed";

  // A path ending in a separator names no file and is refused before anything is written.
  EXPECT_FALSE(WriteFileReplacing("Out/", std::vector<uint8_t>{1})) << "a path without a file name";
}

// A save slot, the scores or config.cfg made read-only keeps its bytes: the
// write fails as opening the file for writing would, whoever runs the game.
TEST_F(FileSystemTest, WriteFileReplacingLeavesAReadOnlyFileAlone) {
  namespace fs = std::filesystem;
  struct Case {
    fs::perms perms;
    bool written;
  };
  // The second case gives group and others full rights but the owner only read, and it is still
  // refused. The third case, with owner write, succeeds.
  const Case cases[] = {
      {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
      {fs::perms::owner_read | fs::perms::group_all | fs::perms::others_all, false},
      {fs::perms::owner_read | fs::perms::owner_write, true},
  };
  fs::create_directories("Saves");
  for (const Case& c : cases) {
    // The enum-class value is cast to int so a failure prints the permission bits as a number.
    SCOPED_TRACE(static_cast<int>(c.perms));
    folder.WriteFile("Saves/save1.sav", "old");
    fs::permissions("Saves/save1.sav", c.perms);
    EXPECT_EQ(WriteFileReplacing("Saves/save1.sav", std::vector<uint8_t>{'n', 'e', 'w'}), c.written);
    // Full owner rights come back before the read and before the next round's WriteFile, which
    // would otherwise meet a read-only file.
    fs::permissions("Saves/save1.sav", fs::perms::owner_all);
    EXPECT_EQ(folder.ReadFile("Saves/save1.sav"), c.written ? "new" : "old");
    EXPECT_EQ(Names("Saves"), std::vector<std::string>{"save1.sav"}) << "no temporary file is left behind";
  }
}

// Only a component that is exactly ".." counts as a parent step, so "..." and "name..with..dots"
// pass. Absolute paths, drive letters with or without a separator, and the empty name are refused.
TEST(IsSafeRelativePath, RejectsEscapesFromTheGameFolder) {
  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"Data\\Levels\\level1.lev", true},
      {"data/scripts/main.lua", true},
      {"./Data/x.txt", true},
      {"name..with..dots", true},
      {"...", true},
      {"", false},
      {"/etc/passwd", false},
      {"\\Windows\\win.ini", false},
      {"C:\\game\\save.sav", false},
      {"c:save.sav", false},
      {"..\\outside.txt", false},
      {"Data/../../outside.txt", false},
      {"Data\\..", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeRelativePath(c.name), c.safe) << "\"" << c.name << "\"";
  }
  // The explicit length of 8 keeps the zero byte and the "b" after it inside the string.
  EXPECT_FALSE(IsSafeRelativePath(std::string("Data\\a\0b", 8))) << "an embedded zero byte";
}

// Keys differ from resolved paths: every letter A to Z is lower-cased, separators become single
// backslashes, and nothing is looked up on disk.
TEST(NormaliseKey, GivesTheLowerCaseBackslashForm) {
  EXPECT_EQ(NormaliseKey("Data/Meshes/Car.RDF"), "data\\meshes\\car.rdf");
  EXPECT_EQ(NormaliseKey("Data\\\\Meshes//\\car.rdf"), "data\\meshes\\car.rdf");
  EXPECT_EQ(NormaliseKey("\xC0\xC1.TXT"), "\xC0\xC1.txt") << "only ASCII letters are lower-cased";
  EXPECT_EQ(NormaliseKey(""), "");
}

}  // namespace

// What a script may read: files of the game folder, judged on their real
// path. The folder beside it, whose name begins with the game folder's
// own, is outside; so is whatever a link inside leads to outside.
TEST_F(FileSystemTest, ScriptsReadOnlyRealFilesInsideTheGameFolder) {
  namespace fs = std::filesystem;
  // The sibling's path begins with the scratch folder's full path as a string, so a plain prefix
  // test would wrongly count it as inside.
  const fs::path outside = folder.Path().string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "secret.txt") << "secret";
  folder.WriteFile("Data/Strings.txt", "text");
  // A folder link, a file link and a relative "../" link all lead outside, while alias.txt leads
  // to a file inside.
  fs::create_directory_symlink(outside, folder.Path() / "Data" / "away");
  fs::create_symlink(outside / "secret.txt", folder.Path() / "Data" / "secret.txt");
  fs::create_symlink(folder.Path() / "Data" / "Strings.txt", folder.Path() / "alias.txt");
  fs::create_symlink("../" + outside.filename().string() + "/secret.txt", folder.Path() / "relative.txt");

  // Expected results are canonical paths, since the scratch folder's own path may pass through
  // links.
  const std::string real = fs::canonical(folder.Path()).string();
  struct Case {
    const char* name;
    std::string expected;
  };
  // A folder, a missing file and anything whose real path leaves the game folder all give "".
  const Case cases[] = {
      {"data\\strings.txt", real + "/Data/Strings.txt"},
      {"alias.txt", real + "/Data/Strings.txt"},
      {"Data/away/secret.txt", ""},
      {"Data/secret.txt", ""},
      {"relative.txt", ""},
      {"Data", ""},
      {"Data/missing.txt", ""},
      {"../kordavan-outside/secret.txt", ""},
      {"/etc/passwd", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveScriptReadPath(c.name), c.expected) << c.name;
  }
  // The sibling folder lies outside the scratch folder, so the test removes it itself.
  fs::remove_all(outside);
}

// "/games/x" begins with "/game" as a string but not as a whole component. A trailing slash on the
// folder is allowed, the root holds everything, and an empty folder holds nothing.
TEST(IsInsideFolder, ComparesWholeComponents) {
  EXPECT_TRUE(IsInsideFolder("/game", "/game"));
  EXPECT_TRUE(IsInsideFolder("/game/Data/x", "/game"));
  EXPECT_TRUE(IsInsideFolder("/game/x", "/game/"));
  EXPECT_TRUE(IsInsideFolder("/x", "/")) << "everything lies below the root";
  EXPECT_FALSE(IsInsideFolder("/games/x", "/game")) << "a sibling whose name begins the same";
  EXPECT_FALSE(IsInsideFolder("/gam", "/game"));
  EXPECT_FALSE(IsInsideFolder("/game/x", "")) << "no folder holds nothing";
}
