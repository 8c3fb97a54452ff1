// Sound buffers: filling from WAVE files, playing, stopping and rewinding,
// looping, the global volume and the frequency factor, mixed on a loopback
// device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/MMObject.h"
#include "SoundTestHelpers.h"
#include "Sound/NSound.h"

using namespace soundtest;

namespace {

// Each test mixes on the loopback fixture: Mix(seconds) renders that much output and returns it
// for Loudness to measure. The global volume, mute and frequency factor are static on CNSound, so
// setting them reaches every live sound at once.
class SoundTest : public LoopbackTest {
 protected:
  // A plain 16-bit mono sound of that many frames at the mixing rate.
  CPRef<CNSound> MakeSound(const std::string& name, int frames, int mode = SOUND_MODE_PLAIN) {
    // The sound is mono 16-bit at kMixRate, so frames in the file map one to one onto the play
    // positions checked below. For example, 0.1 s of mixing moves the position by kMixRate / 10.
    WriteSound(name, 1, kMixRate, 16, Sine16(frames));
    // The sound is opened by the game-style backslash path under Data\Sounds, and mode chooses
    // between plain and 3D placement.
    return CPRef<CNSound>(new CNSound("Data\\Sounds\\" + name, mode));
  }
};

TEST_F(SoundTest, StopKeepsThePositionAndPlayContinuesFromIt) {
  CPRef<CNSound> sound = MakeSound("long.wav", kMixRate);
  ASSERT_TRUE(sound->HasBuffer());
  EXPECT_EQ(sound->Play(0, 0), S_OK);
  Mix(0.1);
  sound->Stop();
  EXPECT_FALSE(sound->IsPlaying());
  const int stoppedAt = sound->GetPlayPosition();
  // kMixRate / 10 frames is a tenth of a second, and the check allows 64 frames either way.
  EXPECT_NEAR(stoppedAt, kMixRate / 10, 64) << "a tenth of a second played";
  Mix(0.1);
  EXPECT_EQ(sound->GetPlayPosition(), stoppedAt) << "a stopped sound does not move";

  // Play with no flags after Stop carries on from the stored position, so another 0.05 s lands
  // near stoppedAt + kMixRate / 20.
  sound->Play(0, 0);
  Mix(0.05);
  EXPECT_NEAR(sound->GetPlayPosition(), stoppedAt + kMixRate / 20, 64) << "play resumes where stop left it";

  // Rewind puts the position back near 0 but never changes whether the sound is playing. This is
  // checked once while playing and once while stopped.
  sound->Rewind();
  EXPECT_TRUE(sound->IsPlaying()) << "rewinding a playing sound keeps it playing";
  EXPECT_LT(sound->GetPlayPosition(), 64);
  sound->Stop();
  sound->Rewind();
  EXPECT_EQ(sound->GetPlayPosition(), 0);
  EXPECT_FALSE(sound->IsPlaying()) << "rewinding a stopped sound does not start it";
}

// A second Play while playing must not rewind. The check is GE rather than EQ because the position
// may stay or move forward, never back.
TEST_F(SoundTest, PlayOnAPlayingSoundDoesNotRestartIt) {
  CPRef<CNSound> sound = MakeSound("long.wav", kMixRate);
  sound->Play(0, 0);
  Mix(0.1);
  const int position = sound->GetPlayPosition();
  sound->Play(0, 0);
  EXPECT_GE(sound->GetPlayPosition(), position);
}

// The one-shot buffer lasts 0.1 s, so 0.3 s of mixing runs well past its end.
TEST_F(SoundTest, OnceStopsAtTheEndAndLoopingGoesOn) {
  CPRef<CNSound> once = MakeSound("short.wav", kMixRate / 10);
  once->Play(0, 0);
  Mix(0.3);
  EXPECT_FALSE(once->IsPlaying()) << "a sound played once ends after its 0.1 s";
  EXPECT_LT(Loudness(Mix(0.05)), 1e-4) << "and is silent";

  CPRef<CNSound> looped = MakeSound("loop.wav", kMixRate / 10);
  // DSBPLAY_LOOPING makes the 0.1 s buffer wrap, so after 0.35 s, three and a half lengths, it is
  // still playing.
  looped->Play(0, DSBPLAY_LOOPING);
  Mix(0.35);
  EXPECT_TRUE(looped->IsPlaying()) << "a looped sound plays on past its end";
  EXPECT_GT(Loudness(Mix(0.05)), 0.05) << "and is heard";
  // A Play without the looping flag on a looping sound clears the loop, so the current pass ends
  // within the next 0.25 s.
  looped->Play(0, 0);
  Mix(0.25);
  EXPECT_FALSE(looped->IsPlaying()) << "playing it once more without the flag ends the loop";
}

// The gain is the linear factor of the level in hundredths of a dB. -437 gives 10^(-4.37/20) ≈
// 0.6045, and -7000 gives 10^(-70/20) ≈ 0.000316. The volume is clamped to 0..1 first, and it
// reaches plain and 3D sounds alike.
TEST_F(SoundTest, GlobalVolumeFollowsTheVolumeLawOnEveryLiveSound) {
  CPRef<CNSound> first = MakeSound("a.wav", 1000);
  CPRef<CNSound> second = MakeSound("b.wav", 1000, SOUND_MODE_3D);
  CNSound::SetGlobalVolume(0.5f);
  EXPECT_NEAR(first->GetGain(), 0.6045f, 0.0005f) << "-437 hundredths of a dB at once";
  EXPECT_NEAR(second->GetGain(), 0.6045f, 0.0005f);
  CPRef<CNSound> later = MakeSound("c.wav", 1000);
  EXPECT_NEAR(later->GetGain(), 0.6045f, 0.0005f) << "a sound made afterwards gets it too";

  CNSound::SetGlobalVolume(3.0f);
  EXPECT_FLOAT_EQ(first->GetGain(), 1.0f) << "a volume above 1 plays at full volume";
  CNSound::SetGlobalVolume(-2.0f);
  EXPECT_NEAR(first->GetGain(), 0.000316f, 0.00001f) << "a volume below 0 is the quietest, -7000";
  // A volume of 0 gives the same floor gain as a negative volume.
  CNSound::SetGlobalVolume(0.0f);
  EXPECT_NEAR(later->GetGain(), 0.000316f, 0.00001f);
}

// Mute forces every gain to 0 without stopping playback. A volume set while muted is stored and
// applied only when mute is lifted.
TEST_F(SoundTest, MutedSoundsPlayOnSilentlyAndComeBackAtTheirVolume) {
  CPRef<CNSound> looped = MakeSound("loop.wav", 4400);
  looped->Play(0, DSBPLAY_LOOPING);
  CNSound::SetGlobalVolume(1.0f);
  CNSound::SetMuted(true);
  EXPECT_EQ(looped->GetGain(), 0.0f) << "a playing sound falls silent at once";
  CPRef<CNSound> later = MakeSound("c.wav", 1000);
  EXPECT_EQ(later->GetGain(), 0.0f) << "a sound made meanwhile is silent too";
  CNSound::SetGlobalVolume(0.5f);
  EXPECT_EQ(looped->GetGain(), 0.0f) << "a volume set meanwhile is not heard yet";
  Mix(0.1);
  EXPECT_LT(Loudness(Mix(0.1)), 1e-4) << "nothing is heard";
  EXPECT_TRUE(looped->IsPlaying()) << "but the loop goes on";
  CNSound::SetMuted(false);
  EXPECT_NEAR(looped->GetGain(), 0.6045f, 0.0005f) << "heard again at the volume set meanwhile";
  EXPECT_NEAR(later->GetGain(), 0.6045f, 0.0005f);
  EXPECT_GT(Loudness(Mix(0.1)), 0.05);
}

// This compares measured loudness rather than the stored gain. Each reading is taken after a
// discarded 0.1 s mix, and the ratio must come out at the law's 0.6045 within 0.01.
TEST_F(SoundTest, HalfVolumeIsHeardAtTheGainOfTheLaw) {
  CPRef<CNSound> sound = MakeSound("loop.wav", 4400);
  sound->Play(0, DSBPLAY_LOOPING);
  Mix(0.1);
  const double full = Loudness(Mix(0.1));
  CNSound::SetGlobalVolume(0.5f);
  Mix(0.1);
  // The ratio divides the half-volume reading by the full-volume one.
  EXPECT_NEAR(Loudness(Mix(0.1)) / full, 0.6045, 0.01);
}

// The factor scales the file's own 22050 Hz rate and is read only at Play. At 0.5 the sound plays
// at 11025 Hz, GetPitch reports 0.5, and 0.1 s of mixing advances about 11025 × 0.1 ≈ 1102 frames.
TEST_F(SoundTest, FrequencyFactorTakesEffectAtTheNextPlay) {
  WriteSound("slow.wav", 1, 22050, 16, Sine16(22050));
  CPRef<CNSound> sound(new CNSound("Data\\Sounds\\slow.wav", SOUND_MODE_PLAIN));
  ASSERT_TRUE(sound->HasBuffer());
  EXPECT_EQ(sound->GetFrequency(), 22050u);
  sound->Play(0, 0);
  EXPECT_FLOAT_EQ(sound->GetPitch(), 1.0f);
  CNSound::SetFrequencyFactor(0.5f);
  EXPECT_FLOAT_EQ(sound->GetPitch(), 1.0f) << "a playing sound keeps its pitch";
  sound->Stop();
  sound->Play(0, 0);
  EXPECT_FLOAT_EQ(sound->GetPitch(), 0.5f) << "11025 Hz from the next play on";
  const int before = sound->GetPlayPosition();
  Mix(0.1);
  EXPECT_NEAR(sound->GetPlayPosition() - before, 1102, 40) << "half as many samples a second";

  // A factor of 0.001 gives 22050 × 0.001 ≈ 22 Hz, and a negative factor also fails Play with
  // E_FAIL. A factor of 0 applies no scaling and plays at the file's rate.
  CNSound::SetFrequencyFactor(0.001f);
  EXPECT_EQ(sound->Play(0, 0), E_FAIL) << "22 Hz is below what a buffer can play";
  CNSound::SetFrequencyFactor(-1.0f);
  EXPECT_EQ(sound->Play(0, 0), E_FAIL);
  CNSound::SetFrequencyFactor(0.0f);
  EXPECT_EQ(sound->Play(0, 0), S_OK) << "a rate of 0 is the buffer's own";
  EXPECT_FLOAT_EQ(sound->GetPitch(), 1.0f);
}

TEST_F(SoundTest, EightAndSixteenBitSilenceAreSilent) {
  // 8-bit samples are unsigned: 128 is the silent middle.
  WriteSound("quiet8.wav", 1, kMixRate, 8, std::vector<uint8_t>(4000, 128));
  // 16-bit silence is 0. This file is stereo, so its 8000 bytes are 2000 frames of four bytes
  // each.
  WriteSound("quiet16.wav", 2, kMixRate, 16, std::vector<uint8_t>(8000, 0));
  // 250 is 122 above the 8-bit middle of 128, about 0.95 of full scale, so the loudness must
  // exceed 0.5.
  WriteSound("loud8.wav", 1, kMixRate, 8, std::vector<uint8_t>(4000, 250));
  for (const char* name : {"quiet8.wav", "quiet16.wav"}) {
    CPRef<CNSound> sound(new CNSound(std::string("Data\\Sounds\\") + name, SOUND_MODE_PLAIN));
    ASSERT_TRUE(sound->HasBuffer()) << name;
    // Each quiet sound loops so that the measured 0.05 s is always its own samples. It is stopped
    // before the next file is measured.
    sound->Play(0, DSBPLAY_LOOPING);
    Mix(0.02);
    EXPECT_LT(Loudness(Mix(0.05)), 1e-4) << name;
    sound->Stop();
  }
  CPRef<CNSound> loud(new CNSound("Data\\Sounds\\loud8.wav", SOUND_MODE_PLAIN));
  loud->Play(0, DSBPLAY_LOOPING);
  Mix(0.02);
  EXPECT_GT(Loudness(Mix(0.05)), 0.5) << "8-bit 250 is near full scale";
}

// The data chunk's header claims 100000000 bytes, but only the Sine16 samples follow. The buffer
// must be sized from the bytes actually present.
TEST_F(SoundTest, TruncatedDataPlaysWhatTheFileHolds) {
  const std::vector<uint8_t> samples = Sine16(2205);
  folder.WriteBytes("Data/Sounds/cut.wav",
                    Riff({Chunk("fmt ", PcmFormatBody(1, kMixRate, 16)), Chunk("data", samples, true, 100000000)}));
  CPRef<CNSound> sound(new CNSound("Data\\Sounds\\cut.wav", SOUND_MODE_PLAIN));
  ASSERT_TRUE(sound->HasBuffer());
  EXPECT_EQ(sound->GetBufferSize(), samples.size()) << "the buffer holds the samples there are, not 100 MB";
  sound->Play(0, 0);
  EXPECT_GT(Loudness(Mix(0.04)), 0.1) << "the samples it has are heard";
  Mix(0.1);
  EXPECT_FALSE(sound->IsPlaying()) << "and it ends with them";
}

// A missing file and a file that is not RIFF WAVE both give a sound without a buffer. Every call
// on it still returns, Play with S_OK, and neither sound joins the live list.
TEST_F(SoundTest, ASoundWithoutABufferDoesNothing) {
  const size_t liveBefore = CNSound::GetLiveSounds().size();
  folder.WriteFile("Data/Sounds/bad.wav", "not a wave file");
  CPRef<CNSound> missing(new CNSound("Data\\Sounds\\missing.wav", SOUND_MODE_3D));
  CPRef<CNSound> bad(new CNSound("Data\\Sounds\\bad.wav", SOUND_MODE_PLAIN));
  for (CNSound* sound : {missing.Get(), bad.Get()}) {
    EXPECT_FALSE(sound->HasBuffer());
    EXPECT_EQ(sound->Play(0, DSBPLAY_LOOPING), S_OK);
    EXPECT_FALSE(sound->IsPlaying());
    sound->Stop();
    sound->Rewind();
    sound->SetPosition(Vec3(1, 2, 3), Vec3(0, 0, 0));
  }
  EXPECT_EQ(CNSound::GetLiveSounds().size(), liveBefore) << "only sounds with a buffer are live";
}

// GetLiveSounds lists sounds that have a buffer, in creation order.
TEST_F(SoundTest, LiveListFollowsCreationAndDeletion) {
  const size_t liveBefore = CNSound::GetLiveSounds().size();
  CPRef<CNSound> first = MakeSound("a.wav", 100);
  CPRef<CNSound> second = MakeSound("b.wav", 100);
  ASSERT_EQ(CNSound::GetLiveSounds().size(), liveBefore + 2);
  EXPECT_EQ(CNSound::GetLiveSounds().back(), second.Get()) << "in creation order";
  // The count is checked only after CollectGarbage, which destroys the sound whose last reference
  // was just dropped.
  first = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_EQ(CNSound::GetLiveSounds().size(), liveBefore + 1) << "a deleted sound leaves the list";
}

// Only SOUND_MODE_3D sounds store position, velocity and distances. The plain sound's parameters
// stay zero after the same SetPosition call.
TEST_F(SoundTest, ThreeDSoundsKeepTheirPlacementPlainOnesIgnoreIt) {
  CPRef<CNSound> placed = MakeSound("a.wav", 100, SOUND_MODE_3D);
  CPRef<CNSound> plain = MakeSound("b.wav", 100);
  placed->SetPosition(Vec3(1, 2, 3), Vec3(4, 5, 6));
  placed->SetDistances(40, 50);
  plain->SetPosition(Vec3(1, 2, 3), Vec3(4, 5, 6));
  EXPECT_FLOAT_EQ(placed->Get3DParameters().position.z, 3.0f);
  EXPECT_FLOAT_EQ(placed->Get3DParameters().velocity.x, 4.0f);
  EXPECT_FLOAT_EQ(placed->Get3DParameters().maxDistance, 50.0f);
  EXPECT_FLOAT_EQ(plain->Get3DParameters().position.z, 0.0f) << "a plain sound has no placement";
}

// Without the loopback fixture no device is current (id 0). Even a valid file then gives a sound
// without a buffer, whose Play still returns S_OK.
TEST(SoundWithoutDevice, MakesASilentSound) {
  ScratchFolder folder;
  folder.WriteBytes("Data/Sounds/a.wav", BuildWaveFile(MakePcmFormat(1, 22050, 16), Sine16(100)));
  ASSERT_EQ(AudioDevice::GetCurrentId(), 0u);
  CPRef<CNSound> sound(new CNSound("Data\\Sounds\\a.wav", SOUND_MODE_PLAIN));
  EXPECT_FALSE(sound->HasBuffer());
  EXPECT_EQ(sound->Play(0, 0), S_OK);
  EXPECT_FALSE(sound->IsPlaying());
}

}  // namespace
