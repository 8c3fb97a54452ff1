#pragma once
// Makes every sound from its WAVE file in "Data\Sounds" and shares one sound
// among the requests for the same file unless a new one is asked for.
#include <string>
#include <vector>

#include "Core/MMObject.h"
#include "Sound/NSound.h"

class CPSoundCache {
 public:
  struct Entry {
    std::string fileName;
    CPRef<CNSound> sound;
  };

  CPSoundCache();
  virtual ~CPSoundCache();
  CPSoundCache(const CPSoundCache&) = delete;
  CPSoundCache& operator=(const CPSoundCache&) = delete;

  static CPSoundCache* GetInstance() { return instance; }

  // The cached sound of that file (exact, case-sensitive name) unless a new
  // instance is asked for; otherwise a new sound, remembered in the cache.
  // 3-D sounds (mode 1) get the default distances 40 and 50. A sound whose
  // file cannot be used plays nothing, and so does every sound when there
  // is no sound device.
  CPRef<CNSound> LoadSound(const std::string& fileName, int mode, bool newInstance);
  // Stops every cached sound and forgets them (shut-down).
  void UnloadAll();
  // Every sound the cache made, in creation order.
  const std::vector<Entry>& GetEntries() const { return entries; }

 private:
  static CPSoundCache* instance;
  std::vector<Entry> entries;
};
