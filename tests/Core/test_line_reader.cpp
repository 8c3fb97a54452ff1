// Cutting data files into lines: comments, section headers, blank lines, line ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Core/LineReader.h"

namespace {

// plain defaults to 1, so most expected lines need only their text.
struct Line {
  std::string text;
  int plain = 1;
  bool operator==(const Line& other) const { return text == other.text && plain == other.plain; }
};

// Lets gtest print a Line in failure messages.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << "{\"" << line.text << "\", plain " << line.plain << "}";
}

// Every line up to the first false, with its plain-line flag.
std::vector<Line> ReadAll(const std::string& data) {
  CPLineReader reader(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  std::vector<Line> lines;
  std::string line;
  // The guard caps the loop at 100 lines in case the reader never returns false. Reading stops at
  // the first false, so a case can only hold lines up to such a false.
  for (int guard = 0; guard < 100 && reader.ReadLine(line); ++guard) {
    lines.push_back(Line{line, reader.IsPlainLine()});
  }
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string data;
  std::vector<Line> expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }


// Each ReaderCase runs as its own test, named by its name field.
class LineReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LineReaderCases, ReadsExpectedLines) {
  const ReaderCase& c = GetParam();
  // Prints the raw data as well, since the case name alone does not show the bytes.
  EXPECT_EQ(ReadAll(c.data), c.expected) << "data: [" << c.data << "]";
}

// What the cases require: CR and surrounding blanks are stripped and blank lines skipped; a "//"
// anywhere drops the whole line, even one inside a value; a block comment drops every line it
// touches, with the text around it; "[Car]" gives "Car" with plain 0; a zero byte ends a line and
// trailing ones give nothing; a leading UTF-8 mark is skipped only at the start of the data.
INSTANTIATE_TEST_SUITE_P(
    LineReader, LineReaderCases,
    ::testing::Values(
        ReaderCase{"CrLfBlankLineAndSpaces", "a\r\n\r\n  b  \r\n", {{"a"}, {"b"}}},
        ReaderCase{"LastLineWithoutLineFeed", "a\nb", {{"a"}, {"b"}}},
        ReaderCase{"LineCommentDropsWholeLine", "value // note\n// only a note\nnext\n", {{"next"}}},
        ReaderCase{"CommentMarkerInsideValueDropsLine", "url=http://x\nkept\n", {{"kept"}}},
        ReaderCase{"BlockCommentOverThreeLines", "a\n/* start\nmiddle\nend */\nb\n", {{"a"}, {"b"}}},
        ReaderCase{"BlockCommentLinesDroppedWithTheirText", "a\nkeep? /* x\ny */ keep?\nb\n", {{"a"}, {"b"}}},
        ReaderCase{"OneLineBlockComment", "/* x */\nb\n", {{"b"}}},
        ReaderCase{"SectionHeader", "[Car]\nmass=1\n", {{"Car", 0}, {"mass=1", 1}}},
        ReaderCase{"SectionHeaderTrimmedFirst", "  [Car]\t\r\n", {{"Car", 0}}},
        ReaderCase{"UnclosedBracketIsPlain", "[x\n", {{"[x", 1}}},
        ReaderCase{"ZeroByteEndsLine", std::string("a\0b\n", 4), {{"a"}, {"b"}}},
        ReaderCase{"TrailingZeroBytes", std::string("a\n\0\0\0", 5), {{"a"}}},
        ReaderCase{"OnlyBlankLines", "\r\n \n\t\n", {}},
        ReaderCase{"EmptyData", "", {}},
        // An editor's UTF-8 mark in front of the file is no part of its first line.
        ReaderCase{"ByteOrderMark", "\xEF\xBB\xBF" "fire;Fire;LCtrl\r\n", {{"fire;Fire;LCtrl"}}},
        ReaderCase{"ByteOrderMarkBeforeASection", "\xEF\xBB\xBF[Car]\n", {{"Car", 0}}},
        ReaderCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {}},
        ReaderCase{"MarkBytesLaterAreKept", "a\n\xEF\xBB\xBF" "b\n", {{"a"}, {"\xEF\xBB\xBF" "b"}}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// "[]" becomes an empty name and ReadLine returns false for it, yet the reader has moved past it,
// so a loop that stops at the first false would miss "b".
TEST(LineReader, EmptySectionHeaderReturnsFalseButReadingGoesOn) {
  const std::string data = "a\n[]\nb\n";
  CPLineReader reader(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "a");
  EXPECT_FALSE(reader.ReadLine(line)) << "[] becomes an empty line, reported as false";
  EXPECT_TRUE(line.empty());
  ASSERT_TRUE(reader.ReadLine(line)) << "the data after [] can still be read";
  EXPECT_EQ(line, "b");
  EXPECT_FALSE(reader.ReadLine(line));
}

// The count is line feeds consumed: 1 after "a"; then the blank, comment and "b" lines add 3,
// giving 4; "last" has no feed and leaves it at 4.
TEST(LineReader, CountsLineFeedsConsumed) {
  const std::string data = "a\n\n// c\nb\nlast";
  CPLineReader reader(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  std::string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(reader.GetLineCount(), 1) << "after the first line one line feed was consumed";
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "b");
  EXPECT_EQ(reader.GetLineCount(), 4) << "skipped blank and comment lines are counted too";
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "last");
  EXPECT_EQ(reader.GetLineCount(), 4) << "a last line without a line feed adds nothing";
}

TEST(LineReader, NullDataReadsNothing) {
  // A null pointer with a nonzero size must read nothing.
  CPLineReader reader(nullptr, 10);
  std::string line = "stale";
  EXPECT_FALSE(reader.ReadLine(line));
  // The output string is cleared even when nothing is read.
  EXPECT_TRUE(line.empty());
}

}  // namespace
