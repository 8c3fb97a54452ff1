/*
 * Reads text tables into lines and splits one line into fields, with number reads that fall back
 * to defaults instead of failing. ReadDataLines loads the whole file and hands its bytes to
 * SplitDataLines. CPDataFields keeps one line's tokens so a caller reads each one by index as
 * text, int or float.
 */
#include "Game/Data/DataLines.h"

#include <cfloat>
#include <cmath>

#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"

bool ReadDataLines(const std::string& path, std::vector<std::string>& lines) {
  CPFile file(path, false);
  if (FAILED(file.Load())) {
    // On a failed load the output vector is left as the caller passed it.
    return false;
  }
  lines = SplitDataLines(file.GetData(), file.GetSize());
  return true;
}

std::vector<std::string> SplitDataLines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  CPLineReader reader(data, size);
  std::string line;
  while (reader.ReadLine(line)) {
    lines.push_back(line);
  }
  return lines;
}

CPDataFields::CPDataFields(const std::string& line, const std::string& separator) {
  CPTokenizer tokenizer(line, separator, true);
  std::string field;
  while (tokenizer.NextToken(field)) {
    fields.push_back(field);
  }
}

const std::string& CPDataFields::Text(size_t index) const {
  // A static empty string lets an index past the end still return a reference that outlives the
  // call, so short lines read as empty without a copy.
  static const std::string empty;
  return index < fields.size() ? fields[index] : empty;
}

int32_t CPDataFields::Int(size_t index) const { return TextToInt(Text(index)); }

float CPDataFields::Float(size_t index) const { return TextToFloat(Text(index)); }

int32_t TextToInt(const std::string& text) { return ParseInt(text.c_str()); }

float TextToFloat(const std::string& text) {
  const double value = ParseDouble(text.c_str());
  // NaN is tested first because every comparison with NaN is false, so it would pass both range
  // checks and reach the cast.
  if (std::isnan(value)) {
    return 0.0f;
  }
  // Infinity lands here too: "1e39" parses to about 1e39, which is above FLT_MAX, so it reads as
  // FLT_MAX instead of turning infinite in the cast.
  if (value > FLT_MAX) {
    return FLT_MAX;
  }
  if (value < -FLT_MAX) {
    return -FLT_MAX;
  }
  return static_cast<float>(value);
}
