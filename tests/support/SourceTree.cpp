#include "SourceTree.h"

std::filesystem::path SourceTree() { return KORDAVAN_SOURCE_TREE; }
