#pragma once
// Bitmap fonts: every font of "Data\\Fonts\\fonts.dat", loaded once at
// start-up, and the drawing of a text into a game object's render object.
//
// A font is a texture of 16 x 10 glyph cells and a metrics file giving each
// cell's character and width. A text becomes one textured quad per
// character, each as wide as the glyph's advance and as high as a cell;
// consecutive quads overlap by the font's spacing. "^" starts a new line.
#include <string>
#include <unordered_map>

#include "Core/MMObject.h"

class CPGameObject;
class CPMaterial;
class CPRenderObject;

class SPFont : public IPMMObject {
 public:
  SPFont() = default;
  ~SPFont() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "SPFont"; }

  struct Glyph {
    float uLeft = 0.0f;
    float vTop = 0.0f;
    float uRight = 0.0f;
    float vBottom = 0.0f;
  };

  CPRef<CPMaterial> material;
  Glyph glyphs[256] = {};
  float advances[256] = {};
  float cellHeight = 0.0f;
  float spacing = 0.0f;
};

class CPFontManager {
 public:
  // Texts longer than this many drawn characters are cut: the quads' 16-bit
  // indices hold no more, and the scene's buffer takes an object of fewer
  // than 65536 vertices into one pass.
  static constexpr int MAX_QUADS = 16383;

  CPFontManager();
  virtual ~CPFontManager();
  CPFontManager(const CPFontManager&) = delete;
  CPFontManager& operator=(const CPFontManager&) = delete;

  static CPFontManager* GetInstance() { return instance; }

  // Reads the font list and every font it names. A font whose metrics file
  // is missing is skipped; one whose key lines are wrong stops the loading
  // (the fonts before it stay); one whose texture has no size is skipped.
  void LoadFonts();

  // Fills the text object's render object with the text's quads, from the
  // pen at (x, y) (the first character's top-left corner, in pixels), and
  // returns that render object. Null, with nothing drawn, for an object that
  // is not a plain render object; null with the render object emptied for a
  // font the manager does not hold.
  CPRef<CPRenderObject> DrawText(CPGameObject* textObject, float x, float y, const std::string& fontName,
                                 const std::string& text);

  // Null for a font the manager does not hold.
  SPFont* GetFont(const std::string& name) const;
  size_t GetFontCount() const { return fonts.size(); }

 private:
  static CPFontManager* instance;

  std::unordered_map<std::string, CPRef<SPFont>> fonts{100};
};
