// The text splitters every data file goes through: lines (comments and block
// comments dropped) and then fields, with and without quote handling; the
// fields of a line, quoted and joined again, read back the same.
#include <string>
#include <vector>

#include "Core/LineReader.h"
#include "Core/Tokenizer.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the separator and the quote handling.
  static const char* const kSeparators[] = {";", ",", " ", "=", "~", ";,", ""};
  const uint8_t selector = fuzz::Selector(data, size);
  const std::string separator = kSeparators[selector % (sizeof(kSeparators) / sizeof(kSeparators[0]))];
  const bool quotes = (selector & 0x80) != 0;
  const std::string text = fuzz::Rest(data, size);

  CPLineReader reader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::string line;
  while (reader.ReadLine(line)) {
    CPTokenizer tokenizer(line, separator, quotes);
    std::vector<std::string> fields;
    std::string token;
    while (tokenizer.NextToken(token)) {
      fields.push_back(token);
    }
    if (!quotes || fields.empty()) {
      continue;
    }
    // The fields written back through QuoteToken read back the same. An
    // empty field at an end is written as "", as the writers that keep one
    // do: a text that ends in a separator has no last field, and the text's
    // trim takes a blank separator after an empty first one.
    std::string written;
    for (size_t i = 0; i < fields.size(); ++i) {
      const bool emptyEnd = (i == 0 || i + 1 == fields.size()) && fields[i].empty();
      written += (i > 0 ? separator : "") + (emptyEnd ? "\"\"" : QuoteToken(fields[i], separator));
    }
    CPTokenizer again(written, separator, true);
    size_t index = 0;
    while (again.NextToken(token)) {
      if (index >= fields.size() || token != fields[index]) {
        __builtin_trap();
      }
      ++index;
    }
    if (index != fields.size()) {
      __builtin_trap();
    }
  }
  // The whole text as one line too: newlines and quotes across fields.
  CPTokenizer whole(text, separator, quotes);
  std::string token;
  while (whole.NextToken(token)) {
  }
  return 0;
}
