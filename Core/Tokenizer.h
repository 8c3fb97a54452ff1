#pragma once
// Splits a text into fields at a separator, with optional double-quote grouping.
#include <string>

class CPTokenizer {
 public:
  CPTokenizer(const std::string& text, const std::string& separator, bool quotes);

  // False when nothing remains; otherwise the next (trimmed) field.
  bool NextToken(std::string& token);

 private:
  std::string text;
  std::string separator;
  bool quotes = false;
  size_t position = 0;
};
