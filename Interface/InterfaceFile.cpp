/*
 * Builds the text of an interface screen's file: the script, texture and light lines, then one
 * keyword line and its data lines per block, each ended with CRLF. WriteInterfaceFile calls
 * WriteInterfaceWindowLine for every window and button line. Names and texts are quoted with
 * QuoteToken against the separator their field is split at: space for the name and the data, and
 * comma inside the data.
 */
#include "Interface/InterfaceFile.h"

#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"

namespace {

constexpr const char* kLineEnd = "\r\n";

// The name and the data are split at spaces with quotes grouping: a name or
// a text holding a space or a quote is quoted.
std::string SpaceField(const std::string& field) { return QuoteToken(field, " "); }

}  // namespace

std::string WriteInterfaceWindowLine(const InterfaceWindowLine& line) {
  std::string data;
  // Eight numbers joined by commas, in the order the file holds them: place, size, texture origin,
  // texture size.
  for (float value : {line.x, line.y, line.w, line.h, line.u, line.v, line.du, line.dv}) {
    if (!data.empty()) {
      data += ',';
    }
    data += FormatFloat(value);
  }
  // Unchanged writes no ninth field at all; Shown and Hidden append true or false.
  if (line.visibility != InterfaceWindowLine::Visibility::Unchanged) {
    data += line.visibility == InterfaceWindowLine::Visibility::Hidden ? ",false" : ",true";
  }
  return SpaceField(line.name) + " " + data;
}

std::string WriteInterfaceFile(const InterfaceFileDesc& desc) {
  std::string text;
  // The reader skips empty lines: a screen without a script names one that
  // does not exist.
  text += (desc.script.empty() ? std::string("none") : desc.script) + kLineEnd;
  // The texture name is quoted against commas because this line is split at commas.
  text += QuoteToken(desc.texture, ",") + "," + FormatFloat(desc.textureWidth) + "," +
          FormatFloat(desc.textureHeight) + kLineEnd;
  const Vec3& d = desc.lightDirection;
  const Vec3& c = desc.lightColour;
  text += std::string("light,") + (desc.lightOn ? "on" : "off");
  for (float value : {d.x, d.y, d.z, c.x, c.y, c.z}) {
    text += "," + FormatFloat(value);
  }
  // This is the light line's ninth field; the reader picks the smooth effect only on this exact
  // word.
  text += std::string(",") + (desc.smooth ? "smooth" : "plain") + kLineEnd;

  for (const InterfaceBlock& block : desc.blocks) {
    switch (block.kind) {
      case InterfaceBlock::Kind::Window:
      case InterfaceBlock::Kind::Button:
        // Every line in the block is written as given. The reader takes one line for a window and
        // three for a button.
        text += block.kind == InterfaceBlock::Kind::Window ? "window" : "button";
        text += kLineEnd;
        for (const InterfaceWindowLine& line : block.lines) {
          text += WriteInterfaceWindowLine(line) + kLineEnd;
        }
        break;
      case InterfaceBlock::Kind::Cursor:
        text += std::string("cursor") + kLineEnd + SpaceField(block.name) + " " + SpaceField(block.model) + kLineEnd;
        break;
      case InterfaceBlock::Kind::Text: {
        // Font and text are quoted against commas, then the whole data is quoted against spaces,
        // because the reader splits at spaces first and at commas second.
        const std::string data = QuoteToken(block.font, ",") + "," + FormatFloat(block.x) + "," +
                                 FormatFloat(block.y) + "," + QuoteToken(block.text, ",");
        text += std::string("text") + kLineEnd + SpaceField(block.name) + " " + SpaceField(data) + kLineEnd;
        break;
      }
    }
  }
  return text;
}
