#pragma once
// Whole-file reading (loose files first, then the mounted archives), whole-file
// writing, and directory enumeration.
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Types.h"

class CPFile {
 public:
  // The path is relative to the game folder; it is kept lower-cased. A
  // loose file is looked for under the path as given, as the writer and the
  // existence checks look for it: with two names that differ only in case
  // (a stray "data" beside "Data", "actions.cfg" beside "Actions.cfg") all
  // of them reach the same file.
  CPFile(const std::string& path, bool scrambled);

  // Reads the whole file again; the cursor is not reset.
  HRESULT Load();
  // The same, but a file larger than the given number of bytes is refused
  // (E_FAIL, with a log line) without being read.
  HRESULT Load(uint64_t largest);

  const uint8_t* GetData() const { return data.data(); }
  size_t GetSize() const { return data.size(); }
  const std::string& GetPath() const { return path; }

  // Reads from the cursor. Past the end they copy what is left, fill the rest
  // with zeros, and set the overrun flag.
  void Read(void* destination, size_t count);
  int32_t ReadInt();
  float ReadFloat();
  // A 4-byte length, then the bytes; cut at the first zero byte inside.
  std::string ReadString();

  size_t GetPosition() const { return cursor; }
  size_t GetBytesLeft() const { return cursor < data.size() ? data.size() - cursor : 0; }
  bool HasOverrun() const { return overrun; }

 private:
  std::string path;
  std::string givenPath;
  bool scrambled = false;
  std::vector<uint8_t> data;
  size_t cursor = 0;
  bool overrun = false;
};

class CPFileWriter {
 public:
  CPFileWriter(const std::string& path, bool scrambled);

  void Write(const void* bytes, size_t count);
  void WriteInt(int32_t value);
  void WriteFloat(float value);
  void WriteString(const std::string& text);
  // Writes the whole buffer (scrambled when flagged) through a temporary file
  // that replaces the target; E_FAIL when anything fails, with a log line
  // that says what failed and why.
  HRESULT Save();

  const std::vector<uint8_t>& GetBuffer() const { return buffer; }

 private:
  std::string path;
  bool scrambled = false;
  std::vector<uint8_t> buffer;
};

// Enumerates a folder pattern such as "Data\\*.*" in name order.
class CPFindFile {
 public:
  explicit CPFindFile(const std::string& pattern);

  HRESULT FindFirst();
  bool FindNext();
  const std::string& GetName() const { return name; }
  bool IsDirectory() const { return directory; }

 private:
  struct Entry {
    std::string name;
    bool directory = false;
  };

  std::string pattern;
  std::vector<Entry> entries;
  size_t index = 0;
  std::string name;
  bool directory = false;
};
