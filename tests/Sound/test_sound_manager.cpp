// The sound manager: reading "Data\Sounds\Sounds.dat", the sound cache, the
// listener, the volume settings, and running without a sound device.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/MMObject.h"
#include "Core/Settings.h"
#include "Platform/MusicStream.h"
#include "SoundTestHelpers.h"
#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "Sound/PSoundCache.h"

using namespace soundtest;

namespace {

// soundVolume and musicVolume are settings globals: the manager reads them at start and writes
// them on change. SetUp saves them and TearDown restores them so one test's volumes do not reach
// the next. Three 0.1 s sounds at 22050 Hz are written for the lists to name.
class SoundManagerTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    savedSoundVolume = soundVolume;
    savedMusicVolume = musicVolume;
    for (const char* name : {"motor.wav", "boom.wav", "click.wav"}) {
      WriteSound(name, 1, 22050, 16, Sine16(2205));
    }
  }

  void TearDown() override {
    // The manager is reset before the volumes are restored and before the loopback fixture's own
    // teardown.
    audio.reset();
    soundVolume = savedSoundVolume;
    musicVolume = savedMusicVolume;
    LoopbackTest::TearDown();
  }

  // Writes the sound list and starts the manager on the loopback device.
  void Start(const std::string& list) {
    // An empty list writes no Sounds.dat, which is how the missing-list case is set up.
    if (!list.empty()) {
      folder.WriteFile("Data/Sounds/Sounds.dat", list);
    }
    audio = std::make_unique<CNAudio>();
    // The fixture's device is moved into the manager, so Start can be called only once per test.
    audio->InitWithDevice(nullptr, std::move(device));
  }

  std::unique_ptr<CNAudio> audio;
  float savedSoundVolume = 0.0f;
  float savedMusicVolume = 0.0f;
};

TEST_F(SoundManagerTest, TheSoundListNamesSoundsAndTheirKind) {
  // The list covers a // comment line, blanks around fields, an upper-case flag, a missing flag,
  // an unknown flag, an empty line and quoted fields.
  Start(
      "// engine sounds\n"
      "motor_low;motor.wav;3d\n"
      "explosion ; boom.wav ; 3D \n"
      "click;click.wav\n"
      "menu;click.wav;2d\n"
      "\n"
      "quoted;\"click.wav\";\"3d\"\n");
  struct Case {
    const char* name;
    int mode;
  } cases[] = {{"motor_low", SOUND_MODE_3D},
               {"explosion", SOUND_MODE_3D},  // any case, blanks trimmed
               {"click", SOUND_MODE_PLAIN},   // no flag
               {"menu", SOUND_MODE_PLAIN},    // another flag
               {"quoted", SOUND_MODE_3D}};
  for (const Case& c : cases) {
    CPRef<CNSound> sound = audio->GetSound(c.name);
    ASSERT_TRUE(sound) << c.name;
    EXPECT_TRUE(sound->HasBuffer()) << c.name;
    EXPECT_EQ(sound->GetMode(), c.mode) << c.name;
  }
  EXPECT_FALSE(audio->GetSound("missing")) << "a name the list does not have gives null";
  EXPECT_FALSE(audio->GetSound("Motor_Low")) << "names are case-sensitive";
}

// Every 3D sound read from the list gets a minimum distance of 40 and a maximum of 50.
TEST_F(SoundManagerTest, ThreeDSoundsGetDistancesFortyAndFifty) {
  Start("motor;motor.wav;3d\n");
  const Sound3DParameters& parameters = audio->GetSound("motor")->Get3DParameters();
  EXPECT_FLOAT_EQ(parameters.minDistance, 40.0f);
  EXPECT_FLOAT_EQ(parameters.maxDistance, 50.0f);
}

// Each list name gets its own CNSound even when files repeat. LoadSound by file name returns the
// first cached sound for that file, with its 3D mode, unless its last argument asks for a new
// instance. The cache keeps one entry per line in list order, so entry 3 is the fourth line, the
// second a2.
TEST_F(SoundManagerTest, EveryListedNameHasItsOwnBufferAndTheCacheSharesTheFirst) {
  Start(
      "a;boom.wav;3d\n"
      "b;boom.wav\n"
      "a2;click.wav\n"
      "a2;motor.wav\n");
  CPRef<CNSound> a = audio->GetSound("a");
  CPRef<CNSound> b = audio->GetSound("b");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.Get(), b.Get()) << "two lines with the same file give two buffers";
  a->Play(0, DSBPLAY_LOOPING);
  EXPECT_FALSE(b->IsPlaying()) << "that play independently";

  // A shot asking for the same file, even as a plain sound, shares the
  // first listed one.
  CPRef<CNSound> shared = audio->LoadSound("boom.wav", false, false);
  EXPECT_EQ(shared.Get(), a.Get());
  EXPECT_EQ(shared->GetMode(), SOUND_MODE_3D);
  // A differently cased file name must not find the cached boom.wav sound.
  EXPECT_EQ(audio->LoadSound("BOOM.wav", false, false).Get() == a.Get(), false) << "file names match exactly";
  EXPECT_NE(audio->LoadSound("boom.wav", false, true).Get(), a.Get()) << "a new instance is asked for";

  EXPECT_EQ(audio->GetSound("a2")->GetMode(), SOUND_MODE_PLAIN);
  EXPECT_EQ(audio->GetSound("a2").Get(), CPSoundCache::GetInstance()->GetEntries()[3].sound.Get())
      << "a later line with the same name replaces the earlier one";
}

TEST_F(SoundManagerTest, MissingListGivesNoNamedSounds) {
  // With no list, GetSound finds nothing, but the cache still exists and loads sounds by file
  // name.
  Start("");
  EXPECT_FALSE(audio->GetSound("motor_low"));
  ASSERT_NE(CPSoundCache::GetInstance(), nullptr);
  EXPECT_TRUE(audio->LoadSound("boom.wav", true, false)->HasBuffer()) << "sounds by file still load";
}

TEST_F(SoundManagerTest, ListedFilesThatCannotBeUsedGiveSilentSounds) {
  Start(
      "gone;missing.wav;3d\n"
      "escape;..\\..\\secret.wav\n"
      "rooted;/etc/passwd\n");
  for (const char* name : {"gone", "escape", "rooted"}) {
    CPRef<CNSound> sound = audio->GetSound(name);
    ASSERT_TRUE(sound) << name << ": the name exists";
    EXPECT_FALSE(sound->HasBuffer()) << name << ": and plays nothing";
    EXPECT_EQ(sound->Play(0, 0), S_OK);
  }
}

// SetSoundPosition changes only 3D sounds and accepts a null sound. SetSoundDistances overrides
// the 40 and 50 the list gave.
TEST_F(SoundManagerTest, PlacingAPlainSoundChangesNothing) {
  Start("click;click.wav\nboom;boom.wav;3d\n");
  audio->SetSoundPosition(audio->GetSound("click").Get(), Vec3(5, 6, 7), Vec3(1, 1, 1));
  EXPECT_FLOAT_EQ(audio->GetSound("click")->Get3DParameters().position.x, 0.0f);
  audio->SetSoundPosition(audio->GetSound("boom").Get(), Vec3(5, 6, 7), Vec3(1, 1, 1));
  EXPECT_FLOAT_EQ(audio->GetSound("boom")->Get3DParameters().position.x, 5.0f);
  audio->SetSoundPosition(nullptr, Vec3(), Vec3());
  audio->SetSoundDistances(audio->GetSound("boom").Get(), 10, 20);
  EXPECT_FLOAT_EQ(audio->GetSound("boom")->Get3DParameters().minDistance, 10.0f);
}

// The first orientation argument is stored as top and the second as front.
TEST_F(SoundManagerTest, ListenerKeepsWhatWasSet) {
  Start("");
  audio->SetListenerPosition(Vec3(1, 2, 3), Vec3(0, 1, 0));
  audio->SetListenerOrientation(Vec3(0, 0, 1), Vec3(0, -1, 0));
  EXPECT_FLOAT_EQ(audio->GetListener().position.z, 3.0f);
  EXPECT_FLOAT_EQ(audio->GetListener().top.z, 1.0f);
  EXPECT_FLOAT_EQ(audio->GetListener().front.y, -1.0f);
}

// The music task exists before Start, and Start hands it musicVolume. A sound volume of 0.5 gives
// the same 0.6045 gain as CNSound::SetGlobalVolume(0.5). Both Set*Volume calls write the settings
// global and apply the value at once.
TEST_F(SoundManagerTest, VolumesAreStoredInTheSettingsAndApplied) {
  CPRef<CPMusic> music(new CPMusic());
  soundVolume = 0.5f;
  musicVolume = 0.25f;
  Start("boom;boom.wav;3d\n");
  EXPECT_NEAR(audio->GetSound("boom")->GetGain(), 0.6045f, 0.0005f) << "the start applies the sound volume setting";
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.25f) << "and hands the music volume to the music task";

  audio->SetSoundVolume(1.0f);
  EXPECT_FLOAT_EQ(soundVolume, 1.0f);
  EXPECT_FLOAT_EQ(audio->GetSound("boom")->GetGain(), 1.0f);
  audio->SetMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(musicVolume, 0.5f);
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.5f);
}

// ClearSounds stops playing sounds, empties both the name map and the cache, and logs a count line
// and a completion line. With nothing cached it logs nothing.
TEST_F(SoundManagerTest, ClearingSoundsStopsAndForgetsThemWithTwoLogLines) {
  Start("boom;boom.wav;3d\nclick;click.wav\n");
  CPRef<CNSound> boom = audio->GetSound("boom");
  boom->Play(0, DSBPLAY_LOOPING);
  LogRecorder log;
  audio->ClearSounds();
  EXPECT_FALSE(boom->IsPlaying());
  EXPECT_TRUE(audio->GetSoundMap().empty());
  EXPECT_TRUE(CPSoundCache::GetInstance()->GetEntries().empty());
  EXPECT_TRUE(log.Contains("2 sounds found in memory\n"));
  EXPECT_TRUE(log.Contains("sounds unloaded from memory successfully\n"));

  log.Clear();
  audio->ClearSounds();
  EXPECT_TRUE(log.Lines().empty()) << "an empty cache writes nothing";
}

// Resetting the manager takes the buffer from sounds still referenced elsewhere. They become
// sounds without a buffer, and their Play returns S_OK.
TEST_F(SoundManagerTest, SoundsOutlivingTheManagerTurnSilent) {
  Start("boom;boom.wav;3d\n");
  CPRef<CNSound> boom = audio->GetSound("boom");
  boom->Play(0, DSBPLAY_LOOPING);
  audio.reset();
  EXPECT_FALSE(boom->HasBuffer());
  EXPECT_FALSE(boom->IsPlaying());
  EXPECT_EQ(boom->Play(0, 0), S_OK);
}

// The music task may outlive the manager (the kernel lets it go later); its
// stream's refill thread must not call the device once the manager is gone.
TEST_F(SoundManagerTest, TheMusicStreamEndsBeforeTheDevice) {
  Start("");
  // 22050 stereo frames of the constant 1000 make one second of 16-bit music in Data/Music.
  const int frames = 22050;
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2, 1000);
  std::filesystem::create_directories(folder.Path() / "Data" / "Music");
  ASSERT_TRUE(MusicStream::WriteFile((folder.Path() / "Data" / "Music" / "theme.wav").string(), samples, 2, 22050, false));
  CPRef<CPMusic> music(new CPMusic());
  ASSERT_EQ(music->Play("theme.wav", true), S_OK);
  ASSERT_TRUE(music->Start());
  MusicStream* stream = music->GetStream();
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(stream->IsOpen());
  // Destroying the manager must end the music stream first. Afterwards the music task has no
  // stream, and its Update has nothing to play.
  audio.reset();
  EXPECT_EQ(music->GetStream(), nullptr) << "the stream, with its thread, outlived the device";
  EXPECT_FALSE(music->IsLoaded());
  music->Update();  // a frame after it: nothing to play
  music = nullptr;
  IPMMObject::CollectGarbage();
}

// InitWithDevice with a null device logs the no-device line and still reads the list. Listed names
// give sounds without a buffer that keep their mode, unlisted names give null, and the cache and
// listener calls are all accepted.
TEST(SoundManagerWithoutDevice, RunsOnSilently) {
  ScratchFolder folder;
  folder.WriteFile("Data/Sounds/Sounds.dat", "boom;boom.wav;3d\n");
  folder.WriteBytes("Data/Sounds/boom.wav", BuildWaveFile(MakePcmFormat(1, 22050, 16), Sine16(100)));
  CNAudio audio;
  LogRecorder log;
  audio.InitWithDevice(nullptr, nullptr);
  EXPECT_TRUE(log.Contains("CNAudio: no sound device could be opened; the game runs without sound\n"));
  CPRef<CNSound> listed = audio.GetSound("boom");
  ASSERT_TRUE(listed) << "a listed name gives a silent sound without a device, never null";
  EXPECT_FALSE(listed->HasBuffer());
  EXPECT_EQ(listed->GetMode(), SOUND_MODE_3D) << "the list's kind is kept";
  EXPECT_EQ(listed->Play(0, DSBPLAY_LOOPING), S_OK) << "playing a silent sound succeeds";
  EXPECT_FALSE(listed->IsPlaying());
  EXPECT_FALSE(audio.GetSound("unlisted")) << "only names the list does not have give null";
  ASSERT_NE(CPSoundCache::GetInstance(), nullptr) << "game code can still ask the cache";
  CPRef<CNSound> sound = CPSoundCache::GetInstance()->LoadSound("boom.wav", SOUND_MODE_3D, false);
  ASSERT_TRUE(sound);
  EXPECT_FALSE(sound->HasBuffer());
  audio.SetListenerPosition(Vec3(1, 2, 3), Vec3());
  audio.SetListenerOrientation(Vec3(0, 0, 1), Vec3(0, -1, 0));
  audio.SetSoundPosition(sound.Get(), Vec3(1, 1, 1), Vec3());
  audio.ClearSounds();
}

// The system default device is tried for real here, so the test only requires Init to return and
// an unlisted name to give null.
TEST(SoundManagerWithoutDevice, TheSystemDeviceMayBeMissing) {
  // With no sound card (or the null driver) Init must return either way.
  ScratchFolder folder;
  CNAudio audio;
  audio.Init(nullptr);
  EXPECT_FALSE(audio.GetSound("anything"));
}

// The device opened ahead on its own thread is the one Init takes; a manager
// that goes before Init waits for the opening and closes the device.
TEST(SoundManagerWithoutDevice, ADeviceOpenedAheadIsTakenByInit) {
  ScratchFolder folder;
  folder.WriteFile("Data/Sounds/Sounds.dat", "boom;boom.wav;3d\n");
  folder.WriteBytes("Data/Sounds/boom.wav", BuildWaveFile(MakePcmFormat(1, 22050, 16), Sine16(100)));
  // Opening and closing the default device once shows whether this machine has one, and the
  // manager's own opening must agree.
  std::unique_ptr<AudioDevice> direct = AudioDevice::OpenDefault(frequency);
  const bool systemDevice = direct != nullptr;
  direct.reset();
  {
    CNAudio audio;
    audio.BeginOpenDevice();
    audio.BeginOpenDevice();  // a second call opens nothing more
    audio.Init(nullptr);
    EXPECT_EQ(audio.GetDevice() != nullptr, systemDevice) << "the same device as a direct opening";
    EXPECT_TRUE(audio.GetSound("boom")) << "the list is read as with a direct opening";
  }
  {
    // The scope ends right after BeginOpenDevice with no Init, so the destructor runs while the
    // opening may still be under way.
    CNAudio gone;
    gone.BeginOpenDevice();
  }
}

}  // namespace

// PlaySoundByName with loop true on a sound already looping leaves its position alone. With loop
// false it restarts from 0, and StopSoundByName stops and rewinds. Render(kMixRate / 50) mixes a
// fiftieth of a second directly on the device.
TEST_F(SoundManagerTest, PlayingAndStoppingByName) {
  Start("motor;motor.wav;3d\n");
  CPRef<CNSound> motor = audio->GetSound("motor");
  audio->PlaySoundByName("motor", true);
  EXPECT_TRUE(motor->IsPlaying());
  audio->GetDevice()->Render(kMixRate / 50);
  const int played = motor->GetPlayPosition();
  EXPECT_GT(played, 0);
  audio->PlaySoundByName("motor", true);
  EXPECT_GE(motor->GetPlayPosition(), played) << "a looping sound asked to loop again carries on";
  audio->PlaySoundByName("motor", false);
  EXPECT_TRUE(motor->IsPlaying());
  EXPECT_EQ(motor->GetPlayPosition(), 0) << "played once: started again from its beginning";
  audio->GetDevice()->Render(kMixRate / 50);
  audio->StopSoundByName("motor");
  EXPECT_FALSE(motor->IsPlaying());
  EXPECT_EQ(motor->GetPlayPosition(), 0) << "stopping rewinds";
  // Unknown names are ignored by both calls and create no sound.
  audio->PlaySoundByName("missing", true);
  audio->StopSoundByName("missing");
  EXPECT_FALSE(audio->GetSound("missing")) << "an unknown name plays and stops nothing";
}
