#pragma once
// The sound manager: the sound device, the 3-D listener, the game's named
// sounds from "Data\Sounds\Sounds.dat" and the sound and music volumes.
//
// Without a sound device the game runs on silently: every sound it asks for,
// the listed names included, exists and plays nothing.
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

#include "Core/MMObject.h"
#include "Platform/Maths.h"
#include "Sound/NSound.h"

class AudioDevice;
class CPSoundCache;
struct NativeWindow;

// The listener as last set, in game coordinates.
struct ListenerParameters {
  Vec3 position;
  Vec3 velocity;
  Vec3 top{0.0f, 1.0f, 0.0f};
  Vec3 front{0.0f, 0.0f, 1.0f};
};

class CNAudio {
 public:
  CNAudio();
  virtual ~CNAudio();
  CNAudio(const CNAudio&) = delete;
  CNAudio& operator=(const CNAudio&) = delete;

  static CNAudio* GetInstance() { return instance; }

  // Applies the stored volumes, opens the system's sound device and reads
  // the sound list. Failures only reach the log.
  void Init(NativeWindow* window);
  // Starts opening the system's sound device on a thread of its own, with
  // the sample rate the settings hold now; Init then takes that device
  // instead of opening one. Opening a device takes long (the mixer is set
  // up), and nothing sounds before Init, so start-up need not wait for it.
  void BeginOpenDevice();
  // The same with a device the caller opened (a loopback device in tests);
  // a null device is the no-sound-card case.
  void InitWithDevice(NativeWindow* window, std::unique_ptr<AudioDevice> device);

  // The named sound, or null for a name the sound list does not have (the
  // name is not kept).
  CPRef<CNSound> GetSound(const std::string& name) const;
  // Forwards to the sound cache.
  CPRef<CNSound> LoadSound(const std::string& fileName, bool threeD, bool newInstance);
  // Plays the named sound: looped, or once from its start (a playing one is
  // stopped and rewound first). A name the sound list lacks plays nothing.
  void PlaySoundByName(const std::string& name, bool loop);
  // Plays the named sound once from its start at a place in the world
  // (standing still there); nothing for an unknown name.
  void PlaySoundAt(const std::string& name, const Vec3& position);
  // Stops the named sound and rewinds it; nothing for an unknown name.
  void StopSoundByName(const std::string& name);
  // Place a 3-D sound; plain sounds are left alone.
  void SetSoundPosition(CNSound* sound, const Vec3& position, const Vec3& velocity);
  void SetSoundDistances(CNSound* sound, float minDistance, float maxDistance);
  void SetListenerPosition(const Vec3& position, const Vec3& velocity);
  void SetListenerOrientation(const Vec3& top, const Vec3& front);
  // Store the setting and apply it at once.
  void SetSoundVolume(float volume);
  void SetMusicVolume(float volume);

  // Shut-down: empties the name map and unloads the cached sounds.
  void ClearSounds();

  AudioDevice* GetDevice() const { return device.get(); }
  const ListenerParameters& GetListener() const { return listener; }
  const std::unordered_map<std::string, CPRef<CNSound>>& GetSoundMap() const { return sounds; }
  // Reads the sound list; done by Init, public for the tools and tests.
  void ReadSoundList();

 private:
  static CNAudio* instance;
  NativeWindow* window = nullptr;
  std::unique_ptr<AudioDevice> device;
  std::future<std::unique_ptr<AudioDevice>> opening;
  std::unique_ptr<CPSoundCache> cache;
  ListenerParameters listener;
  std::unordered_map<std::string, CPRef<CNSound>> sounds;
};
