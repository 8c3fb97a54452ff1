/*
 * Reads part-animation files into per-part key lists, then steps and blends their playback.
 * ParsePartAnimationFile reads the part count and hands each part to ReadPart, merging parts that
 * share a name; LoadPartAnimationFile adds the path, the name check and logging around it.
 * StepPartAnimation advances a clock whose keyIndex and keyTime the caller keeps between updates.
 * Its blend and key index then go to InterpolatePartKeys, which yields the part's matrix.
 */
#include "Render/PAnimationFile.h"

#include <cmath>
#include <unordered_map>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Render/DataFileName.h"
#include "Render/PMeshFile.h"

namespace {

// The fewest bytes a part takes: an empty name and no keys.
constexpr size_t kMinPartSize = 4 + 4;

// Stops at the first failed read with the part half filled, which the caller throws away.
// ReadCount is given kPartKeySize so that a key count larger than the bytes left could hold is
// refused before the vectors are resized.
bool ReadPart(CPBinaryReader& reader, PartAnimationKeys& part) {
  int32_t keyCount = 0;
  if (!reader.ReadString(part.name, kMaxPartNameLength) || !reader.ReadCount(keyCount, kPartKeySize, "key")) {
    return false;
  }
  ToLowerString(part.name);
  part.durations.resize(static_cast<size_t>(keyCount));
  part.keys.resize(static_cast<size_t>(keyCount));
  for (int32_t i = 0; i < keyCount; ++i) {
    float duration = 0.0f;
    if (!reader.ReadFloat(duration)) {
      return false;
    }
    // "!(d > 0)" also catches NaN.
    part.durations[static_cast<size_t>(i)] = duration > 0.0f ? duration : 0.0f;
    Mat4& key = part.keys[static_cast<size_t>(i)];
    // Starts from the identity because only three columns are read, so the fourth keeps 0, 0, 0,
    // 1.
    key = Mat4();
    // Column outermost: the file holds each column as four floats in a row.
    for (int column = 0; column < 3; ++column) {
      for (int row = 0; row < 4; ++row) {
        if (!reader.ReadFloat(key.m[row][column])) {
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

bool ParsePartAnimationFile(const uint8_t* data, size_t size, PartAnimationFile& out, std::string& error) {
  // Cleared first, so a failure before the first part leaves no earlier result behind.
  out = PartAnimationFile();
  CPBinaryReader reader(data, size);
  int32_t partCount = 0;
  if (!reader.ReadCount(partCount, kMinPartSize, "part")) {
    error = reader.GetError();
    return false;
  }
  // Where each name stands in the list, so that a file of many parts loads
  // in time linear in its size.
  std::unordered_map<std::string, size_t> places;
  for (int32_t i = 0; i < partCount; ++i) {
    PartAnimationKeys part;
    if (!ReadPart(reader, part)) {
      error = reader.GetError();
      out = PartAnimationFile();
      return false;
    }
    // try_emplace records the index the part would take. When the name is already there, the new
    // keys overwrite that index and keep its first-seen place: parts "arm", "leg", "arm" give two
    // entries, with arm at 0 holding the third part's keys.
    const auto [place, added] = places.try_emplace(part.name, out.parts.size());
    if (added) {
      out.parts.push_back(std::move(part));
    } else {
      out.parts[place->second] = std::move(part);
    }
  }
  return true;
}

bool LoadPartAnimationFile(const std::string& fileName, PartAnimationFile& out) {
  out = PartAnimationFile();
  const std::string path = "Data\\Animations\\" + fileName;
  CPFile file(path, false);
  // The short-circuit skips the load for a refused name; a missing file gives false with no
  // message.
  if (!AcceptDataFileName(fileName, "animation file") || FAILED(file.Load())) {
    return false;
  }
  std::string error;
  if (!ParsePartAnimationFile(file.GetData(), file.GetSize(), out, error)) {
    LOG_PRINT(0, "Damaged animation file - %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

PartAnimationStep StepPartAnimation(const std::vector<float>& durations, bool looping, float deltaTime, int& keyIndex,
                                    float& keyTime) {
  PartAnimationStep step;
  const int count = static_cast<int>(durations.size());
  // With 5 keys, lastKey is 3: the intervals 0-1, 1-2 and 2-3 play, and runLength sums durations 0
  // to 2.
  const int lastKey = count - 2;  // entering this key ends a run
  if (count < 3) {
    keyIndex = 0;
    keyTime = 0.0f;
    step.stop = !looping;
    step.endReports = looping ? 0 : 1;
    return step;
  }
  // An index left over from another animation, or past the run, restarts at key 0, so every index
  // below stays inside durations.
  if (keyIndex < 0 || keyIndex >= lastKey) {
    keyIndex = 0;
  }
  float runLength = 0.0f;
  for (int i = 0; i < lastKey; ++i) {
    runLength += durations[static_cast<size_t>(i)] > 0.0f ? durations[static_cast<size_t>(i)] : 0.0f;
  }
  // Every duration is 0 here, so the loop below would keep wrapping and take fmod by zero. A
  // non-looping zero run is allowed through because it reaches lastKey and stops.
  if (looping && !(runLength > 0.0f)) {
    keyIndex = 0;
    keyTime = 0.0f;
    return step;
  }

  keyTime += deltaTime > 0.0f ? deltaTime : 0.0f;
  if (!std::isfinite(keyTime)) {
    keyTime = 0.0f;
  }
  // Carries the leftover time across keys. With durations 0.5 each, keyTime 0.4 and delta 0.7: 1.1
  // becomes 0.6 at key 1, then 0.1 at key 2, and the blend is 0.2. A time exactly equal to a
  // duration stays on that key with blend 1.
  while (keyTime > durations[static_cast<size_t>(keyIndex)]) {
    keyTime -= durations[static_cast<size_t>(keyIndex)];
    ++keyIndex;
    if (keyIndex != lastKey) {
      continue;
    }
    step.endReports = 1;
    if (!looping) {
      step.stop = true;
      break;
    }
    keyIndex = 0;
    // Whole runs skipped by a long frame count as the one end.
    if (keyTime > runLength) {
      // With runLength 1.5 and 4.0 left after the wrap, keyTime becomes 1.0 and only the one end
      // is reported.
      keyTime = std::fmod(keyTime, runLength);
    }
  }
  const float duration = durations[static_cast<size_t>(keyIndex)];
  step.blend = duration > 0.0f ? keyTime / duration : 0.0f;
  if (step.blend > 1.0f) {
    step.blend = 1.0f;
  }
  return step;
}

// The target index is clamped as well, so the last key blends with itself: 3 keys and index 5 give
// keys 2 and 2. The blend is used as given, without clamping.
Mat4 InterpolatePartKeys(const std::vector<Mat4>& keys, int index, float blend) {
  if (keys.empty()) {
    return Mat4();
  }
  const int last = static_cast<int>(keys.size()) - 1;
  const int from = index < 0 ? 0 : (index > last ? last : index);
  const int to = from < last ? from + 1 : last;
  const Mat4& a = keys[static_cast<size_t>(from)];
  const Mat4& b = keys[static_cast<size_t>(to)];
  Mat4 result;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // A straight element-wise lerp of all sixteen entries; the result is not re-orthonormalised.
      result.m[row][column] = a.m[row][column] + blend * (b.m[row][column] - a.m[row][column]);
    }
  }
  return result;
}
