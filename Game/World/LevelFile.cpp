/*
 * Reads and writes the binary level file, and derives level facts from a level's name and from its
 * light matrix. The layout is little-endian: four floats (two unused, then the half-sizes), a
 * light count and, when that count is positive, a colour, the light matrix and fixed-size records
 * for the further lights, then an object count and records of a length-prefixed name and ten
 * floats. ReadLevelFile checks each count against the bytes left before it allocates, and fills
 * out only when the whole file has been read. WriteLevelFile lays the fields out in the same
 * order.
 */
#include "Game/World/LevelFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The smallest object record: an empty name and ten numbers.
constexpr size_t MIN_OBJECT_SIZE = 4 + 10 * 4;

// A cursor over the file that never reads past its end.
class LevelReader {
 public:
  LevelReader(const uint8_t* bytes, size_t size) : bytes(bytes), size(size) {}

  // Every read checks Left first, so offset never passes size and this subtraction never wraps.
  size_t Left() const { return size - offset; }

  bool ReadU32(uint32_t& value) {
    if (Left() < 4) {
      return false;
    }
    // Built from single bytes, so the value is little-endian whatever the host order.
    value = static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
            (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
    offset += 4;
    return true;
  }
  bool ReadInt(int32_t& value) {
    uint32_t raw = 0;
    if (!ReadU32(raw)) {
      return false;
    }
    // The bits move unchanged: 0xFFFFFFFF reads as -1 on a two's-complement platform.
    std::memcpy(&value, &raw, sizeof(value));
    return true;
  }
  bool ReadFloat(float& value) {
    uint32_t raw = 0;
    if (!ReadU32(raw)) {
      return false;
    }
    std::memcpy(&value, &raw, sizeof(value));
    return true;
  }
  bool ReadBytes(uint8_t* out, size_t count) {
    if (Left() < count) {
      return false;
    }
    std::memcpy(out, bytes + offset, count);
    offset += count;
    return true;
  }
  // A u32 byte count and that many bytes; false when the count reaches past the end.
  bool ReadString(std::string& text) {
    uint32_t length = 0;
    // Comparing with Left rather than adding to offset keeps a huge length from overflowing.
    if (!ReadU32(length) || length > Left()) {
      return false;
    }
    text.assign(reinterpret_cast<const char*>(bytes + offset), length);
    offset += length;
    return true;
  }

 private:
  const uint8_t* bytes;
  size_t size;
  size_t offset = 0;
};

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>(value >> shift));
  }
}

void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t raw = 0;
  std::memcpy(&raw, &value, sizeof(raw));
  PutU32(out, raw);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool UsableHalfSize(float value) { return value > 0.0f && value <= LEVEL_MAX_HALF_SIZE; }

}  // namespace

bool ReadLevelFile(const uint8_t* bytes, size_t size, LevelFileData& out, std::string& error) {
  if (bytes == nullptr) {
    // Null bytes read as an empty file, so the header check below fails.
    size = 0;
  }
  LevelReader reader(bytes, size);
  LevelFileData data;
  if (!reader.ReadFloat(data.unused0) || !reader.ReadFloat(data.unused1) || !reader.ReadFloat(data.halfX) ||
      !reader.ReadFloat(data.halfY) || !reader.ReadInt(data.lightCount)) {
    error = "the header is cut short";
    return false;
  }
  // A level must have an extent: the grid, the terrain and the fog border
  // are all cut from it. NaN fails these tests too.
  if (!UsableHalfSize(data.halfX) || !UsableHalfSize(data.halfY)) {
    error = "the level's half-size is not a positive number up to " + std::to_string(LEVEL_MAX_HALF_SIZE);
    return false;
  }
  if (data.lightCount < 0) {
    error = "the light count is negative";
    return false;
  }
  if (data.lightCount > 0) {
    const size_t further = static_cast<size_t>(data.lightCount) - 1;
    // For a light count of 3 there are 2 further lights, and the file must hold
    // LEVEL_FIRST_LIGHT_SIZE plus 2 further records. Left is tested first so the subtraction
    // cannot wrap, and the count is divided rather than multiplied so it cannot overflow.
    if (reader.Left() < LEVEL_FIRST_LIGHT_SIZE || further > (reader.Left() - LEVEL_FIRST_LIGHT_SIZE) / LEVEL_FURTHER_LIGHT_SIZE) {
      error = "the light count claims more lights than the file holds";
      return false;
    }
    // These reads go unchecked, since the test above proved the bytes are there.
    reader.ReadU32(data.lightColour);
    for (float& value : data.lightMatrix) {
      reader.ReadFloat(value);
    }
    data.furtherLights.resize(further);
    for (std::array<uint8_t, LEVEL_FURTHER_LIGHT_SIZE>& light : data.furtherLights) {
      reader.ReadBytes(light.data(), light.size());
    }
  }
  int32_t objectCount = 0;
  if (!reader.ReadInt(objectCount)) {
    error = "the object count is missing";
    return false;
  }
  if (objectCount < 0) {
    error = "the object count is negative";
    return false;
  }
  // Division keeps this bound free of overflow; the names may still be longer, so each record is
  // checked again below.
  if (static_cast<size_t>(objectCount) > reader.Left() / MIN_OBJECT_SIZE) {
    error = "the object count claims more objects than the file holds";
    return false;
  }
  data.objects.resize(static_cast<size_t>(objectCount));
  for (size_t i = 0; i < data.objects.size(); ++i) {
    LevelFileObject& object = data.objects[i];
    if (!reader.ReadString(object.name)) {
      error = "the name of object " + std::to_string(i) + " runs past the end of the file";
      return false;
    }
    for (float& value : object.values) {
      if (!reader.ReadFloat(value)) {
        error = "object " + std::to_string(i) + " is cut short";
        return false;
      }
    }
  }
  // On any failure out is left as it was and only error is set.
  out = std::move(data);
  return true;
}

std::vector<uint8_t> WriteLevelFile(const LevelFileData& data) {
  std::vector<uint8_t> out;
  PutFloat(out, data.unused0);
  PutFloat(out, data.unused1);
  PutFloat(out, data.halfX);
  PutFloat(out, data.halfY);
  // A negative count is written as its bit pattern, and no light data follows it.
  PutU32(out, static_cast<uint32_t>(data.lightCount));
  if (data.lightCount > 0) {
    PutU32(out, data.lightColour);
    for (float value : data.lightMatrix) {
      PutFloat(out, value);
    }
    // Missing further lights are padded with zero records and extra ones are dropped: a light
    // count of 3 with one stored record writes that record and then one zero record.
    for (int32_t i = 1; i < data.lightCount; ++i) {
      const size_t index = static_cast<size_t>(i - 1);
      if (index < data.furtherLights.size()) {
        out.insert(out.end(), data.furtherLights[index].begin(), data.furtherLights[index].end());
      } else {
        out.insert(out.end(), LEVEL_FURTHER_LIGHT_SIZE, 0);
      }
    }
  }
  PutU32(out, static_cast<uint32_t>(data.objects.size()));
  for (const LevelFileObject& object : data.objects) {
    PutU32(out, static_cast<uint32_t>(object.name.size()));
    out.insert(out.end(), object.name.begin(), object.name.end());
    for (float value : object.values) {
      PutFloat(out, value);
    }
  }
  return out;
}

std::string LevelBaseName(const std::string& name) {
  size_t end = name.size();
  // "level12" gives "level"; a name made only of digits gives "".
  while (end > 0 && IsDigit(name[end - 1])) {
    --end;
  }
  return name.substr(0, end);
}

std::string LevelSourceKey(const std::string& baseName) {
  // Drops the first four characters; a base name of four characters or fewer gives "".
  return baseName.size() > 4 ? baseName.substr(4) : std::string();
}

bool LevelCheckpointNumber(const std::string& baseName, std::string& text, int32_t& number) {
  text.clear();
  // Starts at the fourth character and stops at the first that is neither a digit nor '-':
  // "abc12x" collects "12".
  for (size_t i = 3; i < baseName.size() && (IsDigit(baseName[i]) || baseName[i] == '-'); ++i) {
    text += baseName[i];
  }
  // Read as a decimal number ("1-2" reads as 1, "-" as 0) and cut to an integer.
  const double value = std::strtod(text.c_str(), nullptr);
  // A value outside the int32_t range (for instance "99999999999") is refused, since the cast
  // below would then be undefined.
  if (!(value > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
        value < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0)) {
    number = 0;
    return false;
  }
  number = static_cast<int32_t>(value);
  return true;
}

Vec3 LevelDefaultStart(const std::string& levelName) {
  if (levelName == "level2" || levelName == "level4" || levelName == "level6") {
    return Vec3(-100.0f, -100.0f, 0.0f);
  }
  if (levelName == "level7" || levelName == "level8" || levelName == "level9") {
    return Vec3(100.0f, -100.0f, 0.0f);
  }
  return Vec3(100.0f, 100.0f, 0.0f);
}

Vec3 LevelSunDirection(const std::array<float, 12>& lightMatrix) {
  // Columns of four: m20 is value 2, m21 value 6, m22 value 10.
  return Vec3(lightMatrix[2], -lightMatrix[6], -lightMatrix[10]);
}

std::array<float, 12> LevelLightMatrixFor(const Vec3& direction) {
  // Negating y and z here undoes LevelSunDirection, so the matrix made from a direction gives back
  // that direction at unit length.
  Vec3 row2 = Vec3Normalize(Vec3(direction.x, -direction.y, -direction.z));
  // A zero direction falls back to row2 (0, 0, 1), which LevelSunDirection reads as (0, 0, -1).
  if (Vec3Length(row2) == 0.0f) {
    row2 = Vec3(0.0f, 0.0f, 1.0f);
  }
  // Two axes square to it complete a rotation.
  const Vec3 helper = std::fabs(row2.z) < 0.9f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(1.0f, 0.0f, 0.0f);
  const Vec3 row0 = Vec3Normalize(Vec3Cross(helper, row2));
  // row2 and row0 are unit length and at right angles, so row1 needs no normalising.
  const Vec3 row1 = Vec3Cross(row2, row0);
  const Vec3 rows[3] = {row0, row1, row2};
  std::array<float, 12> values{};
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      const Vec3& r = rows[row];
      // Row r of column c lands in slot c * 4 + r; slot 3 of each column is zero.
      values[static_cast<size_t>(column * 4 + row)] = column == 0 ? r.x : (column == 1 ? r.y : r.z);
    }
    values[static_cast<size_t>(column * 4 + 3)] = 0.0f;
  }
  return values;
}
