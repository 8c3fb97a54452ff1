#pragma once
// "Data\ai.dat": one enemy kind a line, 19 fields separated by blanks (double
// quotes group):
//   name life height speed giveUp fireRange keepAway canFire canMelee weapon
//   meleeCount tilt headingX headingY headingZ attackFile hitEffect
//   groupSound reward
// Numbers are read as atof and atoi read them in the "C" locale, so a field
// that is missing or not a number reads 0; a missing text reads empty.
// giveUp, fireRange and keepAway are multiplied by 3, 1.5 and 1.2 when read.
// Lines that hold "//" are comments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "AI/AIKind.h"

// One line as written, numbers as the file gives them.
struct AIKindEntry {
  std::string name;
  float life = 0.0f;
  float height = 0.0f;
  float speed = 0.0f;
  float giveUpDistance = 0.0f;
  float fireRange = 0.0f;
  float keepAwayDistance = 0.0f;
  int32_t canFire = 0;
  int32_t canMelee = 0;
  std::string weaponKind;
  int32_t meleeAnimationCount = 0;
  float tiltFactor = 0.0f;
  Vec3 heading;
  std::string attackFile;  // under "Data\Ai"
  std::string hitEffect;
  std::string groupSound;
  int32_t reward = 0;
};

AIKindEntry ParseAIKindLine(const std::string& line);
// Every line of the file's text, in file order (a kind named twice appears twice).
std::vector<AIKindEntry> ReadAIKindFile(const uint8_t* data, size_t size);
// The kind record of a line, ranges multiplied; attacks and sounds empty.
AIKind MakeAIKind(const AIKindEntry& entry);

// Whether every number of the kind and of its attacks is finite. The file's
// numbers are read as atof reads them, so "inf", "nan" or 1e39 come through;
// such a speed, height, tilt or heading sends the enemy's body to no place,
// where it can neither be seen nor be removed.
bool HasOnlyFiniteNumbers(const AIKind& kind);

// The line that reads back as the entry. Numbers are written so that they
// read back as the same values; texts are quoted where they need it.
std::string WriteAIKindLine(const AIKindEntry& entry);
