#pragma once
// Writer of part-animation files, the bytes that ParsePartAnimationFile reads.
#include <cstdint>
#include <vector>

#include "Render/PAnimationFile.h"

// Parts are written in order, every part as given (names are not changed).
std::vector<uint8_t> WritePartAnimationFile(const PartAnimationFile& file);
