#include "Sound/NAudio.h"

#include <system_error>

#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "Platform/Audio.h"
#include "Sound/PMusic.h"
#include "Sound/PSoundCache.h"

CNAudio* CNAudio::instance = nullptr;

namespace {

constexpr const char* kSoundListPath = "Data\\Sounds\\Sounds.dat";
// Most maps of the game ask for this many buckets.
constexpr size_t kSoundMapBuckets = 100;

}  // namespace

CNAudio::CNAudio() : sounds(kSoundMapBuckets) { instance = this; }

CNAudio::~CNAudio() {
  // A device still opening (Init never came) is waited for and closed.
  if (opening.valid()) {
    opening.get();
  }
  // The music's refill thread calls the device until its stream closes:
  // the stream goes first (the music task itself may outlive the manager).
  if (CPMusic* music = CPMusic::GetInstance()) {
    music->Close();
  }
  sounds.clear();
  cache.reset();
  // Sounds that are still referenced lose their buffers with the device.
  CNSound::ReleaseAllBuffers();
  device.reset();
  if (instance == this) {
    instance = nullptr;
  }
}

void CNAudio::Init(NativeWindow* mainWindow) {
  InitWithDevice(mainWindow, opening.valid() ? opening.get() : AudioDevice::OpenDefault(frequency));
}

void CNAudio::BeginOpenDevice() {
  if (opening.valid() || device) {
    return;
  }
  try {
    opening = std::async(std::launch::async, [rate = frequency] { return AudioDevice::OpenDefault(rate); });
  } catch (const std::system_error&) {
    // No thread to be had: Init opens the device itself.
  }
}

void CNAudio::InitWithDevice(NativeWindow* mainWindow, std::unique_ptr<AudioDevice> newDevice) {
  CNSound::SetGlobalVolume(soundVolume);
  if (CPMusic* music = CPMusic::GetInstance()) {
    music->SetVolume(musicVolume);
  }
  window = mainWindow;
  device = std::move(newDevice);
  // The cache exists either way, so that game code can always ask it for
  // sounds; without a device they are silent.
  cache = std::make_unique<CPSoundCache>();
  if (device) {
    device->SetListenerPosition(listener.position, listener.velocity);
    device->SetListenerOrientation(listener.top, listener.front);
  } else {
    LOG_PRINT(1, "CNAudio: no sound device could be opened; the game runs without sound\n");
  }
  // The list is read either way: game code that plays a listed name must
  // meet a (silent) sound, never null, on a machine without a sound card.
  ReadSoundList();
}

void CNAudio::ReadSoundList() {
  CPFile file(kSoundListPath, false);
  if (FAILED(file.Load())) {
    LOG_PRINT(0, "CNAudio: cannot read %s\n", kSoundListPath);
    return;
  }
  CPLineReader lines(file.GetData(), file.GetSize());
  std::string line;
  while (lines.ReadLine(line)) {
    CPTokenizer tokens(line, ";", true);
    std::string name;
    std::string fileName;
    std::string flag;
    tokens.NextToken(name);
    tokens.NextToken(fileName);
    tokens.NextToken(flag);
    ToLowerString(flag);
    // Every listed name gets a buffer of its own.
    sounds[name] = LoadSound(fileName, flag == "3d", true);
  }
}

CPRef<CNSound> CNAudio::GetSound(const std::string& name) const {
  const auto found = sounds.find(name);
  return found != sounds.end() ? found->second : CPRef<CNSound>();
}

void CNAudio::PlaySoundByName(const std::string& name, bool loop) {
  const CPRef<CNSound> sound = GetSound(name);
  if (!sound) {
    return;
  }
  if (sound->IsPlaying() && !loop) {
    sound->Stop();
    sound->Rewind();
  }
  sound->Play(0, loop ? DSBPLAY_LOOPING : 0);
}

void CNAudio::PlaySoundAt(const std::string& name, const Vec3& position) {
  const CPRef<CNSound> sound = GetSound(name);
  if (!sound) {
    return;
  }
  SetSoundPosition(sound.Get(), position, Vec3(0.0f, 0.0f, 0.0f));
  if (sound->IsPlaying()) {
    sound->Stop();
    sound->Rewind();
  }
  sound->Play(0, 0);
}

void CNAudio::StopSoundByName(const std::string& name) {
  const CPRef<CNSound> sound = GetSound(name);
  if (!sound) {
    return;
  }
  sound->Stop();
  sound->Rewind();
}

CPRef<CNSound> CNAudio::LoadSound(const std::string& fileName, bool threeD, bool newInstance) {
  if (!cache) {
    // Asked before the start: a silent sound that nobody shares.
    return CPRef<CNSound>(new CNSound(std::string(), threeD ? SOUND_MODE_3D : SOUND_MODE_PLAIN));
  }
  return cache->LoadSound(fileName, threeD ? SOUND_MODE_3D : SOUND_MODE_PLAIN, newInstance);
}

void CNAudio::SetSoundPosition(CNSound* sound, const Vec3& position, const Vec3& velocity) {
  if (sound != nullptr) {
    sound->SetPosition(position, velocity);
  }
}

void CNAudio::SetSoundDistances(CNSound* sound, float minDistance, float maxDistance) {
  if (sound != nullptr) {
    sound->SetDistances(minDistance, maxDistance);
  }
}

void CNAudio::SetListenerPosition(const Vec3& position, const Vec3& velocity) {
  listener.position = position;
  listener.velocity = velocity;
  if (device) {
    device->SetListenerPosition(position, velocity);
  }
}

void CNAudio::SetListenerOrientation(const Vec3& top, const Vec3& front) {
  listener.top = top;
  listener.front = front;
  if (device) {
    device->SetListenerOrientation(top, front);
  }
}

void CNAudio::SetSoundVolume(float volume) {
  soundVolume = volume;
  CNSound::SetGlobalVolume(volume);
}

void CNAudio::SetMusicVolume(float volume) {
  musicVolume = volume;
  if (CPMusic* music = CPMusic::GetInstance()) {
    music->SetVolume(volume);
  }
}

void CNAudio::ClearSounds() {
  sounds.clear();
  if (cache) {
    cache->UnloadAll();
  }
}
