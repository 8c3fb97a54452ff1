// "play.url": the input is read as the web-link file, and its link judged.
#include "FuzzSupport.h"
#include "Platform/Shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteGameFile("play.url", data, size);
  const std::string url = ReadUrlFile("play.url");
  if (IsWebLink(url) && url.find_first_of(" \t\r\n") != std::string::npos) {
    __builtin_trap();
  }
  return 0;
}
