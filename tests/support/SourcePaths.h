#pragma once
// The source tree's content for tests that read the shipped files.
//
// A test's __FILE__ is absolute in a plain build, but relative to the build
// folder when a compiler cache rewrites paths; the test programs start in
// <build>/tests (ctest's working folder), so a relative name is taken from
// there, read once before any fixture moves to a scratch folder.
#include <filesystem>

namespace test_paths {

inline const std::filesystem::path& StartFolder() {
  static const std::filesystem::path start = std::filesystem::current_path();
  return start;
}
// Read at start-up, before any test changes the working folder.
inline const bool startFolderRead = !StartFolder().empty();

// <source>/content/data, found from the calling test's own file name.
inline std::filesystem::path ContentData(const char* testFile) {
  const std::filesystem::path file(testFile);
  const std::filesystem::path absolute =
      file.is_absolute() ? file : std::filesystem::weakly_canonical(StartFolder().parent_path() / file);
  return absolute.parent_path().parent_path().parent_path() / "content" / "data";
}

}  // namespace test_paths
