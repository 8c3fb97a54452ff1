#pragma once
// Reading the game's text tables: a file's lines, and one line's fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads a plain (not scrambled) text file through the file reader, loose file
// first, then the archives, and returns its lines: comments dropped, each line
// trimmed, empty lines skipped. False when the file cannot be opened.
bool ReadDataLines(const std::string& path, std::vector<std::string>& lines);
// The same for text already in memory.
std::vector<std::string> SplitDataLines(const uint8_t* data, size_t size);

// One line cut at a separator, double quotes honoured, every field trimmed.
// A field the line does not have reads as the empty text and as 0, so short
// lines fill their missing fields with defaults.
class CPDataFields {
 public:
  CPDataFields(const std::string& line, const std::string& separator);

  size_t Count() const { return fields.size(); }
  const std::string& Text(size_t index) const;
  // As atoi reads it: leading number, 0 when there is none.
  int32_t Int(size_t index) const;
  // As atof reads it, narrowed to a float that is always finite: NaN reads as 0
  // and values beyond the float range stop at its largest value.
  float Float(size_t index) const;

 private:
  std::vector<std::string> fields;
};

// The same conversions for a single text.
int32_t TextToInt(const std::string& text);
float TextToFloat(const std::string& text);
