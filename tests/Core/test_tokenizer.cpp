// Splitting a line into fields: separators, quotes, trimming; and writing
// fields so that they split back the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/LineReader.h"
#include "Core/Tokenizer.h"

namespace {

std::vector<std::string> Fields(const std::string& text, const std::string& separator, bool quotes) {
  CPTokenizer tokenizer(text, separator, quotes);
  std::vector<std::string> fields;
  std::string field;
  // A bound on the loop so a tokenizer that stops advancing fails instead of hanging.
  for (int guard = 0; guard < 100 && tokenizer.NextToken(field); ++guard) {
    fields.push_back(field);
  }
  return fields;
}

struct TokenCase {
  const char* name;
  std::string text;
  std::string separator;
  bool quotes;
  std::vector<std::string> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }


class TokenizerCases : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerCases, SplitsIntoExpectedFields) {
  const TokenCase& c = GetParam();
  EXPECT_EQ(Fields(c.text, c.separator, c.quotes), c.expected)
      << "text [" << c.text << "] split at [" << c.separator << "]" << (c.quotes ? " with quotes" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Tokenizer, TokenizerCases,
    ::testing::Values(
        TokenCase{"EmptyFieldBetweenSeparators", "a,,b", ",", true, {"a", "", "b"}},
        TokenCase{"LeadingSeparatorGivesEmptyField", ",a", ",", true, {"", "a"}},
        TokenCase{"FinalSeparatorGivesNoEmptyField", "a,b,", ",", true, {"a", "b"}},
        TokenCase{"FieldsAreTrimmed", "  one ;\ttwo\t;  three  ", ";", true, {"one", "two", "three"}},
        TokenCase{"OneSpaceFieldKept", "a; ;b", ";", true, {"a", " ", "b"}},
        TokenCase{"TwoSpaceFieldTrimmedToEmpty", "a;  ;b", ";", true, {"a", "", "b"}},
        TokenCase{"EmptyTextHasNoFields", "", ",", true, {}},
        TokenCase{"BlankTextHasNoFields", " \t\r\n", ",", true, {}},
        TokenCase{"NoSeparatorOneField", "single", ",", true, {"single"}},
        TokenCase{"QuotedSeparatorKept", "\"a,b\",c", ",", true, {"a,b", "c"}},
        TokenCase{"QuotedInnerSpacesKept", "\"big  red car\";x", ";", true, {"big  red car", "x"}},
        TokenCase{"DoubledQuoteInsideQuotes", "\"say \"\"hi\"\"\",b", ",", true, {"say \"hi\"", "b"}},
        TokenCase{"QuotesIgnoredWithoutFlag", "\"a,b\",c", ",", false, {"\"a", "b\"", "c"}},
        TokenCase{"UnclosedQuoteRunsToEnd", "\"a,b", ",", true, {"a,b"}},
        TokenCase{"SpaceSeparator", "main t_system sys", " ", true, {"main", "t_system", "sys"}},
        TokenCase{"SpaceSeparatorRepeatedGivesEmptyFields", "a  b", " ", true, {"a", "", "b"}},
        TokenCase{"TabSeparator", "a\tb", "\t", true, {"a", "b"}},
        TokenCase{"MultiCharacterSeparator", "a::b::c", "::", true, {"a", "b", "c"}},
        TokenCase{"PartialSeparatorIsText", "a:b::c", "::", true, {"a:b", "c"}},
        TokenCase{"OverlappingPartialSeparator", "a:::b", "::", true, {"a", ":b"}},
        TokenCase{"SeparatorAfterPartialMatch", "xab", "ab", true, {"x"}},
        TokenCase{"RepeatedFirstCharacterBeforeSeparator", "aab", "ab", true, {"a"}},
        TokenCase{"EmptySeparatorWholeText", "a,b", "", true, {"a,b"}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(Tokenizer, NextTokenAfterEndClearsOutputAndStaysFalse) {
  CPTokenizer tokenizer("a", ",", true);
  std::string field = "stale";
  ASSERT_TRUE(tokenizer.NextToken(field));
  EXPECT_EQ(field, "a");
  field = "stale";
  EXPECT_FALSE(tokenizer.NextToken(field)) << "nothing is left after the only field";
  EXPECT_TRUE(field.empty()) << "a call that finds nothing leaves an empty field, not the caller's old text";
  EXPECT_FALSE(tokenizer.NextToken(field)) << "the end stays the end";
}

// What QuoteToken writes reads back the same first, in the middle and last
// in a text: a field of one space is quoted, for at either end the text's
// own trim would take it.
TEST(QuoteToken, FieldsReadBackTheSameWhereverTheyStand) {
  const std::string fields[] = {"a", " ", "a;b", ";", "say \"hi\"", "\"", "big  red car", "a,b", "NumPad 8", "x y"};
  for (const std::string separator : {";", ",", " "}) {
    for (const std::string& field : fields) {
      const std::string quoted = QuoteToken(field, separator);
      const std::vector<std::string> texts[] = {
          {field, "z"},
          {"z", field, "z"},
          {"z", field},
      };
      for (const std::vector<std::string>& wanted : texts) {
        std::string text;
        for (size_t i = 0; i < wanted.size(); ++i) {
          text += (i > 0 ? separator : "") + QuoteToken(wanted[i], separator);
        }
        EXPECT_EQ(Fields(text, separator, true), wanted)
            << "[" << field << "] written as [" << quoted << "] in [" << text << "], separator [" << separator << "]";
      }
    }
  }
}

// A field that holds a comment's mark (its quotes kept the pair apart where
// it was read) is written so that the line reader keeps the line.
TEST(QuoteLineField, CommentMarksSurviveTheLineReader) {
  const std::string fields[] = {"a//b", "/*", "*/", "x///", "/*/", "say \"/*\";x", "a/b*c", " "};
  for (const std::string& field : fields) {
    const std::string text = "z;" + QuoteLineField(field, ";") + ";z\r\n";
    CPLineReader reader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line)) << "the line [" << text << "] is kept";
    EXPECT_EQ(Fields(line, ";", true), (std::vector<std::string>{"z", field, "z"})) << "written as [" << text << "]";
  }
}

}  // namespace
