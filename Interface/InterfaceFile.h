#pragma once
// Writing an interface screen's file ("Data\\Interface\\<name>1024.int"),
// for the screen painter and for test fixtures. The screen itself reads it
// (CPInterface::Load, CPWindow::Load), so what is written here is exactly
// what the game reads.
//
// The file: the script's name; the texture's name, width and height; the
// light line (unused, "on" or "off", direction x y z, colour r g b, and
// "smooth" for the smooth effect); then blocks, each a keyword line and its
// data: "window" and one window line, "button" and three (normal, hover,
// pressed), "cursor" and "name model", "text" and "name font,x,y,text".
#include <string>
#include <vector>

#include "Platform/Maths.h"

// One window line: the name, the place and size on the screen, the
// rectangle of the texture in pixels, and the visible flag when given.
struct InterfaceWindowLine {
  enum class Visibility { Unchanged, Shown, Hidden };

  std::string name;
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  float du = 0.0f;
  float dv = 0.0f;
  Visibility visibility = Visibility::Unchanged;
};

struct InterfaceBlock {
  enum class Kind { Window, Button, Cursor, Text };

  Kind kind = Kind::Window;
  // One line for a window, three for a button.
  std::vector<InterfaceWindowLine> lines;
  // Cursors and texts.
  std::string name;
  std::string model;
  std::string font;
  float x = 0.0f;
  float y = 0.0f;
  std::string text;
};

struct InterfaceFileDesc {
  // Empty: the screen gets no script (the file names "none").
  std::string script;
  std::string texture;
  float textureWidth = 0.0f;
  float textureHeight = 0.0f;
  bool lightOn = false;
  Vec3 lightDirection;
  Vec3 lightColour;
  bool smooth = false;
  std::vector<InterfaceBlock> blocks;
};

// The window line as the file holds it.
std::string WriteInterfaceWindowLine(const InterfaceWindowLine& line);
std::string WriteInterfaceFile(const InterfaceFileDesc& desc);
