#pragma once
// The looks of the screens' pictures: rounded, framed rectangles in a few
// styles, painted into an RGBA image.
#include <cstdint>
#include <string>
#include <vector>

enum class PictureStyle {
  Panel,          // a translucent dark panel with a light frame
  ButtonNormal,   // a steel-blue face
  ButtonHover,    // lighter, with an amber frame
  ButtonPressed,  // darker, lit from below, with an amber frame
  ButtonLocked,   // grey: a button that cannot be used yet
  Strip,          // a translucent black strip, for hints over the game
  Arrow,          // an amber arrow pointing up, on nothing
  Warning,        // a red plate: something is about to go wrong
  Mark,           // an amber ring with nothing inside: marks what is chosen
  Icon,           // a small plate with a device on it; its variant picks the device
  MineIcon,       // the plate with a studded mine on it; its variant picks the size
};

// False for a word that names no style. "icon0" to "icon9" are the icon's
// variants, "mine0" to "mine9" the mine icon's.
bool ParsePictureStyle(const std::string& word, PictureStyle& style, int& variant);

class Picture {
 public:
  Picture(int width, int height);

  // Paints a w x h picture of the style with its top-left corner at (x, y).
  void Paint(PictureStyle style, int x, int y, int w, int h, int variant = 0);

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  const std::vector<uint8_t>& GetPixels() const { return pixels; }

 private:
  void PaintArrow(int x, int y, int w, int h);
  void PaintDevice(int x, int y, int w, int h, int variant);
  void PaintMine(int x, int y, int w, int h, int variant);
  void Put(int px, int py, float r, float g, float b, float a);

  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
