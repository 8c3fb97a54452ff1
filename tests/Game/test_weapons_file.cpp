// Reading "weapons.dat": the name, the type and the parameter text with its
// blanks joined away, comment lines, quotes in both splits, and the writer
// whose lines read back as they were written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Weapons/WeaponsFile.h"

namespace {

// Hands the bytes of a test string to the file reader as if they were the whole file, with the
// length passed alongside.
std::vector<WeaponsLine> Read(const std::string& text) {
  return ReadWeaponsFile(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

using Params = std::vector<std::string>;

// Each case is one raw line: name and type end at the first and second blank, the rest is the
// parameter text, which is split at ";" with blanks outside quotes dropped, so "x  sparks a;b" has
// an empty type and the parameters "sparksa" and "b".
TEST(WeaponsFileTest, LinesSplitIntoNameTypeAndParameters) {
  struct Case {
    const char* what;
    const char* line;
    const char* name;
    const char* type;
    Params params;
  };
  const Case cases[] = {
      {"the shipped form", "check_sparks sparks sparks;16;0.15;5;50;1;0.6;pickup.wav", "check_sparks", "sparks",
       {"sparks", "16", "0.15", "5", "50", "1", "0.6", "pickup.wav"}},
      {"blanks after separators vanish", "beacon simple beacon.rdf; player; 0 ;0;none; none", "beacon", "simple",
       {"beacon.rdf", "player", "0", "0", "none", "none"}},
      {"blanks inside a field vanish too", "x simple my model.rdf;a b;1", "x", "simple", {"mymodel.rdf", "ab", "1"}},
      {"quotes keep blanks in a field", "x simple \"my model.rdf\";1", "x", "simple", {"my model.rdf", "1"}},
      {"a quoted \";\" needs its quotes to reach the second split", "x simple \"\"\"a;b\"\"\";c", "x", "simple",
       {"a;b", "c"}},
      {"single quotes are gone after the first split", "x simple \"a;b\";c", "x", "simple", {"a", "b", "c"}},
      {"an empty field between separators", "x sparks a;;b", "x", "sparks", {"a", "", "b"}},
      {"no field after a final separator", "x sparks a;b;", "x", "sparks", {"a", "b"}},
      {"a line without parameters", "x sparks", "x", "sparks", {}},
      {"a line with a name only", "x", "x", "", {}},
      {"two blanks after the name leave the type empty", "x  sparks a;b", "x", "", {"sparksa", "b"}},
  };
  for (const Case& c : cases) {
    const WeaponsLine line = ParseWeaponsLine(c.line);
    EXPECT_EQ(line.name, c.name) << c.what;
    EXPECT_EQ(line.type, c.type) << c.what;
    EXPECT_EQ(SplitShotParams(line.params), c.params) << c.what;
    // The parsed line keeps its raw text unchanged beside the split fields.
    EXPECT_EQ(line.text, c.line);
  }
}

TEST(WeaponsFileTest, CommentLinesAndBlankLinesAreDropped) {
  const std::vector<WeaponsLine> lines = Read(
      "// name type parameters\r\n"
      "\r\n"
      "a sparks x;1 // a trailing comment drops the whole line\n"
      "b simple m.rdf;p;0;0;none;none\r\n"
      "/* a block\n"
      "c sparks inside\n"
      "*/\n"
      "   d   \n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "b");
  EXPECT_EQ(lines[0].params, "m.rdf;p;0;0;none;none") << "the carriage return is trimmed";
  EXPECT_EQ(lines[1].name, "d");
}

TEST(WeaponsFileTest, WrittenLinesReadBackAsWritten) {
  struct Case {
    const char* name;
    const char* type;
    Params params;
  };
  const Case cases[] = {
      {"check_sparks", "sparks", {"sparks", "16", "0.15", "5", "50", "1", "0.6", "pickup.wav"}},
      {"spaced name", "simple", {"my model.rdf", "a;b", "say \"hi\"", "", " ", "file.wav,2d"}},
      {"", "", {""}},
      {"q\"uote", "t", {"\"", ";", "\"\""}},
      {"none", "sparks", {}},
  };
  for (const Case& c : cases) {
    std::string text;
    // A successful write must give a line that the reader turns back into the same name, type and
    // parameters, even with empty fields, embedded quotes, separators and blanks.
    ASSERT_TRUE(WriteWeaponsLine(c.name, c.type, c.params, text)) << c.name;
    const std::vector<WeaponsLine> lines = Read(text + "\n");
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0].name, c.name) << text;
    EXPECT_EQ(lines[0].type, c.type) << text;
    EXPECT_EQ(SplitShotParams(lines[0].params), c.params) << text;
  }
}

TEST(WeaponsFileTest, TheWriterRefusesWhatNoLineCanCarry) {
  // Each refused parameter holds a comment mark, a line break, or a blank at its start or end,
  // none of which the reader's comment dropping and trimming would leave intact.
  const Params refused[] = {{"a//b"}, {"x/*"}, {"*/"}, {"two\nlines"}, {" padded"}, {"padded "}};
  for (const Params& params : refused) {
    std::string text = "left over";
    EXPECT_FALSE(WriteWeaponsLine("n", "t", params, text)) << params[0];
    // A refused write leaves the output empty rather than keeping what it held before.
    EXPECT_EQ(text, "");
  }
  std::string text;
  EXPECT_FALSE(WriteWeaponsLine("[n", "t]", {}, text)) << "a line in brackets reads as a section header";
}

}  // namespace
