/*
 * Creates sounds for files under "Data\Sounds" and keeps each one with its requested name in a
 * vector, so later requests for that name share the first sound made. UnloadAll stops every entry
 * and then drops them all; the destructor only drops them.
 */
#include "Sound/PSoundCache.h"

#include "Core/Log.h"
#include "Platform/Audio.h"
#include "Platform/FileSystem.h"
#include "Sound/NAudio.h"

CPSoundCache* CPSoundCache::instance = nullptr;

CPSoundCache::CPSoundCache() { instance = this; }

CPSoundCache::~CPSoundCache() {
  entries.clear();
  if (instance == this) {
    instance = nullptr;
  }
}

CPRef<CNSound> CPSoundCache::LoadSound(const std::string& fileName, int mode, bool newInstance) {
  // The search is linear and the first match wins, so after a newInstance request adds a second
  // entry for a name, plain requests still get the earliest one.
  if (!newInstance) {
    for (const Entry& entry : entries) {
      if (entry.fileName == fileName) {
        return entry.sound;
      }
    }
  }
  // Names come from data files: nothing outside "Data\Sounds" is opened.
  std::string path;
  if (IsSafeRelativePath(fileName)) {
    path = "Data\\Sounds\\" + fileName;
  } else {
    LOG_PRINT(0, "CPSoundCache: refused sound file name \"%s\"\n", fileName.c_str());
  }
  // A refused name still gets a sound, made without a path and cached under that name like any
  // other.
  CPRef<CNSound> sound(new CNSound(path, mode));
  entries.push_back(Entry{fileName, sound});
  if (mode == SOUND_MODE_3D) {
    if (CNAudio* audio = CNAudio::GetInstance()) {
      audio->SetSoundDistances(sound.Get(), kDefaultMinDistance, kDefaultMaxDistance);
    } else {
      sound->SetDistances(kDefaultMinDistance, kDefaultMaxDistance);
    }
  }
  return sound;
}

void CPSoundCache::UnloadAll() {
  if (entries.empty()) {
    return;
  }
  LOG_PRINT(3, "%d sounds found in memory\n", static_cast<int>(entries.size()));
  for (Entry& entry : entries) {
    if (entry.sound) {
      entry.sound->Stop();
    }
  }
  entries.clear();
  LOG_PRINT(3, "sounds unloaded from memory successfully\n");
}
