#pragma once
// Attack files under "Data\Ai": the strikes and the sounds of one enemy kind.
// Fields are separated by blanks (double quotes group); lines that hold "//"
// are comments. Each line starts with a keyword:
//   melee frame px py pz dx dy dz push damage [frame2 qx qy qz]
//       the first such line is the first hand-to-hand attack, every later
//       one the second;
//   fire  (the same fields)
//       the first such line is the firing attack;
//   any other keyword, and a second "fire" line: keyword sound
//       the sound played for that key (a later line replaces an earlier).
// The optional part gives a second strike; without it there is none (-1).
#include <cstddef>
#include <cstdint>
#include <string>

#include "AI/AIKind.h"

// Reads the text into the kind's three attacks and its sounds; what no line
// names keeps its value.
void ReadAttackFile(const uint8_t* data, size_t size, AIKind& kind);

// Writers for content and test fixtures: an attack line (with the second
// strike when withSecond is set) and a sound line.
std::string WriteAttackLine(const std::string& keyword, const AIAttack& attack, bool withSecond);
std::string WriteSoundLine(const std::string& key, const std::string& sound);
