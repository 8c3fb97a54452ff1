#pragma once
// The level file, "Data\Levels\<name>.lvl": the level's size, its sun and a
// list of named objects with ten numbers each (position, rotation and three
// the game does not read). One reader, which checks every count and string
// against the bytes left before anything is built, and the writer beside it
// that the level tool and the tests use.
//
// The names carry meaning: trailing digits are dropped to give the base
// name ("tree27" is a "tree"); the base name "player" is the car's start,
// one beginning with "chk" a checkpoint, one beginning with "src" an enemy
// source point, and any other names the model "<base name>.rdf".
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Maths.h"

// One object record: its name and the ten numbers f0 to f9. f0..f2 are the
// position, f3..f6 the rotation (x, y, z, w) as stored.
struct LevelFileObject {
  std::string name;
  std::array<float, 10> values{};
};

struct LevelFileData {
  // Two numbers at the start that the game does not read.
  float unused0 = 0.0f;
  float unused1 = 0.0f;
  // Half the level's size in x and in y.
  float halfX = 0.0f;
  float halfY = 0.0f;
  int32_t lightCount = 0;
  // The first light, present when lightCount is above 0: its colour
  // (0xAARRGGBB) and its matrix as three columns of four values (m00, m10,
  // m20, m30, m01, m11, m21, m31, m02, m12, m22, m32).
  uint32_t lightColour = 0;
  std::array<float, 12> lightMatrix{};
  // The further lights, 28 bytes each, kept as they are (the game skips them).
  std::vector<std::array<uint8_t, 28>> furtherLights;
  std::vector<LevelFileObject> objects;
};

// The bytes of one further light and of the first light with its colour.
constexpr size_t LEVEL_FURTHER_LIGHT_SIZE = 28;
constexpr size_t LEVEL_FIRST_LIGHT_SIZE = 52;
// The largest half-size the game builds a level for: a level of 1000 units
// a side, five times the missions' own, whose ground is a grid of 100 cells a
// side, 10,000 tiles. A level's ground costs about 4 KB and 40 us of one core
// for each of its cells, so the widest level loads in well under a second
// and in some 40 MB; even the sanitized fuzz program loads it in a few
// seconds. A level twice as wide would take that program past its limit.
constexpr float LEVEL_MAX_HALF_SIZE = 500.0f;

// Reads a level file. False, with the reason, when the file is cut short, a
// count is negative or claims more than the bytes left, a name runs past
// the end, or the level's half-size is not a positive number of sensible
// size; nothing is taken from such a file.
bool ReadLevelFile(const uint8_t* bytes, size_t size, LevelFileData& out, std::string& error);
// The bytes of a level file. The light count is written as it stands; the
// lights it counts beyond the first come from furtherLights (zeros where
// there are fewer).
std::vector<uint8_t> WriteLevelFile(const LevelFileData& data);

// The name without its trailing decimal digits ("tree27" -> "tree"; a name
// of digits only gives the empty base name).
std::string LevelBaseName(const std::string& name);
// An enemy source's key: the base name from its fifth character on
// ("src_north" -> "north"); empty for a base name of four characters or fewer.
std::string LevelSourceKey(const std::string& baseName);
// A checkpoint's text and number: the digits and "-" that follow "chk",
// up to the first other character, and that text read as a whole number
// (0 when empty). False when the number does not fit an integer.
bool LevelCheckpointNumber(const std::string& baseName, std::string& text, int32_t& number);
// Where the car starts when the file has no "player" record, by level name.
Vec3 LevelDefaultStart(const std::string& levelName);

// The sun's direction that a level file's light matrix gives: (m20, -m21, -m22).
Vec3 LevelSunDirection(const std::array<float, 12>& lightMatrix);
// A light matrix whose sun points along direction (the level tool's inverse
// of LevelSunDirection): a rotation whose third row is (d.x, -d.y, -d.z).
std::array<float, 12> LevelLightMatrixFor(const Vec3& direction);
