/*
 * Loads a whole file into memory and reads it back through a cursor, builds a file in memory and
 * writes it out in one go, and lists the entries of a folder that match a wildcard. CPFile::Load
 * first tries the loose file under the path as given, then the archives under a key made from the
 * lower-cased path, and unscrambles what it reads. Read, ReadInt, ReadFloat and ReadString then
 * take bytes from the cursor and never read past the end. CPFileWriter writes ints and strings in
 * the same little-endian, length-prefixed layout that CPFile reads, and Save writes the whole
 * buffer. CPFindFile lists the folder once in FindFirst, and FindNext then steps through the
 * matches.
 */
#include "Core/File.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "Core/Archive.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Platform/FileSystem.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Sizes the buffer for a whole file; false when there is not that much memory.
bool ResizeFor(std::vector<uint8_t>& data, uint64_t size) {
  // The check stops a size that does not fit in size_t from being cut short by the cast; a failed
  // allocation is caught and reported as false rather than thrown.
  if (size > data.max_size()) {
    return false;
  }
  try {
    data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// path is lower-cased to form the archive key, while givenPath keeps the caller's case for opening
// the loose file.
CPFile::CPFile(const std::string& path, bool scrambled) : path(path), givenPath(path), scrambled(scrambled) {
  ToLowerString(this->path);
}

// Every size is at most UINT64_MAX, so nothing is refused for its size.
HRESULT CPFile::Load() { return Load(UINT64_MAX); }

HRESULT CPFile::Load(uint64_t largest) {
  // Clearing first means any failure below leaves GetSize at 0.
  data.clear();
  const auto tooLarge = [this, largest](uint64_t size) {
    if (size <= largest) {
      return false;
    }
    LOG_PRINT(0, "File - %s is larger than %llu bytes, not read\n", path.c_str(),
              static_cast<unsigned long long>(largest));
    return true;
  };

  // A loose file wins over the archives. Only regular files count: a folder
  // of the same name is not a file.
  ReadOnlyFile loose;
  if (loose.Open(givenPath)) {
    if (tooLarge(loose.GetSize())) {
      return E_FAIL;
    }
    if (!ResizeFor(data, loose.GetSize()) || !loose.ReadAt(0, data.data(), data.size())) {
      data.clear();
      LOG_PRINT(0, "Unknown error in file - %s\n", path.c_str());
      return E_FAIL;
    }
    if (scrambled) {
      Unscramble(data.data(), data.size());
    }
    return S_OK;
  }

  // Archived files are always scrambled, whatever the caller asked for.
  const std::string key = NormaliseKey(path);
  // The first archive that has the key decides the result, except that an archive that cannot be
  // opened is passed over for the next one.
  for (const CPArchive& archive : GetArchives()) {
    const ArchiveEntry* entry = archive.Find(key);
    if (entry == nullptr) {
      continue;
    }
    ReadOnlyFile archiveFile;
    if (!archiveFile.Open(archive.GetPath())) {
      LOG_PRINT(0, "File - %s not found\n", path.c_str());
      continue;
    }
    if (tooLarge(entry->size)) {
      return E_FAIL;
    }
    if (!ResizeFor(data, entry->size) || !archiveFile.ReadAt(entry->offset, data.data(), data.size())) {
      data.clear();
      LOG_PRINT(0, "Unknown error in file - %s\n", path.c_str());
      return E_FAIL;
    }
    Unscramble(data.data(), data.size());
    return S_OK;
  }
  // Reached when there is no loose file and no archive has an entry for the key.
  return E_FAIL;
}

void CPFile::Read(void* destination, size_t count) {
  if (count == 0) {
    return;
  }
  uint8_t* out = static_cast<uint8_t*>(destination);
  // For example, with 10 bytes and the cursor at 8, a read of 4 bytes copies 2 and zeros 2, sets
  // overrun, and leaves the cursor at 10.
  const size_t available = std::min(count, GetBytesLeft());
  if (available > 0) {
    std::memcpy(out, data.data() + cursor, available);
  }
  if (available < count) {
    // A truncated or damaged file: what is missing reads as zeros.
    std::memset(out + available, 0, count - available);
    overrun = true;
    cursor = data.size();
  } else {
    cursor += available;
  }
}

int32_t CPFile::ReadInt() {
  uint8_t bytes[4] = {};
  Read(bytes, sizeof(bytes));
  // The bytes are put together explicitly, so bytes 01 00 00 00 give 1 whatever the host's byte
  // order.
  const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                         (static_cast<uint32_t>(bytes[2]) << 16) |
                         (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}

float CPFile::ReadFloat() { return std::bit_cast<float>(ReadInt()); }

std::string CPFile::ReadString() {
  // The length is taken as unsigned, so a stored negative value becomes huge and is then cut down
  // to the bytes that are left.
  const uint32_t length = static_cast<uint32_t>(ReadInt());
  const size_t left = GetBytesLeft();
  size_t count = length;
  if (count > left) {
    // Never trust a length past the end: take what is there.
    count = left;
    overrun = true;
  }
  std::string text;
  if (count > 0) {
    text.assign(reinterpret_cast<const char*>(data.data() + cursor), count);
  }
  cursor = std::min(cursor, data.size()) + count;
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) {
    text.resize(zero);
  }
  return text;
}

CPFileWriter::CPFileWriter(const std::string& path, bool scrambled) : path(path), scrambled(scrambled) {}

void CPFileWriter::Write(const void* bytes, size_t count) {
  if (count == 0) {
    return;
  }
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  buffer.insert(buffer.end(), in, in + count);
}

void CPFileWriter::WriteInt(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
  Write(bytes, sizeof(bytes));
}

void CPFileWriter::WriteFloat(float value) { WriteInt(std::bit_cast<int32_t>(value)); }

void CPFileWriter::WriteString(const std::string& text) {
  // The 32-bit length prefix matches what ReadString expects.
  WriteInt(static_cast<int32_t>(static_cast<uint32_t>(text.size())));
  Write(text.data(), text.size());
}

HRESULT CPFileWriter::Save() {
  // Scramble a copy, so the buffer stays plain and a retried save writes the
  // same bytes.
  std::vector<uint8_t> bytes = buffer;
  if (scrambled) {
    Scramble(bytes.data(), bytes.size());
  }
  std::string why;
  if (!WriteFileReplacing(path, bytes, &why)) {
    LOG_PRINT(0, "File - %s not written: %s\n", path.c_str(), why.c_str());
    return E_FAIL;
  }
  return S_OK;
}

CPFindFile::CPFindFile(const std::string& pattern) : pattern(pattern) {}

HRESULT CPFindFile::FindFirst() {
  entries.clear();
  index = 0;
  name.clear();
  directory = false;

  // The pattern is a folder followed by a wildcard name: "Data\\*.*".
  size_t split = std::string::npos;
  // The scan runs back from the end to find the last separator of either kind. For "Data\\*.*"
  // this gives split 4, folder "Data\\" and wildcard "*.*". With no separator, the folder is empty
  // and the whole pattern is the wildcard.
  for (size_t i = pattern.size(); i > 0; --i) {
    if (IsSeparator(pattern[i - 1])) {
      split = i - 1;
      break;
    }
  }
  const std::string folder = split == std::string::npos ? std::string() : pattern.substr(0, split + 1);
  const std::string wildcard = split == std::string::npos ? pattern : pattern.substr(split + 1);
  // A pattern that ends in a separator leaves an empty wildcard and is refused.
  if (wildcard.empty()) {
    return E_FAIL;
  }

  std::vector<DirectoryEntry> listing;
  if (!ListDirectory(folder, listing)) {
    return E_FAIL;
  }
  for (DirectoryEntry& item : listing) {
    if (MatchWildcard(wildcard, item.name)) {
      Entry entry;
      entry.name = std::move(item.name);
      entry.directory = item.isDirectory;
      entries.push_back(std::move(entry));
    }
  }
  // When nothing matches, name stays empty and directory stays false.
  if (entries.empty()) {
    return E_FAIL;
  }
  name = entries[0].name;
  directory = entries[0].directory;
  return S_OK;
}

bool CPFindFile::FindNext() {
  // This also covers an empty list: 0 + 1 >= 0, so FindNext returns false after a failed
  // FindFirst.
  if (index + 1 >= entries.size()) {
    return false;
  }
  ++index;
  name = entries[index].name;
  directory = entries[index].directory;
  return true;
}
