#pragma once
// Data\Levels with links to one file: to the file elsewhere in the game
// folder (by a full and by a relative path), out of the game folder (to a
// folder beside it, by a full path, by a path that climbs, through a linked
// folder), and the file in a mounted archive, which has no path of its own.
// Whatever the test finds, the folder beside the game's and the archive go
// with this object.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/ArchiveWriter.h"

class LinkedLevelFiles {
 public:
  struct Case {
    std::string name;  // in Data\Levels, without the extension
    bool inside;       // the file it reaches lies in the game folder
  };

  // The game folder is the working folder; the file is written under each
  // name with the extension given (".lvl").
  LinkedLevelFiles(const std::filesystem::path& game, const std::string& extension, const std::string& bytes)
      : outside(game.string() + "-outside") {
    namespace fs = std::filesystem;
    const std::string file = "kept" + extension;
    const fs::path levels = game / "Data" / "Levels";
    fs::create_directories(levels);
    fs::create_directories(outside / "levels");
    fs::create_directories(game / "Maps");
    fs::create_directories(game / "pack" / "Levels");
    for (const fs::path& path : {outside / "levels" / file, game / "Maps" / file,
                                 game / "pack" / "Levels" / ("archived" + extension)}) {
      std::ofstream(path, std::ios::binary) << bytes;
    }
    mounted = WriteArchive("pack", "Data/game1.dat") && MountArchives() == S_OK;
    fs::create_symlink(game / "Maps" / file, levels / ("inside" + extension));
    fs::create_symlink("../../Maps/" + file, levels / ("relative" + extension));
    fs::create_symlink(outside / "levels" / file, levels / ("outside" + extension));
    fs::create_symlink("../../../" + outside.filename().string() + "/levels/" + file, levels / ("climbs" + extension));
    fs::create_directory_symlink(outside / "levels", levels / "Linked");
    cases = {{"inside", true},   {"relative", true}, {"archived", true},
             {"outside", false}, {"climbs", false},  {"Linked/kept", false}};
  }

  ~LinkedLevelFiles() {
    UnmountArchives();
    std::filesystem::remove_all(outside);
  }

  LinkedLevelFiles(const LinkedLevelFiles&) = delete;
  LinkedLevelFiles& operator=(const LinkedLevelFiles&) = delete;

  std::filesystem::path outside;
  bool mounted = false;
  std::vector<Case> cases;
};
