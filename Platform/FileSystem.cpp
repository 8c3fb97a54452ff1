/*
 * Resolves game paths (either separator, any case) against the disk one component at a time, and
 * builds on that the engine's file operations: type checks, whole-file and offset reads, sorted
 * listings, wildcard matching, replacing writes, folder creation, moving a file aside and
 * confining script reads to the game folder. ResolvePath calls FindNameInFolder for each
 * component, which tries the exact name with lstat and reads the whole folder only on a miss.
 * Replacing writes go through temporary names built from the pid and a process-wide atomic
 * counter, which RemoveLeftoverTemporaries later parses to tell a dead writer's files from a live
 * one's. Failures come back as false or an empty string, with an optional reason built from errno.
 */
#include "Platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <new>
#include <system_error>

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters fold, so bytes of 128 and up must be equal to match.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// Runs of separators give no empty components, so "\\a//b\\" gives {"a", "b"}; the leading
// separator is lost, so callers test path[0] themselves to know a path is absolute.
std::vector<std::string> SplitComponents(const std::string& path) {
  std::vector<std::string> components;
  std::string current;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!current.empty()) {
        components.push_back(current);
        current.clear();
      }
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) {
    components.push_back(current);
  }
  return components;
}

// An empty folder stands for the current directory and keeps the result relative; a folder of "/"
// gives "/name", not "//name".
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) {
    return name;
  }
  if (folder.back() == '/') {
    return folder + name;
  }
  return folder + "/" + name;
}

// lstat does not follow links, so a link whose target is gone still counts as existing here.
bool EntryExists(const std::string& realPath) {
  struct stat info {};
  return lstat(realPath.c_str(), &info) == 0;
}

// The raw entries of a real folder, unsorted, without "." and "..".
bool ReadFolder(const std::string& realFolder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* folder = opendir(realFolder.empty() ? "." : realFolder.c_str());
  if (folder == nullptr) {
    return false;
  }
  for (;;) {
    // readdir returns null both at the end and on an error; only errno, reset before each call and
    // checked after the loop, tells them apart.
    errno = 0;
    const dirent* entry = readdir(folder);
    if (entry == nullptr) {
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    DirectoryEntry item;
    item.name = name;
    if (entry->d_type == DT_DIR) {
      item.isDirectory = true;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // Links count as what they point to; some file systems give no type.
      struct stat info {};
      item.isDirectory = stat(JoinPath(realFolder, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    entries.push_back(std::move(item));
  }
  const bool ok = errno == 0;
  closedir(folder);
  return ok;
}

// The name in a real folder that a game name refers to: the exact name when
// it exists, else the first case-insensitive match in name order, else empty.
std::string FindNameInFolder(const std::string& realFolder, const std::string& name) {
  // The exact name costs one lstat; the folder is read only when it misses.
  if (EntryExists(JoinPath(realFolder, name))) {
    return name;
  }
  std::vector<DirectoryEntry> entries;
  if (!ReadFolder(realFolder, entries)) {
    return std::string();
  }
  std::string best;
  for (const DirectoryEntry& entry : entries) {
    // The smallest name in byte order wins, so with "Car.rdf" and "CAR.rdf" on disk a request for
    // "car.rdf" gets "CAR.rdf", as 'A' sorts before 'a'.
    if (EqualsNoCase(entry.name, name) && (best.empty() || entry.name < best)) {
      best = entry.name;
    }
  }
  return best;
}

bool StatResolved(const std::string& path, struct stat& info) {
  const std::string real = ResolvePath(path);
  return !real.empty() && stat(real.c_str(), &info) == 0;
}

// Example: "a*c" against "abbc": after "a", the star records 'c' in the pattern and the first 'b';
// 'c' fails on each 'b' and the name start moves one further each time until 'c' meets 'c'.
bool GlobNoCase(const char* pattern, const char* patternEnd, const char* name, const char* nameEnd) {
  // Iterative matching that backtracks only to the most recent "*".
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (name != nameEnd) {
    if (pattern != patternEnd && *pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (pattern != patternEnd && (*pattern == '?' || FoldAscii(*pattern) == FoldAscii(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern != nullptr) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  // Stars left over match the empty rest, so "abc*" matches "abc".
  while (pattern != patternEnd && *pattern == '*') {
    ++pattern;
  }
  return pattern == patternEnd;
}

// write may take fewer bytes than asked, so the loop continues from where it stopped, and EINTR
// retries the same bytes.
bool WriteAll(int descriptor, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      // Nothing taken without an error: the disk is full.
      errno = ENOSPC;
      return false;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

// fetch_add gives each write in this process a different number, so writes of the same target from
// several threads never pick the same temporary name.
std::atomic<unsigned> temporaryCounter{0};

}  // namespace

// Example: "DATA\\meshes" with "Data/Meshes" on disk looks up "DATA" in "" and gets "Data", then
// "meshes" in "Data" and gets "Data/Meshes". "." and ".." are joined as they are and only checked
// to exist.
std::string ResolvePath(const std::string& path) {
  const std::vector<std::string> components = SplitComponents(path);
  const bool absolute = !path.empty() && IsSeparator(path[0]);
  std::string current = absolute ? "/" : "";
  // An empty path gives "" and a path of separators alone gives "/"; as "" also means failure,
  // callers that accept the current directory check the components themselves.
  if (components.empty()) {
    return current;
  }
  for (const std::string& component : components) {
    if (component == "." || component == "..") {
      current = JoinPath(current, component);
      if (!EntryExists(current)) {
        return std::string();
      }
      continue;
    }
    const std::string name = FindNameInFolder(current, component);
    if (name.empty()) {
      return std::string();
    }
    current = JoinPath(current, name);
  }
  return current;
}

bool PathExists(const std::string& path) { return !ResolvePath(path).empty(); }

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return StatResolved(path, info) && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return StatResolved(path, info) && S_ISDIR(info.st_mode);
}

bool ReadRegularFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  ReadOnlyFile file;
  if (!file.Open(path)) {
    return false;
  }
  // A size past what a vector can hold fails here, and an allocation that throws becomes false
  // instead of leaving the function.
  if (file.GetSize() > bytes.max_size()) {
    return false;
  }
  try {
    bytes.resize(static_cast<size_t>(file.GetSize()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A file that shrank after Open makes ReadAt reach the end early; bytes are cleared so a caller
  // never sees part of a file.
  if (!file.ReadAt(0, bytes.data(), bytes.size())) {
    bytes.clear();
    return false;
  }
  return true;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  const std::string real = ResolvePath(path);
  if (real.empty()) {
    return false;
  }
  // Without blocking: opening a named pipe for reading would wait for a
  // writer for ever, before the check below could turn it away.
  const int opened = open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0) {
    return false;
  }
  struct stat info {};
  if (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    close(opened);
    return false;
  }
  // The descriptor is already known to be a regular file, so blocking mode is put back for the
  // reads that follow.
  const int flags = fcntl(opened, F_GETFL);
  if (flags >= 0) {
    fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
  }
  descriptor = opened;
  // GetSize keeps this value; growth after Open is not seen.
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

// Open and the destructor both call this, so it must work on a file that is already closed.
void ReadOnlyFile::Close() {
  if (descriptor >= 0) {
    close(descriptor);
  }
  descriptor = -1;
  size = 0;
}

// pread reads at the given offset without moving a shared position, which is why the method can be
// const.
bool ReadOnlyFile::ReadAt(uint64_t offset, void* destination, size_t count) const {
  if (descriptor < 0) {
    return false;
  }
  uint8_t* out = static_cast<uint8_t*>(destination);
  while (count > 0) {
    // pread takes a signed off_t, and the offset grows with each partial read, so it is checked on
    // every pass.
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
      return false;
    }
    const ssize_t got = pread(descriptor, out, count, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    // Zero bytes means the end of the file came before count bytes were read.
    if (got == 0) {
      return false;
    }
    out += got;
    count -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

bool ListDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  const std::string real = ResolvePath(folder);
  // Only an empty folder name may resolve to "", and then it means the current directory;
  // otherwise "" means a component is missing.
  if (real.empty() && !SplitComponents(folder).empty()) {
    return false;
  }
  if (!ReadFolder(real, entries)) {
    entries.clear();
    return false;
  }
  // readdir gives no set order; sorting by bytes makes the listing the same on every run.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

// A folder that cannot be read looks the same here as an empty one.
std::vector<DirectoryEntry> ListDirectory(const std::string& folder) {
  std::vector<DirectoryEntry> entries;
  ListDirectory(folder, entries);
  return entries;
}

bool MatchWildcard(const std::string& pattern, const std::string& name) {
  const char* p = pattern.data();
  const char* n = name.data();
  if (GlobNoCase(p, p + pattern.size(), n, n + name.size())) {
    return true;
  }
  // "name.*" also stands for "name" alone.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0) {
    return GlobNoCase(p, p + pattern.size() - 2, n, n + name.size());
  }
  return false;
}

namespace {

// The longest name a folder entry may have on the file systems the game runs on.
constexpr size_t kLongestFileName = 255;

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The 1 is the leading dot. Example: pid 1234 and number 7 give the 10-byte suffix ".tmp1234_7",
// so room is 244 and a 300-byte name keeps its first 244 bytes, 255 in all.
std::string TemporaryFileName(const std::string& targetName, long pid, unsigned number) {
  const std::string suffix = ".tmp" + std::to_string(pid) + "_" + std::to_string(number);
  // A target whose name is near the longest a folder takes would give a
  // temporary name past it: the temporary keeps only the start of the name.
  const size_t room = kLongestFileName - 1 - suffix.size();
  return "." + targetName.substr(0, room) + suffix;
}

// rfind takes the last ".tmp", so a target name holding ".tmp" still parses; mark of 2 or more
// needs a dot and at least one byte of name before it. Example: ".scores.dat.tmp812_3" gives 812.
// Nine digits at most keep stol in range.
long TemporaryFileOwner(const std::string& name) {
  const size_t mark = name.rfind(".tmp");
  if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) {
    return -1;
  }
  const std::string numbers = name.substr(mark + 4);
  const size_t underscore = numbers.find('_');
  if (underscore == std::string::npos) {
    return -1;
  }
  const std::string pid = numbers.substr(0, underscore);
  if (!AllDigits(pid) || !AllDigits(numbers.substr(underscore + 1)) || pid.size() > 9) {
    return -1;
  }
  return std::stol(pid);
}

int RemoveLeftoverTemporaries(const std::string& folder) {
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(folder, entries)) {
    return 0;
  }
  const std::string real = ResolvePath(folder);
  int removed = 0;
  for (const DirectoryEntry& entry : entries) {
    // Folders are never removed, whatever their names.
    const long owner = entry.isDirectory ? -1 : TemporaryFileOwner(entry.name);
    if (owner < 0) {
      continue;
    }
    // Another copy of the game may be writing it right now. Nothing of this
    // process is being written while the game starts, so its own number
    // (a pid used again after a restart) marks a leftover too.
    const pid_t pid = static_cast<pid_t>(owner);
    // Signal 0 only asks whether the process exists; EPERM means it exists under another user, so
    // its file is kept. A pid of 0 is not probed, as kill would address this process group, and
    // its file is removed.
    if (pid != getpid() && pid > 0 && (kill(pid, 0) == 0 || errno == EPERM)) {
      continue;
    }
    if (unlink(JoinPath(real, entry.name).c_str()) == 0) {
      ++removed;
    }
  }
  return removed;
}

// Example: "scores.dat" with the mark ".damaged" tries "scores.dat.damaged", then
// "scores.dat.damaged2", and so on to "scores.dat.damaged99".
std::string KeepAside(const std::string& path, const std::string& mark) {
  const std::string real = ResolvePath(path);
  if (real.empty()) {
    return std::string();
  }
  for (int number = 1; number <= 99; ++number) {
    const std::string aside = real + mark + (number > 1 ? std::to_string(number) : std::string());
    // With RENAME_NOREPLACE a taken name fails with EEXIST instead of being replaced; EINVAL or
    // ENOSYS mean the flag is not supported here, and the check below is used instead.
    if (renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      return aside;
    }
    if (errno == EEXIST) {
      continue;
    }
    if (errno != EINVAL && errno != ENOSYS) {
      return std::string();
    }
    // A file system that cannot refuse to replace: look first.
    if (EntryExists(aside)) {
      continue;
    }
    return rename(real.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  return std::string();
}

bool WriteFileReplacing(const std::string& path, const void* bytes, size_t count, std::string* why) {
  // Says why the write failed, with the system's words for the step that
  // failed.
  const auto fail = [why](const std::string& reason) {
    if (why != nullptr) {
      *why = reason;
    }
    return false;
  };
  const auto failWithError = [&fail](const std::string& step) {
    return fail(step + ": " + std::generic_category().message(errno));
  };
  size_t split = std::string::npos;
  // The split falls at the last separator of either kind: "Saves\\a.dat" gives the folder part
  // "Saves\\" and the name "a.dat".
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) {
      split = i - 1;
      break;
    }
  }
  const std::string name = split == std::string::npos ? path : path.substr(split + 1);
  if (name.empty() || name == "." || name == "..") {
    return fail("the path names no file");
  }
  std::string folder;
  if (split != std::string::npos) {
    const std::string folderPart = path.substr(0, split + 1);
    folder = ResolvePath(folderPart);
    if (folder.empty() && !SplitComponents(folderPart).empty()) {
      return fail("the folder " + path.substr(0, split) + " does not exist");
    }
  }
  struct stat folderInfo {};
  // An empty folder here means the current directory.
  if (stat(folder.empty() ? "." : folder.c_str(), &folderInfo) != 0) {
    return failWithError("the folder " + (folder.empty() ? std::string(".") : folder) + " cannot be read");
  }
  if (!S_ISDIR(folderInfo.st_mode)) {
    return fail(folder + " is not a folder");
  }

  // Keep the name an existing file already has, whatever case we were given.
  std::string targetName = FindNameInFolder(folder, name);
  if (targetName.empty()) {
    targetName = name;
  }
  const std::string target = JoinPath(folder, targetName);
  // A file the player made read-only is not written over: the rename would
  // only need the folder's permission, where writing the file in place needs
  // the file's own. The owner's bit is asked, not access(), which an
  // administrator passes for every file.
  struct stat targetInfo {};
  const bool targetExists = stat(target.c_str(), &targetInfo) == 0;
  if (targetExists && S_ISREG(targetInfo.st_mode) && (targetInfo.st_mode & S_IWUSR) == 0) {
    return fail("the file is read-only");
  }

  std::string temporary;
  int descriptor = -1;
  // O_EXCL makes open fail on any existing name, so a leftover is never written into; EEXIST moves
  // on to the next number, and any other error ends the write at once.
  for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporary = JoinPath(folder, TemporaryFileName(targetName, getpid(), temporaryCounter.fetch_add(1)));
    descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) {
      return failWithError("the temporary file " + temporary + " cannot be made");
    }
  }
  if (descriptor < 0) {
    return fail("every temporary name beside the file is taken");
  }

  // A replaced file keeps its permissions.
  if (targetExists && S_ISREG(targetInfo.st_mode)) {
    // Mode 0666 at open is cut by the umask; a replaced file's own bits, special bits included,
    // are copied instead.
    fchmod(descriptor, targetInfo.st_mode & 07777);
  }

  std::string reason;
  if (!WriteAll(descriptor, static_cast<const uint8_t*>(bytes), count)) {
    reason = "the temporary file " + temporary + " cannot be written: " + std::generic_category().message(errno);
  }
  // Flush to the disk before the rename, so a crash leaves the old file or
  // the new one, never a torn one. Some file systems cannot sync at all.
  if (reason.empty() && fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
    reason = "the temporary file " + temporary + " cannot be flushed: " + std::generic_category().message(errno);
  }
  // The descriptor is closed on every path, but the first failure's reason is the one reported.
  if (close(descriptor) != 0 && reason.empty()) {
    reason = "the temporary file " + temporary + " cannot be closed: " + std::generic_category().message(errno);
  }
  // Temporary and target lie in the same folder, so rename swaps the target for the new file in
  // one step.
  if (reason.empty() && rename(temporary.c_str(), target.c_str()) != 0) {
    reason = "the temporary file cannot take the place of " + target + ": " + std::generic_category().message(errno);
  }
  if (!reason.empty()) {
    unlink(temporary.c_str());
    return fail(reason);
  }
  return true;
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why) {
  return WriteFileReplacing(path, bytes.data(), bytes.size(), why);
}

// Example: "DATA\\Saves" with "Data" on disk finds "Data" and makes "Data/Saves". Components that
// exist in another case keep their existing names.
bool MakeFolders(const std::string& path, std::string* why) {
  const auto fail = [why](const std::string& reason) {
    if (why != nullptr) {
      *why = reason;
    }
    return false;
  };
  const bool absolute = !path.empty() && IsSeparator(path[0]);
  std::string current = absolute ? "/" : "";
  for (const std::string& component : SplitComponents(path)) {
    std::string name = component;
    if (component != "." && component != "..") {
      name = FindNameInFolder(current, component);
      if (name.empty()) {
        name = component;
        // EEXIST is accepted because the folder may appear between the lookup and mkdir; the stat
        // below still catches a file of that name. The mode is cut by the umask.
        if (mkdir(JoinPath(current, name).c_str(), 0777) != 0 && errno != EEXIST) {
          return fail("the folder " + JoinPath(current, name) + " cannot be made: " +
                      std::generic_category().message(errno));
        }
      }
    }
    current = JoinPath(current, name);
    struct stat info {};
    if (stat(current.c_str(), &info) != 0) {
      return fail("the folder " + current + " cannot be read: " + std::generic_category().message(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
      return fail(current + " is not a folder");
    }
  }
  return true;
}

// A leading backslash counts as absolute too, and ".." is found whichever separator surrounds it,
// so "a\\..\\b" is refused; "." components pass.
bool IsSafeRelativePath(const std::string& name) {
  if (name.empty() || IsSeparator(name[0])) {
    return false;
  }
  for (char c : name) {
    if (c == ':' || c == '\0') {
      return false;
    }
  }
  for (const std::string& component : SplitComponents(name)) {
    if (component == "..") {
      return false;
    }
  }
  return true;
}

namespace {

// The path with every link resolved, or empty when it does not exist.
std::string RealPath(const std::string& path) {
  // realpath allocates the result when given null, so it is copied and freed with free.
  char* real = realpath(path.empty() ? "." : path.c_str(), nullptr);
  if (real == nullptr) {
    return std::string();
  }
  std::string result = real;
  std::free(real);
  return result;
}

}  // namespace

bool IsInsideFolder(const std::string& realPath, const std::string& realFolder) {
  // realFolder must be a byte-for-byte prefix of realPath; an empty folder holds nothing.
  if (realFolder.empty() || realPath.compare(0, realFolder.size(), realFolder) != 0) {
    return false;
  }
  // "/game" holds "/game/Data", not "/games".
  return realPath.size() == realFolder.size() || realFolder.back() == '/' || realPath[realFolder.size()] == '/';
}

// The order matters: the lexical check first, then case resolution, then realpath so links are
// followed, then the regular-file check, and last the containment test against the real current
// directory; a link inside the game folder pointing outside fails that last test.
std::string ResolveScriptReadPath(const std::string& path) {
  if (!IsSafeRelativePath(path)) {
    return std::string();
  }
  const std::string resolved = ResolvePath(path);
  if (resolved.empty()) {
    return std::string();
  }
  const std::string real = RealPath(resolved);
  struct stat info {};
  if (real.empty() || stat(real.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::string();
  }
  return IsInsideFolder(real, RealPath(".")) ? real : std::string();
}

// Unlike ResolvePath, a leading or trailing separator stays in the key as a backslash: "/Data/"
// gives "\\data\\". Both separators become a backslash first, so a run of mixed ones collapses to
// one.
std::string NormaliseKey(const std::string& path) {
  std::string key;
  key.reserve(path.size());
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!key.empty() && key.back() == '\\') {
        continue;
      }
      key.push_back('\\');
    } else {
      key.push_back(FoldAscii(c));
    }
  }
  return key;
}
