#pragma once
// Where the tests find the shipped content: the source tree as the build
// names it. (__FILE__ will not do: a compiler cache with a base folder
// turns it into a path relative to the build folder.)
#include <filesystem>

// The folder that holds content/ and tests/.
std::filesystem::path SourceTree();
