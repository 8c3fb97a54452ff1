/*
 * Gives the source tree's path, fixed at build time, and reads a file whole as raw bytes.
 */
#include "SourceTree.h"

#include <fstream>
#include <iterator>

std::filesystem::path SourceTree() { return KORDAVAN_SOURCE_TREE; }

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
