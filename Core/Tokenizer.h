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

// The field as a line or a command parameter must hold it so that the
// tokenizer (with quotes on) reads it back unchanged, wherever it stands in
// the text: in double quotes, with its own quotes doubled, when it holds the
// separator or a double quote or is one space; as it is otherwise. Fields
// as the tokenizer gives them (trimmed, or one space) all read back so, but
// for an empty field at an end of the text, which a writer that keeps one
// writes as "" (the text's trim takes a blank separator before it, and a
// text that ends in a separator has no last field).
std::string QuoteToken(const std::string& field, const std::string& separator);

// The field as a line of a text file must hold it: as QuoteToken, and also
// in double quotes where it holds "//", "/*" or "*/", with the second
// character of each such pair standing outside the quotes, for the line
// reader drops a line that holds one of them whole. The fields of a quoted
// text can hold such a pair ("/"/" reads as //). For any separator but "/"
// and "*".
std::string QuoteLineField(const std::string& field, const std::string& separator);
