// The scripts' PlayMusic: a looping track from "Data\Music", started by the
// music task's next update.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/MusicStream.h"
#include "Script/LuaScript.h"
#include "SoundTestHelpers.h"
#include "Sound/PMusic.h"

using namespace soundtest;

namespace {

// Before each test one second of mono sine at 22050 Hz is written as theme.wav. The script's
// PlayMusic acts on the CPMusic made here, as the checks on music show.
class PlayMusicScriptTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    music = new CPMusic();
    music->SetVolume(1.0f);
    std::vector<int16_t> samples(22050, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(8000.0 * std::sin(static_cast<double>(i) * 0.1));
    }
    std::filesystem::create_directories(folder.Path() / "Data" / "Music");
    ASSERT_TRUE(MusicStream::WriteFile((folder.Path() / "Data" / "Music" / "theme.wav").string(), samples, 1, 22050, false));
  }

  void TearDown() override {
    music = nullptr;
    IPMMObject::CollectGarbage();
    LoopbackTest::TearDown();
  }

  // Runs a script's first step.
  void Run(const std::string& text) {
    CPRef<CPLuaScript> script(new CPLuaScript());
    // The text is loaded under the name music_test; Start and one Update run its first step, where
    // PlayMusic is called.
    ASSERT_EQ(script->LoadScriptText("music_test", text), CPLuaScript::LOAD_OK);
    ASSERT_TRUE(script->Start());
    script->Update();
  }

  CPRef<CPMusic> music;
};

TEST_F(PlayMusicScriptTest, PlaysTheTrackLoopingFromTheNextUpdate) {
  Run("PlayMusic(\"theme.wav\")");
  EXPECT_TRUE(music->IsLoaded());
  EXPECT_TRUE(music->IsLooping()) << "scripts' music always loops";
  EXPECT_EQ(music->GetFileName(), "theme.wav");
  EXPECT_FALSE(music->GetStream()->IsRunning());
  music->Update();
  EXPECT_TRUE(music->GetStream()->IsRunning());
}

TEST_F(PlayMusicScriptTest, ANameThatIsNotTextDoesNothing) {
  Run("PlayMusic(\"theme.wav\")");
  // A table, no argument and nil are all passed, and none of them changes the track that is
  // playing.
  Run("PlayMusic({}) PlayMusic() PlayMusic(nil)");
  EXPECT_TRUE(music->IsLoaded()) << "the playing track stays";
  EXPECT_EQ(music->GetFileName(), "theme.wav");
  // A text name that finds no file drops the current track.
  Run("PlayMusic(\"missing.ogg\")");
  EXPECT_FALSE(music->IsLoaded()) << "a missing track stops the music";
}

}  // namespace
