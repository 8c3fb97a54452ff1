#pragma once
// Part-animation files under Data\Animations: for named parts of a model, a
// list of keys (a duration and a placement matrix each) that a part animation
// plays by blending from one key to the next.
//
// Layout (little-endian): int32 part count; per part a string name (int32
// length and bytes), int32 key count, and that many keys of 13 floats: the
// duration in seconds and the first three columns of a 4x4 matrix, column by
// column (the fourth column is 0, 0, 0, 1).
//
// The reader checks every count and length against the bytes left and refuses
// a damaged file whole. Durations that are negative or not numbers are read
// as 0, so the players can trust them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Maths.h"

struct PartAnimationKeys {
  std::string name;  // lower-cased on reading
  std::vector<float> durations;
  std::vector<Mat4> keys;
};

struct PartAnimationFile {
  // One entry per name, in the order the names first appear; a later part
  // of the same name replaces the keys of an earlier one.
  std::vector<PartAnimationKeys> parts;
};

constexpr size_t kPartKeySize = 13 * 4;
// Part names are bounded like node names.
constexpr size_t kMaxPartNameLength = 260;

bool ParsePartAnimationFile(const uint8_t* data, size_t size, PartAnimationFile& out, std::string& error);
// Loads "Data\\Animations\\<fileName>" through the game's file reader. A file
// that is missing gives false without a message; a damaged one is logged.
bool LoadPartAnimationFile(const std::string& fileName, PartAnimationFile& out);

// One update of a part animation's clock. It plays the key intervals 0-1 up
// to (n-3)-(n-2) of its n keys: entering key n-2 ends a run, which either
// starts over at key 0 (looping) or stops the animation. Always bounded:
//  - fewer than three keys leave nothing to play: the animation holds key 0,
//    and a non-looping one ends at its first update;
//  - a looping run of zero length holds key 0 and never reports an end;
//  - a jump over several whole runs reports one end.
struct PartAnimationStep {
  int endReports = 0;  // runs completed in this update (0 or 1)
  bool stop = false;   // a non-looping animation reached its end
  float blend = 0.0f;  // position between keys keyIndex and keyIndex + 1, 0..1
};
PartAnimationStep StepPartAnimation(const std::vector<float>& durations, bool looping, float deltaTime, int& keyIndex,
                                    float& keyTime);

// The key matrix between keys index and index + 1, element by element. Out of
// range indices are clamped; no keys give the identity.
Mat4 InterpolatePartKeys(const std::vector<Mat4>& keys, int index, float blend);
