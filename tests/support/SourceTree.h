#pragma once
// The project's source tree, for tests that read the shipped content. The
// compiler's own file names cannot say where it is: a compiler cache may hand
// them over relative to the build, and the tests run in scratch folders.
#include <filesystem>
#include <string>

std::filesystem::path SourceTree();

// A file's whole text, as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);
