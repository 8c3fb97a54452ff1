#pragma once
// Data archives ("Data\\game<N>.dat") and the additive scrambler that hides
// their contents, the save games and the score table.
//
// An archive holds a little-endian header (magic, directory size D), the
// scrambled directory of D bytes, and the scrambled file data. The directory
// is one root entry written depth-first; each entry is a name length, the
// name, an offset (negative for a folder, otherwise relative to the start of
// the file data), a size and a child count. Keys are the entries' paths
// joined with backslashes and lower-cased.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Types.h"

constexpr size_t kScrambleKeySize = 1933;
extern const uint8_t kScrambleKey[kScrambleKeySize];

// In place: byte i becomes byte i + key[i mod 1933] (mod 256). The key
// position restarts at 0 for every buffer.
void Scramble(uint8_t* bytes, size_t count);
// In place: byte i becomes byte i - key[i mod 1933] (mod 256).
void Unscramble(uint8_t* bytes, size_t count);

constexpr uint32_t kArchiveMagic = 0xAF1627C4u;
// Magic and directory size.
constexpr uint64_t kArchiveHeaderSize = 8;
// Name length, offset, size and child count of an entry with an empty name.
constexpr uint64_t kArchiveMinEntrySize = 16;
// Deeper folders or longer keys than these are treated as damage: no game
// path comes near them, and they bound the work a damaged directory can cause.
constexpr int kArchiveMaxDepth = 64;
constexpr size_t kArchiveMaxKeyLength = 1024;

struct ArchiveEntry {
  // Absolute position of the file's first byte in the archive file.
  uint64_t offset = 0;
  uint32_t size = 0;
};

class CPArchive {
 public:
  CPArchive(const std::string& path, int number);

  // Opens the archive and reads its directory. False when the file cannot be
  // opened, has the wrong magic, or its directory does not fit in the file;
  // the archive then stays empty. A directory damaged further in keeps the
  // entries read before the damage and sets the damaged flag.
  bool ReadDirectory();

  // Parses an unscrambled directory. dataStart is 8 + D; entries whose data
  // would run past fileSize are dropped. False when the directory is damaged.
  bool ParseDirectory(const uint8_t* directory, size_t directorySize, uint64_t dataStart,
                      uint64_t fileSize);

  const std::string& GetPath() const { return path; }
  int GetNumber() const { return number; }
  bool IsDamaged() const { return damaged; }
  size_t GetEntryCount() const { return entries.size(); }
  // The entry of a key in the archive's lower-case backslash form, or null.
  const ArchiveEntry* Find(const std::string& key) const;

 private:
  std::string path;
  int number = 0;
  bool damaged = false;
  std::unordered_map<std::string, ArchiveEntry> entries;
};

// Mounts every "Data\\game<N>.dat" of the current directory, highest N first.
// E_FAIL when some archive could not be read or was damaged (it is logged and
// stays in the list, empty or partial); S_OK otherwise, also when there are
// none. Mounting again replaces the list.
HRESULT MountArchives();
// Forgets every mounted archive.
void UnmountArchives();
// The mounted archives in lookup order.
const std::vector<CPArchive>& GetArchives();

// The first mounted archive that holds the key (any case, either separator):
// its path and the entry's absolute offset and size.
bool FindInArchives(const std::string& key, std::string& archivePath, uint64_t& offset,
                    uint32_t& size);
