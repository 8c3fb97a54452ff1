#include "Core/Tokenizer.h"

#include "Core/StringUtils.h"

CPTokenizer::CPTokenizer(const std::string& text, const std::string& separator, bool quotes)
    : text(text), separator(separator), quotes(quotes) {
  TrimString(this->text);
}

bool CPTokenizer::NextToken(std::string& token) {
  token.clear();
  if (position >= text.size()) {
    return false;
  }

  bool inQuotes = false;
  while (position < text.size()) {
    const char c = text[position];
    if (inQuotes) {
      if (c == '"') {
        // A doubled quote inside a quoted part stands for one quote character.
        if (position + 1 < text.size() && text[position + 1] == '"') {
          token += '"';
          position += 2;
          continue;
        }
        inQuotes = false;
      } else {
        token += c;
      }
      ++position;
      continue;
    }
    // The whole separator ends the field; a partial match is ordinary text.
    // An empty separator never matches, so the rest of the text is one field.
    if (!separator.empty() && text.compare(position, separator.size(), separator) == 0) {
      position += separator.size();
      break;
    }
    if (quotes && c == '"') {
      inQuotes = true;
    } else {
      token += c;
    }
    ++position;
  }

  // A field of exactly one space is kept: some tables use it as a blank value.
  if (token != " ") {
    TrimString(token);
  }
  return true;
}

std::string QuoteToken(const std::string& field, const std::string& separator) {
  const bool holdsSeparator = !separator.empty() && field.find(separator) != std::string::npos;
  // A field of one space is kept only between separators: at either end of
  // a line the line's own trim takes it, and the field reads back empty.
  if (!holdsSeparator && field.find('"') == std::string::npos && field != " ") {
    return field;
  }
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') {
      quoted += '"';
    }
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

namespace {

// The pairs that open or close a comment for the line reader.
bool MarksComment(char previous, char c) {
  return (previous == '/' && (c == '/' || c == '*')) || (previous == '*' && c == '/');
}

}  // namespace

std::string QuoteLineField(const std::string& field, const std::string& separator) {
  bool marked = false;
  for (size_t i = 1; i < field.size() && !marked; ++i) {
    marked = MarksComment(field[i - 1], field[i]);
  }
  if (!marked) {
    return QuoteToken(field, separator);
  }
  std::string quoted = "\"";
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (i > 0 && MarksComment(field[i - 1], c)) {
      // Closed before it and opened again after it: the tokenizer joins
      // the parts, and the line holds a quote between the pair.
      quoted += '"';
      quoted += c;
      quoted += '"';
      continue;
    }
    if (c == '"') {
      quoted += '"';
    }
    quoted += c;
  }
  quoted += '"';
  return quoted;
}
