#include "Core/Archive.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Platform/FileSystem.h"

namespace {

std::vector<CPArchive> archives;

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Walks the directory depth-first. Every length and count is checked against
// the bytes that remain, so a damaged directory stops the walk instead of
// sending it outside the buffer or into a huge loop.
class DirectoryParser {
 public:
  DirectoryParser(const uint8_t* bytes, size_t size, uint64_t dataStart, uint64_t fileSize,
                  std::unordered_map<std::string, ArchiveEntry>& entries)
      : bytes(bytes), size(size), dataStart(dataStart), fileSize(fileSize), entries(entries) {}

  // False when the walk had to stop; what was read before stays.
  bool ParseEntry(const std::string& parentPath, int depth) {
    if (depth > kArchiveMaxDepth) {
      return false;
    }
    uint32_t nameLength = 0;
    if (!ReadU32(nameLength) || nameLength > Remaining()) {
      return false;
    }
    const std::string name(reinterpret_cast<const char*>(bytes + position), nameLength);
    position += nameLength;
    uint32_t rawOffset = 0;
    uint32_t fileSizeField = 0;
    uint32_t childCount = 0;
    if (!ReadU32(rawOffset) || !ReadU32(fileSizeField) || !ReadU32(childCount)) {
      return false;
    }
    const std::string path = parentPath + name;
    if (path.size() > kArchiveMaxKeyLength) {
      return false;
    }
    const int32_t offset = static_cast<int32_t>(rawOffset);
    if (offset < 0) {
      // Each child needs at least an empty entry's bytes.
      if (childCount > Remaining() / kArchiveMinEntrySize) {
        return false;
      }
      const std::string childParent = path + "\\";
      for (uint32_t i = 0; i < childCount; ++i) {
        if (!ParseEntry(childParent, depth + 1)) {
          return false;
        }
      }
      return true;
    }
    const uint64_t absolute = dataStart + static_cast<uint64_t>(offset);
    if (absolute > fileSize || fileSizeField > fileSize - absolute) {
      // The data lies (partly) beyond the end of the file: drop this entry.
      droppedEntries = true;
      return true;
    }
    ArchiveEntry entry;
    entry.offset = absolute;
    entry.size = fileSizeField;
    entries[NormaliseKey(path)] = entry;
    return true;
  }

  bool DroppedEntries() const { return droppedEntries; }

 private:
  size_t Remaining() const { return size - position; }

  bool ReadU32(uint32_t& value) {
    if (Remaining() < 4) {
      return false;
    }
    value = ReadLittleEndian32(bytes + position);
    position += 4;
    return true;
  }

  const uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t position = 0;
  uint64_t dataStart = 0;
  uint64_t fileSize = 0;
  std::unordered_map<std::string, ArchiveEntry>& entries;
  bool droppedEntries = false;
};

// "game<N>.dat": the first four characters "game" and the last three "dat",
// compared as they stand; the character before "dat" is not looked at.
bool IsArchiveName(const std::string& name) {
  return name.size() >= 4 && name.compare(0, 4, "game") == 0 &&
         name.compare(name.size() - 3, 3, "dat") == 0;
}

// N is read from between "game" and the last four characters, the way atoi
// reads it ("game.dat" and "gamex.dat" give 0); huge numbers saturate.
int ArchiveNumber(const std::string& name) {
  if (name.size() < 8) {
    return 0;
  }
  const std::string middle = name.substr(4, name.size() - 8);
  return ParseInt(middle.c_str());
}

}  // namespace

// Both walk the buffer one key length at a time, so the inner loops are
// plain element-wise sums the compiler can vectorise.
void Scramble(uint8_t* bytes, size_t count) {
  for (size_t start = 0; start < count; start += kScrambleKeySize) {
    const size_t length = std::min(kScrambleKeySize, count - start);
    uint8_t* block = bytes + start;
    for (size_t i = 0; i < length; ++i) {
      block[i] = static_cast<uint8_t>(block[i] + kScrambleKey[i]);
    }
  }
}

void Unscramble(uint8_t* bytes, size_t count) {
  for (size_t start = 0; start < count; start += kScrambleKeySize) {
    const size_t length = std::min(kScrambleKeySize, count - start);
    uint8_t* block = bytes + start;
    for (size_t i = 0; i < length; ++i) {
      block[i] = static_cast<uint8_t>(block[i] - kScrambleKey[i]);
    }
  }
}

CPArchive::CPArchive(const std::string& path, int number) : path(path), number(number) {}

bool CPArchive::ReadDirectory() {
  entries.clear();
  damaged = false;
  ReadOnlyFile file;
  if (!file.Open(path)) {
    return false;
  }
  const uint64_t fileSize = file.GetSize();
  uint8_t header[kArchiveHeaderSize] = {};
  if (fileSize < kArchiveHeaderSize || !file.ReadAt(0, header, sizeof(header))) {
    return false;
  }
  if (ReadLittleEndian32(header) != kArchiveMagic) {
    return false;
  }
  const uint64_t directorySize = ReadLittleEndian32(header + 4);
  if (directorySize > fileSize - kArchiveHeaderSize) {
    return false;
  }
  std::vector<uint8_t> directory;
  try {
    directory.resize(static_cast<size_t>(directorySize));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!file.ReadAt(kArchiveHeaderSize, directory.data(), directory.size())) {
    return false;
  }
  Unscramble(directory.data(), directory.size());
  ParseDirectory(directory.data(), directory.size(), kArchiveHeaderSize + directorySize, fileSize);
  return true;
}

bool CPArchive::ParseDirectory(const uint8_t* directory, size_t directorySize, uint64_t dataStart,
                               uint64_t fileSize) {
  DirectoryParser parser(directory, directorySize, dataStart, fileSize, entries);
  const bool complete = parser.ParseEntry(std::string(), 0);
  if (!complete || parser.DroppedEntries()) {
    damaged = true;
  }
  return !damaged;
}

const ArchiveEntry* CPArchive::Find(const std::string& key) const {
  const auto found = entries.find(key);
  return found == entries.end() ? nullptr : &found->second;
}

HRESULT MountArchives() {
  UnmountArchives();
  CPFindFile find("Data\\*.*");
  if (FAILED(find.FindFirst())) {
    return S_OK;
  }
  bool failed = false;
  do {
    const std::string name = find.GetName();
    if (find.IsDirectory() || !IsArchiveName(name)) {
      continue;
    }
    archives.emplace_back("Data\\" + name, ArchiveNumber(name));
    CPArchive& archive = archives.back();
    if (!archive.ReadDirectory()) {
      LOG_PRINT(0, "Cannot read game archive\n");
      failed = true;
    } else if (archive.IsDamaged()) {
      LOG_PRINT(0, "Damaged game archive - %s\n", archive.GetPath().c_str());
      failed = true;
    }
  } while (find.FindNext());

  std::stable_sort(archives.begin(), archives.end(), [](const CPArchive& a, const CPArchive& b) {
    return a.GetNumber() > b.GetNumber();
  });
  return failed ? E_FAIL : S_OK;
}

void UnmountArchives() { archives.clear(); }

const std::vector<CPArchive>& GetArchives() { return archives; }

bool FindInArchives(const std::string& key, std::string& archivePath, uint64_t& offset,
                    uint32_t& size) {
  const std::string normalised = NormaliseKey(key);
  for (const CPArchive& archive : archives) {
    const ArchiveEntry* entry = archive.Find(normalised);
    if (entry != nullptr) {
      archivePath = archive.GetPath();
      offset = entry->offset;
      size = entry->size;
      return true;
    }
  }
  return false;
}
