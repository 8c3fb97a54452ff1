#pragma once
#include <filesystem>

// A source file's path as the compiler named it (pass __FILE__), made
// absolute: a compiler cache may have made it relative to the build folder
// (the one above the test programs' folder), and a test may have made
// another folder current since.
std::filesystem::path SourceFilePath(const char* file);
