// Named sounds played once, the music played once, and the volumes. A sound
// or a track that cannot be found plays nothing and tells the script nothing.
#include "Game/Script/SoundFunctions.h"

#include <string>

#include "Core/Settings.h"
#include "Game/Script/OptionsFunctions.h"
#include "Sound/NAudio.h"
#include "Sound/PMusic.h"
#include "Sound/PSoundCache.h"

namespace {

// Plays a named sound once from its start, at a position when one is given:
// a sound still playing starts over.
void PlayNamedSound(const std::string& name, const Vec3* position) {
  CNAudio* audio = CNAudio::GetInstance();
  if (audio == nullptr) {
    return;
  }
  CPRef<CNSound> sound = audio->GetSound(name);
  if (!sound) {
    return;
  }
  if (position != nullptr) {
    audio->SetSoundPosition(sound.Get(), *position, Vec3());
  }
  if (sound->IsPlaying()) {
    sound->Stop();
    sound->Rewind();
  }
  sound->Play(0, 0);
}

}  // namespace

// PlaySpecialSound3D(name, x, y, z)
int LuaPlaySpecialSound3D(lua_State* state) {
  const std::string name(CheckText(state, 1));
  const Vec3 position(static_cast<float>(ReadNumber(state, 2)), static_cast<float>(ReadNumber(state, 3)),
                      static_cast<float>(ReadNumber(state, 4)));
  PlayNamedSound(name, &position);
  return 0;
}

// PlaySpecialSound(name)
int LuaPlaySpecialSound(lua_State* state) {
  const std::string name(CheckText(state, 1));
  PlayNamedSound(name, nullptr);
  return 0;
}

// StopSounds(): every cached sound stops and goes back to its start, then
// every live sound stops.
int LuaStopSounds(lua_State*) {
  if (CPSoundCache* cache = CPSoundCache::GetInstance()) {
    for (const CPSoundCache::Entry& entry : cache->GetEntries()) {
      if (entry.sound) {
        entry.sound->Stop();
        entry.sound->Rewind();
      }
    }
  }
  for (CNSound* sound : CNSound::GetLiveSounds()) {
    sound->Stop();
  }
  return 0;
}

// PlayMusicNoLoop(file): the track plays once, from now.
int LuaPlayMusicNoLoop(lua_State* state) {
  const std::string track(ReadText(state, 1));
  if (CPMusic* music = CPMusic::GetInstance()) {
    music->Play(track, false);
    music->Start();
  }
  return 0;
}

// GetMusicName(): the last track asked for, as it was asked for.
int LuaGetMusicName(lua_State* state) {
  const CPMusic* music = CPMusic::GetInstance();
  const std::string name = music != nullptr ? music->GetFileName() : std::string();
  PushText(state, name);
  return 1;
}

int LuaGetSoundVolume(lua_State* state) {
  lua_pushnumber(state, soundVolume);
  return 1;
}

// SetSoundVolume(volume): kept in the settings and heard at once; a value
// that is not finite or lies outside 0 to 1 is refused.
int LuaSetSoundVolume(lua_State* state) {
  float volume = 0.0f;
  if (!ReadKeptSettingValue(state, 1, "SetSoundVolume", "soundVolume", volume)) {
    return 0;
  }
  if (CNAudio* audio = CNAudio::GetInstance()) {
    audio->SetSoundVolume(volume);
  } else {
    soundVolume = volume;
  }
  return 0;
}

int LuaGetMusicVolume(lua_State* state) {
  lua_pushnumber(state, musicVolume);
  return 1;
}

// SetMusicVolume(volume): kept in the settings and heard at once; a value
// that is not finite or lies outside 0 to 1 is refused.
int LuaSetMusicVolume(lua_State* state) {
  float volume = 0.0f;
  if (!ReadKeptSettingValue(state, 1, "SetMusicVolume", "musicVolume", volume)) {
    return 0;
  }
  if (CNAudio* audio = CNAudio::GetInstance()) {
    audio->SetMusicVolume(volume);
  } else {
    musicVolume = volume;
  }
  return 0;
}
