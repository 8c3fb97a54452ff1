#include "Platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/Services.h"

extern char** environ;

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) {
      return false;
    }
    char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != prefix[i]) {
      return false;
    }
  }
  return true;
}

// The file's lines with line ends and trailing blanks taken off.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::vector<std::string> lines;
  if (!ReadRegularFile(path, bytes)) {
    return lines;
  }
  std::string line;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || bytes[i] == '\n') {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.pop_back();
      }
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(bytes[i]));
    }
  }
  return lines;
}

}  // namespace

std::string ReadUrlFile(const std::string& path) {
  const std::vector<std::string> lines = ReadLines(path);
  for (const std::string& line : lines) {
    if (StartsWithNoCase(line, "url=")) {
      return line.substr(4);
    }
  }
  // A bare link: the first line that says anything, unless it opens a section.
  for (const std::string& line : lines) {
    if (!line.empty()) {
      return line[0] == '[' ? std::string() : line;
    }
  }
  return std::string();
}

bool IsWebLink(const std::string& url) {
  if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
    return false;
  }
  for (unsigned char c : url) {
    if (c <= 32 || c == 127) {
      return false;
    }
  }
  return true;
}

void OpenUrl(const std::string& url) {
  if (!IsWebLink(url) || IsTestRun() || !HasDisplay()) {
    return;
  }
  char program[] = "xdg-open";
  std::string argument = url;
  char* argv[] = {program, argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0) {
    // xdg-open hands the link to the browser and returns; wait for it so no zombie is left.
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
