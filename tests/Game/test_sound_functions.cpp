// Sounds and music that scripts start themselves, and the volumes, heard on a
// loopback sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../Sound/SoundTestHelpers.h"
#include "Core/Settings.h"
#include "GameScriptTestHelpers.h"
#include "Platform/MusicStream.h"
#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "Sound/PSoundCache.h"

namespace {

using soundtest::kMixRate;

class SoundFunctionsTest : public GameScriptTest {
 protected:
  void SetUp() override {
    // Without a loopback device the test is skipped before any sound state is touched.
    std::unique_ptr<AudioDevice> device = AudioDevice::OpenLoopback(kMixRate);
    if (!device) {
      GTEST_SKIP() << "the sound library has no loopback device";
    }
    loopback = device.get();
    // The global volume and frequency factor are static, so they are reset here to keep them from
    // carrying over from another test.
    CNSound::SetGlobalVolume(1.0f);
    CNSound::SetFrequencyFactor(1.0f);
    // Half a second of tone each.
    for (const char* name : {"boom.wav", "click.wav"}) {
      // 11025 samples at 22050 Hz is half a second.
      folder.WriteBytes(std::string("Data/Sounds/") + name,
                        BuildWaveFile(MakePcmFormat(1, 22050, 16), soundtest::Sine16(11025)));
    }
    // Each Sounds.dat line is a name, a file and an optional mode: boom is 3-D and click gives no
    // mode.
    folder.WriteFile("Data/Sounds/Sounds.dat", "boom;boom.wav;3d\nclick;click.wav\n");
    // One second of a constant level of 1000, mono at 22050 Hz, written to Data/Music as
    // theme.wav.
    std::vector<int16_t> track(22050, 1000);
    std::filesystem::create_directories(folder.Path() / "Data" / "Music");
    ASSERT_TRUE(MusicStream::WriteFile((folder.Path() / "Data" / "Music" / "theme.wav").string(), track, 1, 22050,
                                       false));
    music = new CPMusic();
    audio = std::make_unique<CNAudio>();
    audio->InitWithDevice(nullptr, std::move(device));
  }

  // The tests change the global volume and the settings, so both are put back after the references
  // are released.
  void TearDown() override {
    music = nullptr;
    audio.reset();
    IPMMObject::CollectGarbage();
    CNSound::SetGlobalVolume(1.0f);
    ResetSettingsToDefaults();
  }

  // Mixing advances the loopback device by seconds x kMixRate frames, for example 0.2 seconds.
  void Mix(double seconds) { loopback->Render(static_cast<int>(seconds * kMixRate)); }

  // Looks a sound up by its Sounds.dat name rather than by its file.
  CPRef<CNSound> Named(const char* name) { return audio->GetSound(name); }

  AudioDevice* loopback = nullptr;
  CPRef<CPMusic> music;
  std::unique_ptr<CNAudio> audio;
};

TEST_F(SoundFunctionsTest, ASoundPlayedAgainStartsOverAtItsNewPlace) {
  EXPECT_EQ(CallInScript("PlaySpecialSound3D(\"boom\", 1, 2, 3)"), "");
  CPRef<CNSound> boom = Named("boom");
  ASSERT_TRUE(boom);
  EXPECT_TRUE(boom->IsPlaying());
  EXPECT_FLOAT_EQ(boom->Get3DParameters().position.y, 2.0f);
  Mix(0.2);
  // After 0.2 seconds of mixing the position must be past 4000.
  ASSERT_GT(boom->GetPlayPosition(), 4000);

  // The string "5" counts as 5, and nil counts as 0.
  CallInScript("PlaySpecialSound3D(\"boom\", 4, \"5\", nil)");
  EXPECT_TRUE(boom->IsPlaying());
  EXPECT_LT(boom->GetPlayPosition(), 64) << "a sound still playing starts from its beginning";
  EXPECT_FLOAT_EQ(boom->Get3DParameters().position.x, 4.0f);
  EXPECT_FLOAT_EQ(boom->Get3DParameters().position.y, 5.0f);
  EXPECT_FLOAT_EQ(boom->Get3DParameters().position.z, 0.0f);

  // The first sound lasts half a second. Mixing 0.7 seconds after the restart runs past its end,
  // so a sound that did not loop has stopped.
  Mix(0.7);
  EXPECT_FALSE(boom->IsPlaying()) << "played once, not looping";
}

TEST_F(SoundFunctionsTest, SoundNamesAreStrictTextAndUnknownNamesPlayNothing) {
  // An unknown name or the number 5 plays nothing and returns quietly, while nil or a table ends
  // the script. PlaySpecialSound3D with no coordinates still plays the sound.
  ExpectCalls({
      {"PlaySpecialSound(\"click\")", ""},
      {"PlaySpecialSound(\"nothing\")", ""},
      {"PlaySpecialSound(5)", ""},
      {"PlaySpecialSound(nil)", "<ended>"},
      {"PlaySpecialSound({})", "<ended>"},
      {"PlaySpecialSound3D(\"nothing\", 1, 2, 3)", ""},
      {"PlaySpecialSound3D(nil, 1, 2, 3)", "<ended>"},
      {"PlaySpecialSound3D(\"click\")", ""},
  });
  EXPECT_TRUE(Named("click")->IsPlaying());
  EXPECT_FALSE(Named("boom")->IsPlaying());
}

TEST_F(SoundFunctionsTest, StopSoundsStopsEverySoundAndRewindsTheCachedOnes) {
  // Click and boom are played through the cache; the sound made below stays outside it.
  ASSERT_EQ(RunInScript("PlaySpecialSound(\"click\") PlaySpecialSound3D(\"boom\", 0, 0, 0)"), "");
  // A sound of its own, outside the cache (as a shot's might be).
  CPRef<CNSound> own(new CNSound("Data\\Sounds\\click.wav", SOUND_MODE_PLAIN));
  own->Play(0, 0);
  Mix(0.1);
  ASSERT_TRUE(Named("click")->IsPlaying());
  ASSERT_TRUE(Named("boom")->IsPlaying());
  CallInScript("StopSounds()");
  EXPECT_FALSE(Named("click")->IsPlaying());
  EXPECT_FALSE(Named("boom")->IsPlaying());
  EXPECT_FALSE(own->IsPlaying());
  // StopSounds rewinds each cached entry to position 0, but the sound of its own is only stopped
  // and keeps the position it had reached.
  EXPECT_GT(own->GetPlayPosition(), 0) << "a sound outside the cache is stopped where it was";
  for (const CPSoundCache::Entry& entry : CPSoundCache::GetInstance()->GetEntries()) {
    EXPECT_EQ(entry.sound->GetPlayPosition(), 0) << entry.fileName << " is back at its start";
  }
}

TEST_F(SoundFunctionsTest, VolumesAreHeardAtOnceAndKeptInTheSettings) {
  CallInScript("PlaySpecialSound(\"click\")");
  const float loud = Named("click")->GetGain();
  // The music volume is given as a string and is still taken as 0.75.
  ASSERT_EQ(RunInScript("SetSoundVolume(0.25) SetMusicVolume(\"0.75\")"), "");
  EXPECT_FLOAT_EQ(soundVolume, 0.25f);
  EXPECT_LT(Named("click")->GetGain(), loud) << "a sound already playing turns down";
  EXPECT_FLOAT_EQ(musicVolume, 0.75f);
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.75f);
  EXPECT_EQ(CallInScript("GetSoundVolume(), GetMusicVolume()"), "0.25 0.75");

  CPSettingsManager settings;
  // Saving writes the current volumes, one per line, each ending in CR LF.
  ASSERT_EQ(settings.Save("config.cfg"), S_OK);
  const std::string config = folder.ReadFile("config.cfg");
  EXPECT_NE(config.find("soundVolume = 0.25\r\n"), std::string::npos) << config;
  EXPECT_NE(config.find("musicVolume = 0.75\r\n"), std::string::npos) << config;

  CallInScript("SetSoundVolume(nil)");
  // nil is taken as 0, so the sound volume drops to 0.
  EXPECT_FLOAT_EQ(soundVolume, 0.0f) << "what is not a number counts 0";
}

TEST_F(SoundFunctionsTest, MusicPlayedOnceStartsAtOnceAndKeepsItsName) {
  // Before any music is played, the name reads back as an empty string.
  EXPECT_EQ(CallInScript("GetMusicName()"), "''");
  CallInScript("PlayMusicNoLoop(\"theme.wav\")");
  EXPECT_TRUE(music->IsLoaded());
  EXPECT_FALSE(music->IsLooping());
  EXPECT_TRUE(music->GetStream()->IsRunning()) << "it starts without waiting for the music task";
  EXPECT_EQ(CallInScript("GetMusicName()"), "'theme.wav'");

  // A file that is missing unloads the old track, yet its name is still kept and reported.
  CallInScript("PlayMusicNoLoop(\"missing.ogg\")");
  EXPECT_FALSE(music->IsLoaded()) << "the old track is gone and nothing plays";
  EXPECT_EQ(CallInScript("GetMusicName()"), "'missing.ogg'");
}

}  // namespace
