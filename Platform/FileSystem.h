#pragma once
// The file system at the OS boundary.
//
// Game paths were written for a case-insensitive file system with backslash
// separators ("Data\\Meshes\\Car.rdf"). Every function here takes such a path
// (either separator, any case, relative to the current directory or absolute)
// and resolves it against the disk one component at a time: an exact match
// wins, otherwise the first case-insensitive match in name order. Folding is
// ASCII only; bytes of 128 and up must match exactly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The real path on disk for a game path ("Data/Meshes/car.rdf"), or empty
// when some component does not exist. Repeated separators collapse; a
// trailing separator is dropped.
std::string ResolvePath(const std::string& path);

// True when the path resolves to anything (file, folder, other).
bool PathExists(const std::string& path);
// True only for a regular file (or a link to one): a folder is not a file,
// even though the C library opens one for reading on this system.
bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);

// Reads a whole regular file; false when it is missing, not a regular file,
// or cannot be read completely.
bool ReadRegularFile(const std::string& path, std::vector<uint8_t>& bytes);

// A regular file opened for reading at explicit offsets (archives read one
// entry at a time out of a large file).
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Resolves and opens the path; false when it is missing or not a regular file.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return descriptor >= 0; }
  // The size when opened.
  uint64_t GetSize() const { return size; }
  // Reads exactly count bytes at offset; false on any error or a short read.
  bool ReadAt(uint64_t offset, void* destination, size_t count) const;

 private:
  int descriptor = -1;
  uint64_t size = 0;
};

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
};

// The entries of a folder sorted by name (byte order), without "." and "..".
// False when the folder does not resolve or cannot be read.
bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries);
// The same; a missing folder gives an empty list.
std::vector<DirectoryEntry> ListDirectory(const std::string& folder);

// Matches a file name against a pattern: "*" any run of characters, "?"
// exactly one, case-insensitive (ASCII), and a pattern ending in ".*" also matches names without that extension, so
// "*.*" matches every name, with or without a dot.
bool MatchWildcard(const std::string& pattern, const std::string& name);

// Writes a whole file through a temporary file in the same folder that is
// then renamed over the target, so the old file survives a failed write. The
// folder is resolved like any game path, and an existing file whose name
// differs only in case is replaced under its existing name. False when the
// folder is missing or any write, flush, close or rename fails; the
// temporary is removed then, and why (when asked for) says what failed, with
// the system's words for the step that failed ("No space left on device").
bool WriteFileReplacing(const std::string& path, const void* bytes, size_t count, std::string* why = nullptr);
bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why = nullptr);

// The name of the temporary file a write of the target name goes through:
// ".<name>.tmp<pid>_<number>", the name cut short so that the whole stays
// within the longest name a folder takes (255 bytes).
std::string TemporaryFileName(const std::string& targetName, long pid, unsigned number);
// The pid in a name made by TemporaryFileName, or -1 for any other name.
long TemporaryFileOwner(const std::string& name);
// Removes from a folder the temporary files that writes cut short (a crash,
// a kill, a power cut) left behind: those of processes that are gone, and
// this process's own number (nothing is being written while the game
// starts). Another running copy's are left alone. The number removed.
int RemoveLeftoverTemporaries(const std::string& folder);

// Renames a file to its name followed by the mark ("scores.dat.damaged"),
// or by the mark and 2, 3... up to 99 when that name is taken; never over an
// existing file. The new real path, or empty when the file is missing or
// could not be renamed.
std::string KeepAside(const std::string& path, const std::string& mark);

// Makes a folder and any missing folders above it. Each component that
// already exists is found the way ResolvePath finds it, whatever its case, so
// "DATA\\Saves" lands in an existing "Data". True when the folder exists
// afterwards; false when something of that name is not a folder or cannot be
// made, and why (when asked for) says which and why.
bool MakeFolders(const std::string& path, std::string* why = nullptr);

// For names that come from scripts and data files: false for an empty name,
// an absolute path, a drive or stream name (any ":"), a ".." component, or an
// embedded zero byte.
bool IsSafeRelativePath(const std::string& name);

// Script file access. Scripts come with levels and mods, so they read only
// inside the game folder (the current directory), judged on the real path
// with every link resolved: a link inside the folder cannot lead out of it.
// The real path of a regular file that a script may read, or empty when the
// name is unsafe, names nothing, is not a regular file or lies outside.
std::string ResolveScriptReadPath(const std::string& path);
// True when a real path (absolute, links resolved) is the real folder or
// lies below it.
bool IsInsideFolder(const std::string& realPath, const std::string& realFolder);

// The form of archive and cache keys: ASCII lower case, "/" turned into "\\",
// repeated separators collapsed ("Data//Meshes/Car.rdf" -> "data\\meshes\\car.rdf").
std::string NormaliseKey(const std::string& path);
