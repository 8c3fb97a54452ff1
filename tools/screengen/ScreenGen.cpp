// kordavan_screengen <description> <Data folder>: paints an interface
// screen's texture and writes the screen file that places its pictures.
//
// A description is a text file, one element a line ("//" starts a comment,
// fields are separated by spaces, double quotes group):
//   screen <name>               the screen: Data/Interface/<name>1024.int,
//                               its texture Data/Textures/<name>.tga
//   script <name>               the screen's script
//   atlas <width> <height>      the texture's size in pixels
//   window <name> <style> <x> <y> <w> <h> [hidden]
//                               a picture on the screen; style panel, locked,
//                               strip, warning, mark, arrow, icon0 to icon9 or
//                               mine0 to mine9 (a mine, larger by variant)
//   button <name> <x> <y> <w> <h>
//                               a button: normal, hover and pressed faces
//   text <name> <font> <x> <y> <text>
//   area <name> <x> <y> <w> <h>
//                               a place for labels only: no picture
//   label <name> <font> <window> <text>
//                               a text centred on a window, button or area
//                               above
//   cursor <name> <model>       a cursor model of Data/Meshes
// Pictures are packed into the texture in the order given, two pixels apart
// so that filtering never mixes neighbours; pictures of one style and size
// (a column of like buttons) share one place. The texture written is the
// atlas cut down to the smallest power-of-two size that holds them all, so
// the game loads no empty texels. Labels are centred with the
// fonts' metrics from <Data folder>/Fonts, so the fonts are made first.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Core/LineReader.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "Interface/FontFiles.h"
#include "Interface/InterfaceFile.h"
#include "tools/common/TgaPainter.h"
#include "tools/screengen/ScreenPainter.h"

namespace {

constexpr int kGap = 2;

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Places each picture as high up as it fits, then as far left: the texture
// keeps, per column, the first free row below what is placed already.
class Packer {
 public:
  Packer(int width, int height) : height(height), skyline(static_cast<size_t>(std::max(width, 0)), 0) {}

  bool Place(int w, int h, Rect& place) {
    const int width = static_cast<int>(skyline.size());
    int bestX = -1;
    int bestY = height;
    for (int x = 0; x + w <= width; ++x) {
      const int y = *std::max_element(skyline.begin() + x, skyline.begin() + x + w);
      if (y < bestY) {
        bestY = y;
        bestX = x;
      }
    }
    if (bestX < 0 || w <= 0 || bestY + h > height) {
      return false;
    }
    place = Rect{bestX, bestY, w, h};
    const int right = std::min(bestX + w + kGap, width);
    std::fill(skyline.begin() + bestX, skyline.begin() + right, bestY + h + kGap);
    return true;
  }

 private:
  int height = 0;
  std::vector<int> skyline;
};

struct FontInfo {
  float widths[256] = {};
  int cellHeight = 0;
};

class ScreenBuilder {
 public:
  explicit ScreenBuilder(std::filesystem::path data) : data(std::move(data)) {}

  bool Run(const std::string& descriptionPath) {
    std::ifstream in(descriptionPath, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && text.empty()) {
      return Fail("cannot read " + descriptionPath);
    }
    CPLineReader reader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string line;
    while (reader.ReadLine(line)) {
      if (!ReadLine(line)) {
        return false;
      }
    }
    return Write();
  }

 private:
  bool Fail(const std::string& why) {
    std::fprintf(stderr, "screengen: %s\n", why.c_str());
    return false;
  }

  static std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    CPTokenizer tokenizer(line, " ", true);
    std::string field;
    while (tokenizer.NextToken(field)) {
      if (!field.empty()) {
        fields.push_back(field);
      }
    }
    return fields;
  }

  static int Number(const std::string& text) { return ParseInt(text.c_str()); }

  bool ReadLine(const std::string& line) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) {
      return true;
    }
    const std::string& word = f[0];
    if (word == "screen" && f.size() == 2) {
      name = f[1];
    } else if (word == "script" && f.size() == 2) {
      desc.script = f[1];
    } else if (word == "atlas" && f.size() == 3) {
      picture = std::make_unique<Picture>(Number(f[1]), Number(f[2]));
      packer = std::make_unique<Packer>(Number(f[1]), Number(f[2]));
    } else if (word == "window" && (f.size() == 7 || f.size() == 8)) {
      PictureStyle style = PictureStyle::Panel;
      int variant = 0;
      if (!ParsePictureStyle(f[2], style, variant)) {
        return Fail("unknown style " + f[2]);
      }
      const Rect at{Number(f[3]), Number(f[4]), Number(f[5]), Number(f[6])};
      InterfaceBlock block;
      block.kind = InterfaceBlock::Kind::Window;
      block.lines.push_back(PaintLine(f[1], style, at, variant));
      if (f.size() == 8 && f[7] == "hidden") {
        block.lines.back().visibility = InterfaceWindowLine::Visibility::Hidden;
      }
      places[f[1]] = at;
      desc.blocks.push_back(block);
    } else if (word == "button" && f.size() == 6) {
      const Rect at{Number(f[2]), Number(f[3]), Number(f[4]), Number(f[5])};
      InterfaceBlock block;
      block.kind = InterfaceBlock::Kind::Button;
      for (PictureStyle style : {PictureStyle::ButtonNormal, PictureStyle::ButtonHover, PictureStyle::ButtonPressed}) {
        block.lines.push_back(PaintLine(f[1], style, at));
      }
      places[f[1]] = at;
      desc.blocks.push_back(block);
    } else if (word == "area" && f.size() == 6) {
      places[f[1]] = Rect{Number(f[2]), Number(f[3]), Number(f[4]), Number(f[5])};
    } else if (word == "text" && f.size() == 6) {
      AddText(f[1], f[2], static_cast<float>(Number(f[3])), static_cast<float>(Number(f[4])), f[5]);
    } else if (word == "label" && f.size() == 5) {
      auto place = places.find(f[3]);
      const FontInfo* font = Font(f[2]);
      if (place == places.end() || font == nullptr) {
        return Fail("label " + f[1] + ": no window or area " + f[3] + " above it, or no font " + f[2]);
      }
      float width = 0.0f;
      for (unsigned char c : f[4]) {
        width += font->widths[c];
      }
      const Rect& at = place->second;
      AddText(f[1], f[2], std::round(static_cast<float>(at.x) + (static_cast<float>(at.w) - width) / 2.0f),
              std::round(static_cast<float>(at.y) + static_cast<float>(at.h - font->cellHeight) / 2.0f), f[4]);
    } else if (word == "cursor" && f.size() == 3) {
      InterfaceBlock block;
      block.kind = InterfaceBlock::Kind::Cursor;
      block.name = f[1];
      block.model = f[2];
      desc.blocks.push_back(block);
    } else {
      return Fail("cannot read the line: " + line);
    }
    return true;
  }

  InterfaceWindowLine PaintLine(const std::string& windowName, PictureStyle style, const Rect& at, int variant = 0) {
    InterfaceWindowLine line;
    line.name = windowName;
    line.x = static_cast<float>(at.x);
    line.y = static_cast<float>(at.y);
    line.w = static_cast<float>(at.w);
    line.h = static_cast<float>(at.h);
    const PaintKey key{static_cast<int>(style), variant, at.w, at.h};
    Rect in;
    auto painted = paintedPlaces.find(key);
    if (painted != paintedPlaces.end()) {
      in = painted->second;
    } else if (!picture || !packer || !packer->Place(at.w, at.h, in)) {
      Fail("no room in the texture for " + windowName + " (give an atlas line first, or a larger one)");
      failed = true;
      return line;
    } else {
      picture->Paint(style, in.x, in.y, in.w, in.h, variant);
      paintedPlaces[key] = in;
      usedWidth = std::max(usedWidth, in.x + in.w);
      usedHeight = std::max(usedHeight, in.y + in.h);
    }
    line.u = static_cast<float>(in.x);
    line.v = static_cast<float>(in.y);
    line.du = static_cast<float>(in.w);
    line.dv = static_cast<float>(in.h);
    return line;
  }

  void AddText(const std::string& textName, const std::string& font, float x, float y, const std::string& text) {
    InterfaceBlock block;
    block.kind = InterfaceBlock::Kind::Text;
    block.name = textName;
    block.font = font;
    block.x = x;
    block.y = y;
    block.text = text;
    desc.blocks.push_back(block);
  }

  const FontInfo* Font(const std::string& fontName) {
    auto known = fonts.find(fontName);
    if (known != fonts.end()) {
      return &known->second;
    }
    std::ifstream in(data / "Fonts" / (fontName + ".fnt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FontMetrics metrics;
    if (text.empty() || !ParseFontMetrics(reinterpret_cast<const uint8_t*>(text.data()), text.size(), metrics)) {
      return nullptr;
    }
    FontInfo& info = fonts[fontName];
    info.cellHeight = metrics.cellHeight;
    for (const FontGlyph& glyph : metrics.glyphs) {
      info.widths[glyph.character] = glyph.width;
    }
    return &info;
  }

  bool Write() {
    if (failed || name.empty() || !picture) {
      return Fail("a description needs a screen line, an atlas line and room for every picture");
    }
    desc.texture = name + ".tga";
    std::error_code error;
    std::filesystem::create_directories(data / "Textures", error);
    std::filesystem::create_directories(data / "Interface", error);
    const int width = FittingSize(usedWidth, picture->GetWidth());
    const int height = FittingSize(usedHeight, picture->GetHeight());
    desc.textureWidth = static_cast<float>(width);
    desc.textureHeight = static_cast<float>(height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int row = 0; row < height; ++row) {
      const auto from = picture->GetPixels().begin() + static_cast<ptrdiff_t>(row) * picture->GetWidth() * 4;
      std::copy(from, from + static_cast<ptrdiff_t>(width) * 4, pixels.begin() + static_cast<ptrdiff_t>(row) * width * 4);
    }
    if (!WriteTgaFile((data / "Textures" / desc.texture).string(), width, height, pixels, "screengen")) {
      return false;
    }
    std::ofstream out(data / "Interface" / (name + "1024.int"), std::ios::binary);
    out << WriteInterfaceFile(desc);
    return static_cast<bool>(out) || Fail("cannot write the screen file of " + name);
  }

  // The smallest power of two that holds used texels, at least 16 and at
  // most the atlas's own size.
  static int FittingSize(int used, int atlas) {
    int size = 16;
    while (size < used && size < atlas) {
      size *= 2;
    }
    return std::min(size, atlas);
  }

  // A picture is the same wherever it lies: its style, variant and size.
  using PaintKey = std::tuple<int, int, int, int>;

  std::filesystem::path data;
  std::string name;
  std::map<PaintKey, Rect> paintedPlaces;
  int usedWidth = 0;
  int usedHeight = 0;
  InterfaceFileDesc desc;
  std::unique_ptr<Picture> picture;
  std::unique_ptr<Packer> packer;
  std::map<std::string, Rect> places;
  std::map<std::string, FontInfo> fonts;
  bool failed = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kordavan_screengen <description> <Data folder>\n");
    return 2;
  }
  ScreenBuilder builder(argv[2]);
  return builder.Run(argv[1]) ? 0 : 1;
}
