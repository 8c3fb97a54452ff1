#include "Core/LineReader.h"

#include "Core/StringUtils.h"

CPLineReader::CPLineReader(const uint8_t* data, size_t size)
    : data(data), size(data != nullptr ? size : 0), position(ByteOrderMarkLength(data, size)) {}

bool CPLineReader::ReadLine(std::string& line) {
  current.clear();
  while (position < size) {
    // Take the raw bytes up to a line feed or a zero byte; the terminator is
    // consumed but never part of the line.
    size_t end = position;
    while (end < size && data[end] != '\n' && data[end] != '\0') {
      ++end;
    }
    current.assign(reinterpret_cast<const char*>(data + position), end - position);
    if (end < size) {
      if (data[end] == '\n') {
        ++lineCount;
      }
      position = end + 1;
    } else {
      position = end;
    }

    // A "//" comment takes its whole line, including any text before it.
    if (current.find("//") != std::string::npos) {
      current.clear();
    }
    // Block comments drop the lines that open and close them whole, and
    // everything in between.
    if (current.find("/*") != std::string::npos) {
      inBlockComment = true;
    }
    if (current.find("*/") != std::string::npos) {
      inBlockComment = false;
      current.clear();
    }
    if (inBlockComment) {
      current.clear();
    }

    TrimString(current);
    if (!current.empty()) {
      break;
    }
  }

  if (current.size() >= 2 && current.front() == '[' && current.back() == ']') {
    current = current.substr(1, current.size() - 2);
    plainLine = 0;
  } else {
    plainLine = 1;
  }

  line = current;
  return !line.empty();
}
