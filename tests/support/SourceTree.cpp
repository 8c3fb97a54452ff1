#include "SourceTree.h"

std::filesystem::path SourceTree() { return std::filesystem::path(KORDAVAN_SOURCE_DIR); }
