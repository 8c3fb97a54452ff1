#pragma once
// Cuts a memory buffer into trimmed, non-empty lines, dropping comment lines
// and turning "[Section]" headers into their bare names.
#include <cstddef>
#include <cstdint>
#include <string>

class CPLineReader {
 public:
  CPLineReader(const uint8_t* data, size_t size);

  // The next line; false when the data ends without another non-empty one.
  bool ReadLine(std::string& line);
  // 0 after a section header, 1 after any other line.
  int IsPlainLine() const { return plainLine; }
  int GetLineCount() const { return lineCount; }

 private:
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  std::string current;
  int lineCount = 0;
  bool inBlockComment = false;
  int plainLine = 1;
};
