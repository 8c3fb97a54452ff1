#include "Game/Weapons/WeaponsFile.h"

#include "Core/LineReader.h"
#include "Core/Tokenizer.h"

namespace {

// The text between double quotes, its own quotes doubled.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') {
      out += '"';
    }
  }
  return out + "\"";
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Whether a field survives the reader: no line break or comment mark, and
// no blank at its ends unless it is exactly one blank.
bool IsWritable(const std::string& field) {
  if (field.find_first_of("\r\n") != std::string::npos || field.find('\0') != std::string::npos ||
      field.find("//") != std::string::npos || field.find("/*") != std::string::npos ||
      field.find("*/") != std::string::npos) {
    return false;
  }
  if (field.empty() || field == " ") {
    return true;
  }
  return !IsBlank(field.front()) && !IsBlank(field.back());
}

// A token of the blank-separated line: quoted when it is empty or holds a
// blank or a quote.
std::string LineToken(const std::string& text) {
  bool plain = !text.empty();
  for (char c : text) {
    if (IsBlank(c) || c == '"') {
      plain = false;
    }
  }
  return plain ? text : Quoted(text);
}

}  // namespace

WeaponsLine ParseWeaponsLine(const std::string& line) {
  WeaponsLine parsed;
  parsed.text = line;
  CPTokenizer tokens(line, " ", true);
  tokens.NextToken(parsed.name);
  tokens.NextToken(parsed.type);
  std::string token;
  while (tokens.NextToken(token)) {
    parsed.params += token;
  }
  return parsed;
}

std::vector<WeaponsLine> ReadWeaponsFile(const uint8_t* data, size_t size) {
  std::vector<WeaponsLine> lines;
  CPLineReader reader(data, size);
  std::string line;
  while (reader.ReadLine(line)) {
    lines.push_back(ParseWeaponsLine(line));
  }
  return lines;
}

std::vector<std::string> SplitShotParams(const std::string& text) {
  std::vector<std::string> params;
  CPTokenizer tokens(text, ";", true);
  std::string token;
  while (tokens.NextToken(token)) {
    params.push_back(token);
  }
  return params;
}

bool WriteWeaponsLine(const std::string& name, const std::string& type, const std::vector<std::string>& params,
                      std::string& line) {
  line.clear();
  if (!IsWritable(name) || !IsWritable(type)) {
    return false;
  }
  // The parameter text: each field quoted where the ";" split would break
  // or trim it. A last field that is empty needs its quotes too, since a
  // final ";" gives no field.
  std::string text;
  for (size_t i = 0; i < params.size(); ++i) {
    const std::string& field = params[i];
    if (!IsWritable(field)) {
      return false;
    }
    const bool plain = !field.empty() && field.find_first_of(";\"") == std::string::npos && field != " ";
    text += (i > 0 ? ";" : "") + (plain ? field : Quoted(field));
  }
  line = LineToken(name) + " " + LineToken(type);
  if (!params.empty()) {
    line += " " + LineToken(text);
  }
  // A line in square brackets would be read as a section header.
  if (line.front() == '[' && line.back() == ']') {
    line.clear();
    return false;
  }
  return true;
}
