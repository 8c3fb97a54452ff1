#include "Render/PAVIPlayer.h"

#include <algorithm>
#include <cmath>

#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Platform/Audio.h"
#include "Platform/Clock.h"
#include "Platform/FileSystem.h"
#include "Platform/VideoDecoder.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {

constexpr int kVideoPriority = 400;
// A longer gap between updates (a stall, or the game inactive) moves the
// clip on by this much only, so the clip resumes where it was left.
constexpr double kMaxClockStep = 0.25;
// The clip's sound is queued this far ahead of its clock, in pieces of at
// least kSoundPiece: enough that the sound does not run dry between frames.
constexpr double kSoundLead = 0.3;
constexpr double kSoundPiece = 0.1;

}  // namespace

CPAVIPlayer* CPAVIPlayer::instance = nullptr;

CPAVIPlayer::CPAVIPlayer()
    : decoder(std::make_unique<VideoDecoder>()),
      sound(std::make_unique<AudioStream>()) {
  instance = this;
}

CPAVIPlayer::~CPAVIPlayer() {
  if (instance == this) {
    instance = nullptr;
  }
}

HRESULT CPAVIPlayer::Play(const std::string& name) {
  // Whatever played before is dropped; the new clip waits for Start.
  StopSound();
  decoder->Close();
  playing = false;
  openFailed = false;
  endOwed = false;
  closedByStop = false;
  fileName = name;
  soundLevel = VolumeToHundredthsOfDb(soundVolume);

  if (!IsSafeRelativePath(name)) {
    LOG_PRINT(0, "CPAVIPlayer: refused video name - %s\n", name.c_str());
    openFailed = true;
    return E_FAIL;
  }
  if (!OpenClip()) {
    return E_FAIL;
  }
  LOG_PRINT(3, "CPAVIPlayer: Data\\Video\\%s is ready to play\n", name.c_str());
  return S_OK;
}

bool CPAVIPlayer::OpenClip() {
  if (decoder->Open("Data\\Video\\" + fileName)) {
    return true;
  }
  LOG_PRINT(0, "CPAVIPlayer: cannot play Data\\Video\\%s - %s\n", fileName.c_str(), decoder->GetError().c_str());
  openFailed = true;
  return false;
}

bool CPAVIPlayer::Start() {
  if (closedByStop && !playing) {
    closedByStop = false;
    OpenClip();
  }
  if (decoder->IsOpen() && !playing) {
    // A clip that has shown frames starts again from its first.
    if (decoder->GetFramesDecoded() > 0 && !decoder->Rewind()) {
      LOG_PRINT(0, "CPAVIPlayer: cannot rewind Data\\Video\\%s - %s\n", fileName.c_str(), decoder->GetError().c_str());
      openFailed = true;
    } else {
      clipTime = 0.0;
      ReadClockStep();
      playing = true;
      StartSound();
    }
  }
  if (openFailed) {
    endOwed = true;
  }
  return IPTask::Start();
}

void CPAVIPlayer::Update() {
  if (endOwed) {
    endOwed = false;
    openFailed = false;
    SendEnd();
    return;
  }
  if (!playing) {
    return;
  }
  clipTime += ReadClockStep();
  if (decoder->Advance(clipTime)) {
    ++frameSerial;
  }
  if (decoder->IsFinished()) {
    playing = false;
    StopSound();
    SendEnd();
    return;
  }
  FeedSound();
}

void CPAVIPlayer::Stop() {
  StopSound();
  playing = false;
  endOwed = false;
  // The decoder's buffers (and the codec's) are not kept for a clip that
  // may never play again.
  if (decoder->IsOpen()) {
    decoder->Close();
    closedByStop = true;
  }
  IPTask::Stop();
}

void CPAVIPlayer::PrepareDecoder() {
  VideoDecoder::PreloadModule();
}

bool CPAVIPlayer::IsClipOpen() const { return decoder->IsOpen(); }

bool CPAVIPlayer::HasFrame() const {
  return decoder->HasFrame();
}

int CPAVIPlayer::GetFrameWidth() const {
  return decoder->GetWidth();
}

int CPAVIPlayer::GetFrameHeight() const {
  return decoder->GetHeight();
}

const uint8_t* CPAVIPlayer::GetFrameRGBA() const {
  return decoder->GetFrameRGBA();
}

int CPAVIPlayer::PowerOfTwoAbove(int n) {
  if (n < 2) {
    return 2;
  }
  // Past 2^30 there is no larger int power of two; no clip comes near.
  if (n >= (1 << 30)) {
    return 1 << 30;
  }
  int power = 2;
  while (power <= n) {
    power *= 2;
  }
  return power;
}

int CPAVIPlayer::VolumeToHundredthsOfDb(float volume) {
  // The same law as every other sound of the game.
  return VolumeToMillibels(volume);
}

void CPAVIPlayer::PlayVideo(const std::string& name) {
  // The texture manager makes the player; one made here for want of it
  // lives as long as the kernel runs it. An existing player is used through
  // its plain pointer: a counted reference taken and dropped here would hand
  // an unowned player to the garbage collection.
  CPAVIPlayer* player = instance;
  CPRef<CPAVIPlayer> made;
  if (player == nullptr) {
    made = new CPAVIPlayer();
    player = made.Get();
  }
  player->Play(name);
  player->SetPriority(kVideoPriority);
  if (CPKernel* kernel = CPKernel::GetInstance()) {
    kernel->AddTask(CPRef<IPTask>(player));
  }
}

void CPAVIPlayer::StopVideo() {
  if (instance != nullptr) {
    instance->Stop();
  }
}

double CPAVIPlayer::ReadClockStep() {
  IClock& clock = GetClock();
  const int64_t frequency = clock.GetCounterFrequency();
  const int64_t counter = clock.GetCounter();
  const uint32_t milliseconds = clock.GetMilliseconds();
  double step = 0.0;
  if (frequency > 0) {
    step = static_cast<double>(counter - lastCounter) / static_cast<double>(frequency);
  } else {
    // Unsigned difference: right across the 32-bit wrap.
    step = static_cast<double>(static_cast<uint32_t>(milliseconds - lastMilliseconds)) / 1000.0;
  }
  lastCounter = counter;
  lastMilliseconds = milliseconds;
  return std::clamp(step, 0.0, kMaxClockStep);
}

void CPAVIPlayer::StartSound() {
  StopSound();
  if (!decoder->HasAudio() || AudioDevice::GetCurrentId() == 0) {
    return;
  }
  const int channels = decoder->GetAudioChannels();
  const int rate = decoder->GetAudioSampleRate();
  // The source is made again only for another device or another format.
  if (!sound->IsValid() || sound->GetChannels() != channels || sound->GetSampleRate() != rate) {
    if (!sound->Create(channels, rate)) {
      LOG_PRINT(0, "CPAVIPlayer: no sound for Data\\Video\\%s\n", fileName.c_str());
      return;
    }
  }
  sound->SetGain(MillibelsToGain(soundLevel));
}

void CPAVIPlayer::FeedSound() {
  if (!decoder->HasAudio() || !sound->IsValid()) {
    return;
  }
  if (decoder->GetAudioReadTime() >= clipTime + kSoundLead - kSoundPiece) {
    return;
  }
  soundSamples.clear();
  const int frames = decoder->ReadAudio(clipTime + kSoundLead, soundSamples);
  if (frames > 0) {
    sound->Queue(soundSamples.data(), frames);
  }
  // Starts the sound, or restarts it after it ran dry during a stall.
  sound->Play();
}

void CPAVIPlayer::StopSound() {
  sound->Stop();
}

bool CPAVIPlayer::IsSounding() const {
  return sound->IsPlaying();
}

void CPAVIPlayer::SendEnd() {
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByCategory("interface", "video_end", "");
  }
}
