#include "Platform/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "Platform/Services.h"

extern char** environ;

namespace {

bool IsWebLink(const std::string& text) {
  const bool http = text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
  if (!http) {
    return false;
  }
  // Control characters and blanks have no place in a link we hand on.
  for (unsigned char c : text) {
    if (c <= 32 || c == 127) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ReadUrlFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.pop_back();
    }
    std::string candidate = line;
    if (candidate.size() >= 4 && (candidate.compare(0, 4, "URL=") == 0 || candidate.compare(0, 4, "url=") == 0)) {
      candidate = candidate.substr(4);
    }
    if (IsWebLink(candidate)) {
      return candidate;
    }
  }
  return std::string();
}

void OpenUrlFromFile(const std::string& path) {
  if (IsTestRun() || !HasDisplay()) {
    return;
  }
  const std::string url = ReadUrlFile(path);
  if (url.empty()) {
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
