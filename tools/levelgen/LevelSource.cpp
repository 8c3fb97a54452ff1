/*
 * Turns a level source's text into LevelFileData one line at a time: each line is split into words
 * with comments dropped, every word after the first must be a number, and the first word chooses
 * between the size, the sun and an object. Size and sun overwrite their fields, so a later line of
 * either kind replaces an earlier one. Objects are appended in the order their lines appear.
 * Parsing stops at the first bad line with a message that carries its line number.
 */
#include "tools/levelgen/LevelSource.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace {

constexpr float DEGREES_TO_RADIANS = 3.14159265f / 180.0f;

std::vector<std::string> Words(const std::string& line) {
  // The classic locale keeps "." as the decimal point whatever the program's global locale is.
  std::istringstream stream(line.substr(0, line.find('#')));
  stream.imbue(std::locale::classic());
  std::vector<std::string> words;
  std::string word;
  while (stream >> word) {
    words.push_back(word);
  }
  return words;
}

// The numbers from words[first] on; false when one is not a finite number.
bool Numbers(const std::vector<std::string>& words, size_t first, std::vector<float>& out) {
  out.clear();
  for (size_t i = first; i < words.size(); ++i) {
    std::istringstream stream(words[i]);
    stream.imbue(std::locale::classic());
    float value = 0.0f;
    // The eof test rejects a word with trailing text, such as "2m", that the stream would
    // otherwise read as 2.
    if (!(stream >> value) || !stream.eof() || !std::isfinite(value)) {
      return false;
    }
    out.push_back(value);
  }
  return true;
}

uint32_t ColourByte(float value) {
  // Rounded, then clamped: 127.5 gives 128, 300 gives 255 and -4 gives 0.
  return static_cast<uint32_t>(std::fmin(255.0f, std::fmax(0.0f, std::round(value))));
}

}  // namespace

bool ParseLevelSource(const std::string& text, LevelFileData& out, std::string& error) {
  // Reset first, so after a failure out holds only what the lines before the bad one produced.
  out = LevelFileData();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool sized = false;
  std::vector<float> values;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so the reported number matches the line
    // in the file.
    ++number;
    const std::vector<std::string> words = Words(line);
    if (words.empty()) {
      continue;
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    // Every word after the first is checked before the keyword is looked at, so a bad value is
    // reported for any statement.
    if (!Numbers(words, 1, values)) {
      error = where + "a value of \"" + words[0] + "\" is not a number";
      return false;
    }
    if (words[0] == "size") {
      if (values.size() != 2 || values[0] <= 0.0f || values[1] <= 0.0f) {
        error = where + "size takes two positive numbers";
        return false;
      }
      out.halfX = values[0] * 0.5f;
      out.halfY = values[1] * 0.5f;
      sized = true;
    } else if (words[0] == "sun") {
      if (values.size() != 6) {
        error = where + "sun takes a direction and a colour";
        return false;
      }
      out.lightCount = 1;
      // Packed as 0xAARRGGBB with full alpha: 255 128 0 gives 0xFF0000FF | ... that is,
      // 0xFFFF8000.
      out.lightColour = 0xFF000000u | (ColourByte(values[3]) << 16) | (ColourByte(values[4]) << 8) | ColourByte(values[5]);
      out.lightMatrix = LevelLightMatrixFor(Vec3(values[0], values[1], values[2]));
    } else {
      if (values.size() != 4) {
        error = where + "the object " + words[0] + " takes x, y, z and a heading";
        return false;
      }
      // A turn about the up axis. The game reads every rotation but the
      // car's with its vector part negated, so those are stored conjugated.
      Quat turn = QuaternionRotationYawPitchRoll(0.0f, 0.0f, values[3] * DEGREES_TO_RADIANS);
      if (LevelBaseName(words[0]) != "player") {
        turn = QuaternionConjugate(turn);
      }
      LevelFileObject object;
      object.name = words[0];
      // The place, then the quaternion as x, y, z, w, then three ones.
      object.values = {values[0], values[1], values[2], turn.x, turn.y, turn.z, turn.w, 1.0f, 1.0f, 1.0f};
      out.objects.push_back(object);
    }
  }
  if (!sized) {
    // Carries no line prefix, since it concerns the whole file.
    error = "the level has no size";
    return false;
  }
  return true;
}
