/*
 * Loads every font named by the font list into a name-keyed map of SPFont objects, turning each
 * metrics file into per-character texture rectangles and advances. It then draws texts as quads
 * into a game object's render object. The manager registers itself as the instance on construction
 * and clears that pointer only while it still holds this manager. LoadFonts must run before
 * GetFont or DrawText can find anything. A font's material is fetched only when a material manager
 * exists, so a font can load without one.
 */
#include "Interface/PFontManager.h"

#include <algorithm>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Game/World/PGameObject.h"
#include "Interface/FontFiles.h"
#include "Platform/FileSystem.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"

CPFontManager* CPFontManager::instance = nullptr;

namespace {

constexpr const char* kFontFolder = "Data\\Fonts";
constexpr const char* kFontEffect = "interface.fx";
// The fonts' layers start above the screens' window quads.
constexpr int kFontBaseLayer = 201;
// "%s - error!" in the game's code page.
constexpr const char* kBadMetricsMessage = "%s - \xEE\xF8\xE8\xE1\xEA\xE0!\n";
// Text vertices: white glyphs keep the texture's colour.
constexpr uint32_t kTextColour = 0xFFFFFFFFu;

}  // namespace

SPFont::~SPFont() { material = nullptr; }

CPFontManager::CPFontManager() { instance = this; }

CPFontManager::~CPFontManager() {
  fonts.clear();
  // Cleared only if no later manager has taken the instance pointer since.
  if (instance == this) {
    instance = nullptr;
  }
}

void CPFontManager::LoadFonts() {
  CPFile list(std::string(kFontFolder) + "\\fonts.dat", false);
  if (FAILED(list.Load())) {
    return;
  }
  // Entries are taken in list order, so a later entry with the same name replaces the earlier font
  // in the map.
  for (const FontListEntry& entry : ParseFontList(list.GetData(), list.GetSize())) {
    // A name that would leave the font folder is no font of ours.
    if (!IsSafeRelativePath(entry.name)) {
      LOG_PRINT(0, "Fonts: the name %s leaves the font folder, skipped\n", entry.name.c_str());
      continue;
    }
    const std::string path = std::string(kFontFolder) + "\\" + entry.name + ".fnt";
    CPFile file(path, false);
    if (FAILED(file.Load())) {
      continue;
    }
    FontMetrics metrics;
    if (!ParseFontMetrics(file.GetData(), file.GetSize(), metrics)) {
      LOG_PRINT(0, kBadMetricsMessage, path.c_str());
      // This returns rather than continuing, so every later entry in the list is left unloaded.
      return;
    }
    // A texture without a size would divide by zero below.
    if (metrics.textureWidth <= 0 || metrics.textureHeight <= 0) {
      LOG_PRINT(0, kBadMetricsMessage, path.c_str());
      continue;
    }
    const float textureWidth = static_cast<float>(metrics.textureWidth);
    const float textureHeight = static_cast<float>(metrics.textureHeight);
    // Added wide: the file's two widths may each be as large as an int.
    const float cellWidth =
        static_cast<float>(static_cast<double>(metrics.cellWidth) + static_cast<double>(entry.extraCellWidth));
    const float cellHeight = static_cast<float>(metrics.cellHeight);
    // Example: cellWidth 16 with extraCellWidth 2 gives 18, and on a 256-wide texture uStep is 18
    // / 256 = 0.0703.
    const float uStep = cellWidth / textureWidth;
    const float vStep = cellHeight / textureHeight;

    CPRef<SPFont> font(new SPFont());
    font->spacing = entry.spacing;
    font->cellHeight = cellHeight;
    // The cell index gives the grid place: cell 17 is column 17 % 16 = 1 and row 17 / 16 = 1.
    for (size_t cell = 0; cell < metrics.glyphs.size(); ++cell) {
      const FontGlyph& glyph = metrics.glyphs[cell];
      // Indexed by character code, so when two cells name the same character the later one wins.
      // Characters with no cell keep zero rectangles and zero advances.
      SPFont::Glyph& uv = font->glyphs[glyph.character];
      uv.uLeft = static_cast<float>(cell % FONT_COLUMNS) * uStep;
      uv.vTop = static_cast<float>(cell / FONT_COLUMNS) * vStep;
      // The glyph's quad is its advance wide, and the texture gives it the
      // same share of a texture widened by the spacing.
      uv.uRight = uv.uLeft + (glyph.width + entry.spacing) / (textureWidth + entry.spacing);
      uv.vBottom = uv.vTop + vStep;
      // The advance includes the spacing. Example: width 10, spacing 2 and texture width 256 give
      // an advance of 12 and uRight = uLeft + 12 / 258.
      font->advances[glyph.character] = glyph.width + entry.spacing;
    }
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance()) {
      // An offset near the largest int takes the last layer rather than wrapping round to the first.
      const int layer = SaturateToInt(static_cast<double>(kFontBaseLayer) + static_cast<double>(entry.layerOffset));
      font->material = materials->GetMaterial(layer, kFontEffect, {entry.name + ".tga"});
    }
    fonts[entry.name] = font;
  }
}

SPFont* CPFontManager::GetFont(const std::string& name) const {
  auto it = fonts.find(name);
  return it != fonts.end() ? it->second.Get() : nullptr;
}

CPRef<CPRenderObject> CPFontManager::DrawText(CPGameObject* textObject, float x, float y, const std::string& fontName,
                                              const std::string& text) {
  // Only objects of RENDER_KIND_OBJECT are drawn into; for any other object the function returns
  // null and leaves it untouched.
  if (textObject == nullptr || textObject->renderKind != RENDER_KIND_OBJECT) {
    return CPRef<CPRenderObject>();
  }
  CPRenderObject* target = dynamic_cast<CPRenderObject*>(textObject->renderObject.Get());
  if (target == nullptr) {
    return CPRef<CPRenderObject>();
  }
  // Emptied before the font lookup, so an unknown font leaves the object drawing nothing.
  target->modelVertices.clear();
  target->worldVertices.clear();
  target->indices.clear();
  const SPFont* font = GetFont(fontName);
  if (font == nullptr) {
    return CPRef<CPRenderObject>();
  }
  target->material = font->material;

  // The reserve uses the capped count; the text may hold more characters than can become quads,
  // and '^' takes no quad.
  target->modelVertices.reserve(std::min(text.size(), static_cast<size_t>(MAX_QUADS)) * 4);
  target->indices.reserve(std::min(text.size(), static_cast<size_t>(MAX_QUADS)) * 6);
  float penX = x;
  float penY = y;
  int quads = 0;
  Vertex48 vertex;
  vertex.normal = Vec3(0.0f, 0.0f, -1.0f);
  vertex.diffuse = kTextColour;
  for (unsigned char c : text) {
    // Handled before the cap, so a line break uses no quad: it moves down one cell height and back
    // to x.
    if (c == '^') {
      penY += font->cellHeight;
      penX = x;
      continue;
    }
    // 16383 quads are 65532 vertices, so the largest index, 65531, still fits uint16_t.
    if (quads == MAX_QUADS) {
      break;
    }
    // c is unsigned char, so every byte indexes the 256-entry tables within range.
    const SPFont::Glyph& glyph = font->glyphs[c];
    const float advance = font->advances[c];
    const Vec3 corners[4] = {Vec3(penX, penY, 0.0f), Vec3(penX + advance, penY, 0.0f),
                             Vec3(penX + advance, penY + font->cellHeight, 0.0f),
                             Vec3(penX, penY + font->cellHeight, 0.0f)};
    const Vec2 uvs[4] = {Vec2(glyph.uLeft, glyph.vTop), Vec2(glyph.uRight, glyph.vTop),
                         Vec2(glyph.uRight, glyph.vBottom), Vec2(glyph.uLeft, glyph.vBottom)};
    const uint16_t base = static_cast<uint16_t>(quads * 4);
    for (int i = 0; i < 4; ++i) {
      vertex.position = corners[i];
      vertex.tex0 = uvs[i];
      // Both texture coordinate sets get the glyph's rectangle.
      vertex.tex1 = uvs[i];
      target->modelVertices.push_back(vertex);
    }
    for (uint16_t index : {0, 1, 2, 0, 2, 3}) {
      target->indices.push_back(static_cast<uint16_t>(base + index));
    }
    ++quads;
    // The pen moves by the advance less the spacing. Example: width 10 and spacing 2 make a quad
    // 12 wide, but the pen moves 10, so the next quad covers this one's last 2 pixels.
    penX += advance - font->spacing;
  }
  // World vertices are a plain copy of the model ones; no transform is applied here.
  target->worldVertices = target->modelVertices;
  // Returns a new reference to the same render object the game object holds.
  return CPRef<CPRenderObject>(target);
}
