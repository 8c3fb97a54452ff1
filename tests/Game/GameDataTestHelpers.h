#pragma once
// A scratch game folder with no archives mounted and a fresh game database, so
// each test writes only the data files it is about.
#include <gtest/gtest.h>

#include <string>

#include "Core/Archive.h"
#include "Core/Settings.h"
#include "Game/Data/PGameData.h"
#include "TestSupport.h"

class GameDataTest : public ::testing::Test {
 protected:
  GameDataTest() {
    UnmountArchives();
    difficulty = 0;
  }
  ~GameDataTest() override { difficulty = 0; }

  // Writes a file below the game folder ("Data/w_info.dat").
  void Write(const std::string& relative, const std::string& text) { folder.WriteFile(relative, text); }

  ScratchFolder folder;
  CPGameData data;
};
