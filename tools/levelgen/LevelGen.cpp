// Writes the game's level files from their sources.
//
// Usage:
//   kordavan_levelgen <source folder> <Levels folder>
//       every "<name>.level" of the source folder into "<name>.lvl"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Render/PMeshFileWriter.h"
#include "tools/levelgen/LevelSource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kordavan_levelgen <source folder> <Levels folder>\n");
    return 2;
  }
  const std::filesystem::path sources(argv[1]);
  const std::filesystem::path target(argv[2]);
  std::error_code code;
  // The error is ignored here; a target that cannot be made shows up as a failure to write the
  // first level file.
  std::filesystem::create_directories(target, code);
  int written = 0;
  // Sources come in whatever order the filesystem gives, and the first one that cannot be parsed
  // or written ends the run with 1, keeping the files already written.
  for (const auto& entry : std::filesystem::directory_iterator(sources, code)) {
    // The comparison is exact, so "x.LEVEL" or a file with no extension is passed over.
    if (entry.path().extension() != ".level") {
      continue;
    }
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    LevelFileData data;
    std::string error;
    if (!ParseLevelSource(text.str(), data, error)) {
      std::fprintf(stderr, "levelgen: %s: %s\n", entry.path().string().c_str(), error.c_str());
      return 1;
    }
    const std::filesystem::path out = target / (entry.path().stem().string() + ".lvl");
    if (!SaveBinaryFile(out.string(), WriteLevelFile(data))) {
      std::fprintf(stderr, "levelgen: cannot write %s\n", out.string().c_str());
      return 1;
    }
    ++written;
  }
  // Set by the iterator when the source folder cannot be opened, in which case the loop ran no
  // times.
  if (code) {
    std::fprintf(stderr, "levelgen: cannot read %s\n", sources.string().c_str());
    return 1;
  }
  std::printf("levelgen: %d levels written\n", written);
  return 0;
}
