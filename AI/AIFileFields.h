#pragma once
// Reading and writing the blank-separated fields of the AI's data files.
#include <cstdint>
#include <string>

#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"

// Reads a line's fields in order; a field the line lacks reads as empty
// text, so a missing number is 0.
class AIFieldReader {
 public:
  explicit AIFieldReader(const std::string& line) : tokens(line, " ", true) {}

  // The next field; false when the line has no more (the text is then empty).
  bool Next(std::string& text) { return tokens.NextToken(text); }
  std::string Text() {
    std::string text;
    tokens.NextToken(text);
    return text;
  }
  float Float() { return static_cast<float>(ParseDouble(Text().c_str())); }
  int32_t Int() { return ParseInt(Text().c_str()); }

 private:
  CPTokenizer tokens;
};

// Builds a line field by field, one blank between fields.
class AIFieldWriter {
 public:
  // Quoted when it holds a blank or a quote; an empty text as "" so that the
  // fields after it keep their places.
  AIFieldWriter& Text(const std::string& text) { return Add(text.empty() ? "\"\"" : QuoteToken(text, " ")); }
  // Reads back as the same float.
  AIFieldWriter& Float(float value) { return Add(FormatFloat(value)); }
  AIFieldWriter& Int(int32_t value) { return Add(std::to_string(value)); }
  const std::string& Line() const { return line; }

 private:
  AIFieldWriter& Add(const std::string& field) {
    if (!line.empty()) {
      line += ' ';
    }
    line += field;
    return *this;
  }

  std::string line;
};
