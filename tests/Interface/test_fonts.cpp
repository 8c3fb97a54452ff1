// Bitmap fonts: the font list and metrics files, loading, and a text turned
// into quads.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Game/World/PGameObject.h"
#include "InterfaceTestSupport.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PRenderObject.h"

namespace {

// Passes the string's bytes and length to ParseFontList as unsigned bytes, so a test text can hold
// any byte value, including ones past ASCII.
std::vector<FontListEntry> ParseList(const std::string& text) {
  return ParseFontList(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The same bridge to ParseFontMetrics; the result and the filled metrics come straight from it.
bool ParseMetrics(const std::string& text, FontMetrics& metrics) {
  return ParseFontMetrics(reinterpret_cast<const uint8_t*>(text.data()), text.size(), metrics);
}

TEST(FontFiles, AFontLineFillsItsDefaults) {
  struct Case {
    const char* line;
    float spacing;
    int layerOffset;
    int extraWidth;
  };
  // The expected values show the parser's rules: a lone name gets spacing 2 with zero offset and
  // width, an empty field between tabs reads as 0 rather than the default, words where numbers
  // belong read as 0, and a quoted name may hold spaces.
  const Case cases[] = {
      {"only", 2.0f, 0, 0},          {"spaced\t3.5", 3.5f, 0, 0},   {"emptied\t\t4\t2", 0.0f, 4, 2},
      {"words\tx\ty\tz", 0.0f, 0, 0}, {"\"a b\"\t1\t2\t3", 1.0f, 2, 3},
  };
  for (const Case& c : cases) {
    // Each line ends in CR LF, as the files written by WriteFontList and WriteFontMetrics do.
    const std::vector<FontListEntry> list = ParseList(std::string(c.line) + "\r\n");
    ASSERT_EQ(list.size(), 1u) << c.line;
    EXPECT_FLOAT_EQ(list[0].spacing, c.spacing) << c.line;
    EXPECT_EQ(list[0].layerOffset, c.layerOffset) << c.line;
    EXPECT_EQ(list[0].extraCellWidth, c.extraWidth) << c.line;
  }
  EXPECT_EQ(ParseList("\"a b\"\t1\r\n")[0].name, "a b") << "double quotes group";
}

TEST(FontFiles, MetricsNeedTheirFourKeysInOrder) {
  FontMetrics metrics;
  // Each text fails a different way: it is empty, height comes before width, a capital X stands in
  // place of x, or the y line is absent.
  const char* const bad[] = {"", "height\t1\r\nwidth\t1\r\nx\t1\r\ny\t1\r\n", "width\t1\r\nheight\t1\r\nX\t1\r\ny\t1\r\n",
                             "width\t1\r\nheight\t1\r\nx\t1\r\n"};
  for (const char* text : bad) {
    EXPECT_FALSE(ParseMetrics(text, metrics)) << "\"" << text << "\"";
  }
  // After the four keys, each glyph line names a character. The word space gives 32, a lone quote
  // gives the quote character, and byte 0xC0 is taken as it is; cellHeight comes from the y line,
  // not from height.
  ASSERT_TRUE(ParseMetrics("width\t256\r\nheight\t128\r\nx\t16\r\ny\t12\r\nspace\t3\r\n\"\t5\r\n\xC0\t7\r\n", metrics));
  EXPECT_EQ(metrics.textureWidth, 256);
  EXPECT_EQ(metrics.cellHeight, 12);
  ASSERT_EQ(metrics.glyphs.size(), 3u);
  EXPECT_EQ(metrics.glyphs[0].character, ' ') << "the word space is character 32";
  EXPECT_EQ(metrics.glyphs[1].character, '"') << "a double quote is a character like any other";
  EXPECT_EQ(metrics.glyphs[2].character, 0xC0) << "8-bit characters are read as they are";
  EXPECT_FLOAT_EQ(metrics.glyphs[2].width, 7.0f);
}

TEST(FontFiles, TheWritersReadBackTheSame) {
  FontMetrics metrics = TestFontMetrics();
  // The quote and byte 0xFF are added because the reader treats quotes and high bytes specially,
  // so the written file must still parse back to these same two cells.
  metrics.glyphs.push_back({'"', 6.5f});
  metrics.glyphs.push_back({0xFF, 8.0f});
  const std::string written = WriteFontMetrics(metrics);
  FontMetrics read;
  ASSERT_TRUE(ParseMetrics(written, read));
  EXPECT_EQ(read.textureWidth, metrics.textureWidth);
  EXPECT_EQ(read.cellWidth, metrics.cellWidth);
  ASSERT_EQ(read.glyphs.size(), metrics.glyphs.size());
  for (size_t i = 0; i < read.glyphs.size(); ++i) {
    EXPECT_EQ(read.glyphs[i].character, metrics.glyphs[i].character) << "cell " << i;
    EXPECT_FLOAT_EQ(read.glyphs[i].width, metrics.glyphs[i].width) << "cell " << i;
  }
  // The second name holds a space, so the writer must put it in a form the reader groups back into
  // one name.
  const std::vector<FontListEntry> list = ParseList(WriteFontList({{"body", 1.5f, 2, 3}, {"two words", 2.0f, 0, 0}}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "body");
  EXPECT_FLOAT_EQ(list[0].spacing, 1.5f);
  EXPECT_EQ(list[0].layerOffset, 2);
  EXPECT_EQ(list[0].extraCellWidth, 3);
  EXPECT_EQ(list[1].name, "two words");
}

class FontTest : public InterfaceFixture {
 protected:
  // A plain text object, as the screens make them.
  CPRef<CPGameObject> MakeTextObject() {
    // DrawText writes only into objects of this kind that carry a CPRenderObject, as the sprite
    // case in EmptyTextsUnknownFontsAndOtherObjects shows.
    CPRef<CPGameObject> object(new CPGameObject("text"));
    object->renderKind = RENDER_KIND_OBJECT;
    object->renderObject = CPRef<IPMMObject>(new CPRenderObject(object.Get()));
    return object;
  }

  static CPRenderObject* Mesh(const CPRef<CPGameObject>& object) {
    // Yields null when the object's render object is not a CPRenderObject.
    return dynamic_cast<CPRenderObject*>(object->renderObject.Get());
  }

  // Reloads the fonts from a list and files written for the test.
  void Reload(const std::string& list) {
    // The fixture's manager is replaced so that LoadFonts reads the list just written; the list
    // must be on disk before the new manager loads.
    delete fonts;
    folder->WriteFile("Data/Fonts/fonts.dat", list);
    fonts = new CPFontManager();
    fonts->LoadFonts();
  }
};

TEST_F(FontTest, GlyphsSitInTheirCells) {
  // From the expected numbers, the "test" font uses a texture 256 wide and 160 high, with cells 16
  // square, spacing 2, and a width of 10 for 'C' and 'A'.
  const SPFont* font = fonts->GetFont("test");
  ASSERT_NE(font, nullptr);
  const SPFont::Glyph& c = font->glyphs[static_cast<unsigned char>('C')];
  EXPECT_FLOAT_EQ(c.uLeft, 3.0f * 16.0f / 256.0f) << "row 0, column 3";
  // 12/258 is (10 + 2)/(256 + 2), so the right edge reaches into the spacing.
  EXPECT_FLOAT_EQ(c.uRight, c.uLeft + 12.0f / 258.0f) << "(width + spacing) / (texture width + spacing)";
  EXPECT_FLOAT_EQ(c.vTop, 0.0f);
  EXPECT_FLOAT_EQ(c.vBottom, 0.1f) << "a cell of 16 in 160";
  // The advance is width plus spacing: 10 + 2 = 12.
  EXPECT_FLOAT_EQ(font->advances[static_cast<unsigned char>('C')], 12.0f);
  EXPECT_FLOAT_EQ(font->advances[static_cast<unsigned char>('Z')], 0.0f) << "a character no line names";
  EXPECT_FLOAT_EQ(font->cellHeight, 16.0f);
  ASSERT_TRUE(font->material);
  // The layer is 201 plus the list's layer offset; the next test's offset of 3 gives 204.
  EXPECT_EQ(font->material->GetLayer(), 201) << "layer offset 0";
}

TEST_F(FontTest, TheListedDefaultsAndExtraWidthApply) {
  folder->WriteFile("Data/Fonts/wide.fnt", WriteFontMetrics(TestFontMetrics()));
  // Spacing 1, layer offset 3 and extra width 16 make the cells 32 wide, so 'A' starts at 32/256.
  Reload("wide\t1\t3\t16\r\n");
  const SPFont* font = fonts->GetFont("wide");
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(font->glyphs[static_cast<unsigned char>('A')].uLeft, 32.0f / 256.0f) << "cells 16 + 16 wide";
  EXPECT_FLOAT_EQ(font->spacing, 1.0f);
  EXPECT_EQ(font->material->GetLayer(), 204);
}

// Offsets and widths at the top of what the file can say are added without
// wrapping round to negative layers and widths.
TEST_F(FontTest, TheLargestOffsetAndExtraWidthDoNotWrapRound) {
  folder->WriteFile("Data/Fonts/wide.fnt", WriteFontMetrics(TestFontMetrics()));
  // 201 + INT_MAX would overflow an int, so the expected INT_MAX means the sum is clamped. The
  // width sum is checked in float.
  Reload("wide\t2\t2147483647\t2147483647\r\n");
  const SPFont* font = fonts->GetFont("wide");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->material->GetLayer(), INT_MAX) << "the last layer";
  EXPECT_FLOAT_EQ(font->glyphs[static_cast<unsigned char>('A')].uLeft, (16.0f + 2147483647.0f) / 256.0f)
      << "a cell as wide as the two widths together";
}

TEST_F(FontTest, ABadMetricsFileStopsTheFontsAfterIt) {
  // The list is one, missing (no file), two, three, four. Here three misspells height, so it fails
  // on its second key.
  for (const char* name : {"one", "two", "four"}) {
    folder->WriteFile(std::string("Data/Fonts/") + name + ".fnt", WriteFontMetrics(TestFontMetrics()));
  }
  folder->WriteFile("Data/Fonts/three.fnt", "width\t256\r\nheigth\t160\r\nx\t16\r\ny\t16\r\n");
  LogRecorder log;
  Reload("one\r\nmissing\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_NE(fonts->GetFont("one"), nullptr);
  EXPECT_NE(fonts->GetFont("two"), nullptr) << "a missing metrics file only skips its font";
  EXPECT_EQ(fonts->GetFont("three"), nullptr);
  EXPECT_EQ(fonts->GetFont("four"), nullptr) << "no font after a bad key line is loaded";
  // The log line names the bad file, followed by the loader's message.
  EXPECT_TRUE(log.Contains("three.fnt - \xEE\xF8\xE8\xE1\xEA\xE0!")) << "the bad file is named in the log";
}

TEST_F(FontTest, ATextureWithoutASizeSkipsOnlyItsFont) {
  FontMetrics flat = TestFontMetrics();
  // A zero width and a negative height each drop only their own font. A bad key line, by contrast,
  // ends the loading.
  flat.textureWidth = 0;
  FontMetrics negative = TestFontMetrics();
  negative.textureHeight = -4;
  folder->WriteFile("Data/Fonts/flat.fnt", WriteFontMetrics(flat));
  folder->WriteFile("Data/Fonts/negative.fnt", WriteFontMetrics(negative));
  folder->WriteFile("Data/Fonts/good.fnt", WriteFontMetrics(TestFontMetrics()));
  LogRecorder log;
  Reload("flat\r\nnegative\r\ngood\r\n");
  EXPECT_EQ(fonts->GetFont("flat"), nullptr);
  EXPECT_EQ(fonts->GetFont("negative"), nullptr);
  EXPECT_NE(fonts->GetFont("good"), nullptr) << "loading goes on after a font without a texture size";
  EXPECT_TRUE(log.Contains("flat.fnt - \xEE\xF8\xE8\xE1\xEA\xE0!"));
}

TEST_F(FontTest, FontNamesThatLeaveTheFolderAreNotRead) {
  folder->WriteFile("outside.fnt", WriteFontMetrics(TestFontMetrics()));
  // A relative climb out of the folder and an absolute path are both refused. Only "test" loads,
  // so the count is 1.
  Reload("..\\..\\outside\r\n/abs\r\ntest\r\n");
  EXPECT_EQ(fonts->GetFontCount(), 1u);
  EXPECT_NE(fonts->GetFont("test"), nullptr);
}

TEST_F(FontTest, ATextBecomesOneQuadPerCharacter) {
  CPRef<CPGameObject> text = MakeTextObject();
  // Drawn at (10, 20). The '^' breaks the line and makes no quad, leaving two quads of four
  // vertices and six indices each.
  CPRef<CPRenderObject> drawn = fonts->DrawText(text.Get(), 10.0f, 20.0f, "test", "A^B");
  ASSERT_TRUE(drawn);
  const CPRenderObject* mesh = Mesh(text);
  ASSERT_EQ(mesh->modelVertices.size(), 8u) << "the caret draws nothing";
  EXPECT_EQ(mesh->indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  const Vertex48* a = &mesh->modelVertices[0];
  EXPECT_FLOAT_EQ(a[0].position.x, 10.0f);
  EXPECT_FLOAT_EQ(a[0].position.y, 20.0f);
  // A's quad spans its advance: 10 + 12 = 22.
  EXPECT_FLOAT_EQ(a[1].position.x, 22.0f) << "the quad is the advance wide: 10 + 2";
  EXPECT_FLOAT_EQ(a[2].position.y, 36.0f) << "and a cell high";
  const Vertex48* b = &mesh->modelVertices[4];
  // After the break, x returns to 10 and y drops one cell height, from 20 to 36.
  EXPECT_FLOAT_EQ(b[0].position.x, 10.0f) << "B starts a new line at the starting x";
  EXPECT_FLOAT_EQ(b[0].position.y, 36.0f);
  EXPECT_EQ(mesh->worldVertices.size(), 8u) << "the world copy is filled unchanged";
  EXPECT_EQ(mesh->material, fonts->GetFont("test")->material);
}

TEST_F(FontTest, ThePenMovesByTheWidthSoQuadsOverlapBySpacing) {
  CPRef<CPGameObject> text = MakeTextObject();
  // The pen moves by each glyph's width, which is its advance minus the spacing. For A that is 12
  // − 2 = 10. For Z, which has advance 0, it is 0 − 2, so B starts at 8.
  fonts->DrawText(text.Get(), 0.0f, 0.0f, "test", "AZB");
  const CPRenderObject* mesh = Mesh(text);
  ASSERT_EQ(mesh->modelVertices.size(), 12u);
  const Vertex48& z = mesh->modelVertices[4];
  EXPECT_FLOAT_EQ(z.position.x, 10.0f) << "after A: its width 10";
  EXPECT_FLOAT_EQ(mesh->modelVertices[5].position.x, 10.0f) << "an unnamed character has a zero-wide quad";
  // A character without a metrics line keeps an all-zero cell, so its texture corner is (0, 0).
  EXPECT_FLOAT_EQ(z.tex0.x, 0.0f);
  EXPECT_FLOAT_EQ(z.tex0.y, 0.0f);
  EXPECT_FLOAT_EQ(mesh->modelVertices[8].position.x, 8.0f) << "and moves the pen back by the spacing";
}

TEST_F(FontTest, EmptyTextsUnknownFontsAndOtherObjects) {
  CPRef<CPGameObject> text = MakeTextObject();
  fonts->DrawText(text.Get(), 0.0f, 0.0f, "test", "AB");
  // An empty text still succeeds. It clears the vertices and indices and sets the font's material.
  ASSERT_TRUE(fonts->DrawText(text.Get(), 0.0f, 0.0f, "test", ""));
  EXPECT_TRUE(Mesh(text)->modelVertices.empty());
  EXPECT_TRUE(Mesh(text)->indices.empty());
  EXPECT_EQ(Mesh(text)->material, fonts->GetFont("test")->material) << "an empty text keeps the font's material";

  fonts->DrawText(text.Get(), 0.0f, 0.0f, "test", "AB");
  // An unknown font returns null, and the object is still cleared of the earlier text.
  EXPECT_FALSE(fonts->DrawText(text.Get(), 0.0f, 0.0f, "nosuchfont", "AB")) << "no font: a null result";
  EXPECT_TRUE(Mesh(text)->modelVertices.empty()) << "and an empty object, not the old text";

  text->renderKind = RENDER_KIND_SPRITE;
  // Three vertices are planted so the test can see the sprite's mesh left as it was.
  Mesh(text)->modelVertices.resize(3);
  EXPECT_FALSE(fonts->DrawText(text.Get(), 0.0f, 0.0f, "test", "AB"));
  EXPECT_EQ(Mesh(text)->modelVertices.size(), 3u) << "an object that is not a plain render object is untouched";
  EXPECT_FALSE(fonts->DrawText(nullptr, 0.0f, 0.0f, "test", "AB"));
}

TEST_F(FontTest, LongTextsStopWhereTheIndicesEnd) {
  CPRef<CPGameObject> text = MakeTextObject();
  // 20000 quads would need 80000 vertices, more than 16-bit indices can name. The text is cut at
  // 16383 quads, which is 65532 vertices.
  const std::string longText(20000, 'A');
  fonts->DrawText(text.Get(), 0.0f, 0.0f, "test", longText);
  const CPRenderObject* mesh = Mesh(text);
  EXPECT_EQ(mesh->modelVertices.size(), 4u * 16383u);
  EXPECT_LT(mesh->modelVertices.size(), static_cast<size_t>(IVB_MAX_PASS_VERTICES))
      << "the cut text still fits into one pass of the scene's buffer, which drops a larger object whole";
  // 4 × 16383 − 1 = 65531 is the last corner of the last quad.
  EXPECT_EQ(mesh->indices.back(), 65531) << "the last quad's last corner";
  uint16_t highest = 0;
  for (uint16_t index : mesh->indices) {
    highest = std::max(highest, index);
  }
  EXPECT_LT(static_cast<size_t>(highest), mesh->modelVertices.size()) << "every index names a vertex";
}

}  // namespace
