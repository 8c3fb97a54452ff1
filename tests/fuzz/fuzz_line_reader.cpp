// The text splitters every data file goes through: lines (comments and block
// comments dropped) and then fields, with and without quote handling.
#include <string>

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
    std::string token;
    while (tokenizer.NextToken(token)) {
    }
  }
  // The whole text as one line too: newlines and quotes across fields.
  CPTokenizer whole(text, separator, quotes);
  std::string token;
  while (whole.NextToken(token)) {
  }
  return 0;
}
