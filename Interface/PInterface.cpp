/*
 * Loads an interface screen from its file into a game object that owns one render object of window
 * quads. It also keeps child objects for cursors and texts, with maps from names to windows, texts
 * and cursors. Load reads the header lines and sets the material, hands each block to LoadWindow,
 * LoadCursor or LoadText, then rebuilds the quads with UpdateBuffers. UpdateBuffers leaves out the
 * parts of each window hidden by opaque parts of windows drawn after it, found through
 * OpaqueCover, which reads the texture's alpha once through ReadOpaqueParts. Every screen is in
 * LiveInterfaces from construction to destruction, and the static mouse handlers pass each event
 * to every live screen.
 */
#include "Interface/PInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "Input/NInput.h"
#include "Interface/PFontManager.h"
#include "Interface/PWindow.h"
#include "Platform/FileSystem.h"
#include "Platform/Image.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PRenderObject.h"
#include "Render/PTexture.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

// Holds every constructed screen until its destructor runs. The mouse handlers walk it, and
// Deactivate searches it for other shown screens that share a picture.
std::list<CPInterface*> LiveInterfaces;

namespace {

constexpr const char* kInterfaceFolder = "Data\\Interface";
constexpr const char* kPlainEffect = "interface.fx";
constexpr const char* kSmoothEffect = "interface2.fx";
// The scene's buffer takes an object of fewer than 65536 vertices (and the
// indices are 16-bit): quads past this many are not drawn.
constexpr size_t kMaxQuads = 16383;

// Field n (1-based) of a list, or the empty text.
const std::string& Field(const std::vector<std::string>& fields, size_t n) {
  static const std::string empty;
  // Example: n = 0 or n past the end gives the shared empty string, so a missing field reads as
  // empty text, and as 0 through FieldFloat.
  return n >= 1 && n <= fields.size() ? fields[n - 1] : empty;
}

// The picture a screen's windows are cut from; null when it has none.
CPTexture* ScreenPicture(const CPInterface& screen) {
  if (!screen.quadObject || !screen.quadObject->material) {
    return nullptr;
  }
  const CPTextureBlock* block = screen.quadObject->material->GetTextureBlock();
  return block != nullptr && block->GetCount() > 0 ? block->GetTexture(0) : nullptr;
}

std::vector<std::string> SplitFields(const std::string& line, const char* separator) {
  std::vector<std::string> fields;
  // Quotes group, so a field written with QuoteToken comes back as one field.
  CPTokenizer tokenizer(line, separator, true);
  std::string token;
  while (tokenizer.NextToken(token)) {
    fields.push_back(token);
  }
  return fields;
}

float FieldFloat(const std::vector<std::string>& fields, size_t n) {
  return static_cast<float>(ParseDouble(Field(fields, n).c_str()));
}

}  // namespace

CPInterface::CPInterface() : CPGameObject("Interface") {
  LiveInterfaces.push_back(this);
  // The screen owns one render object for all its window quads and exposes it as its renderObject.
  quadObject = new CPRenderObject(this);
  renderObject = CPRef<IPMMObject>(quadObject.Get());
}

CPInterface::~CPInterface() {
  LiveInterfaces.remove(this);
  currentCursor = nullptr;
  cursorMap.clear();
  textMap.clear();
  focusedWindow = nullptr;
  windowMap.clear();
  windowList.clear();
  // The back pointer is cleared if it still points here, so a render object still referenced
  // elsewhere does not point at a destroyed screen.
  if (quadObject && quadObject->owner == this) {
    quadObject->owner = nullptr;
  }
  quadObject = nullptr;
}

bool CPInterface::Load(const std::string& screenName, int layerBase) {
  if (name != screenName) {
    name = screenName;
  }
  // The base comes from a script: the screen's layers above it must still
  // be numbers.
  layerBase = std::clamp(layerBase, -MOST_LAYER_BASE, MOST_LAYER_BASE);
  renderKind = RENDER_KIND_OBJECT;
  transformChanged = true;

  // True only when the file was found and read. The buffers are rebuilt either way, from whatever
  // the window list then holds.
  bool read = false;
  // Screen names come from scripts: one that would leave the interface
  // folder is treated as a missing file.
  if (!IsSafeRelativePath(screenName)) {
    LOG_PRINT(0, "Interface: the screen name %s leaves %s, the screen stays empty\n", screenName.c_str(),
              kInterfaceFolder);
  } else {
    char path[512];
    // FILE_NUMBER is appended to the screen name to form the path; snprintf cuts any path longer
    // than 511 characters.
    std::snprintf(path, sizeof(path), "%s\\%s%d.int", kInterfaceFolder, screenName.c_str(), FILE_NUMBER);
    CPFile file(path, false);
    if (SUCCEEDED(file.Load())) {
      read = true;
      CPLineReader reader(file.GetData(), file.GetSize());
      std::string scriptName;
      std::string textureLine;
      std::string lightLine;
      // The first three lines are read in fixed order as script, texture and light, whatever they
      // hold.
      reader.ReadLine(scriptName);
      reader.ReadLine(textureLine);
      reader.ReadLine(lightLine);

      const std::vector<std::string> texture = SplitFields(textureLine, ",");
      const std::string& textureName = Field(texture, 1);
      const float textureWidth = FieldFloat(texture, 2);
      const float textureHeight = FieldFloat(texture, 3);

      const std::vector<std::string> lighting = SplitFields(lightLine, ",");
      // Fields are 1-based: field 1 is the unused first word, 2 is on or off, 3 to 5 the
      // direction, 6 to 8 the colour, and 9 the effect word.
      lightOn = Field(lighting, 2) == "on";
      if (lightOn) {
        // Reset to defaults first, so no setting from an earlier light survives. With the light
        // off, the old light struct is left as it was, but lightOn is false.
        light = GfxLight();
        light.type = GFX_LIGHT_DIRECTIONAL;
        light.direction = Vec3(FieldFloat(lighting, 3), FieldFloat(lighting, 4), FieldFloat(lighting, 5));
        const Vec4 colour(FieldFloat(lighting, 6), FieldFloat(lighting, 7), FieldFloat(lighting, 8), 1.0f);
        light.diffuse = colour;
        light.specular = colour;
        light.ambient = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
        light.range = 10000.0f;
      }
      const char* effect = Field(lighting, 9) == "smooth" ? kSmoothEffect : kPlainEffect;
      textureFile = textureName;
      fileTextureWidth = textureWidth;
      fileTextureHeight = textureHeight;
      // A pointer comparison, which holds because effect was set from one of the two constants
      // just above.
      plainQuads = effect == kPlainEffect;
      // The material sits on layer layerBase + WINDOW_LAYER. Without a material manager the quads
      // get no material, and ScreenPicture then returns null.
      if (CPMaterialManager* materials = CPMaterialManager::GetInstance()) {
        quadObject->material = materials->GetMaterial(layerBase + WINDOW_LAYER, effect, {textureName});
        // A hidden screen's picture (up to 8 MB on the device) is read again
        // when the screen is next drawn.
        if (CPTexture* picture = ScreenPicture(*this)) {
          picture->SetEvictable(true);
        }
      }
      if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
        // Looked up by the first line's name, which WriteInterfaceFile sets to "none" for a screen
        // without a script.
        script = scripts->GetScript(scriptName).Get();
      }

      std::string line;
      while (reader.ReadLine(line)) {
        // Lowered so keyword lines match in any case. The loaders read their data lines afresh, so
        // those lines are not lowered.
        ToLowerString(line);
        // A line matching no keyword is skipped.
        if (line == "window") {
          LoadWindow(reader, textureWidth, textureHeight, false);
        } else if (line == "button") {
          LoadWindow(reader, textureWidth, textureHeight, true);
        } else if (line == "cursor") {
          // Cursor and text blocks take exactly one data line; window lines are read by
          // CPWindow::Load from the same reader.
          reader.ReadLine(line);
          LoadCursor(line, layerBase);
        } else if (line == "text") {
          reader.ReadLine(line);
          LoadText(line);
        }
      }
    }
  }
  UpdateBuffers();
  return read;
}

void CPInterface::LoadWindow(CPLineReader& reader, float textureWidth, float textureHeight, bool button) {
  CPRef<CPWindow> window(button ? new CPButton(this) : new CPWindow(this));
  // Shown by default; Load runs after this and may change it.
  window->SetVisible(true);
  window->Load(reader, textureWidth, textureHeight);
  // The pointer is the screen's own cursor model, never a window.
  if (!button && window->name == "cursor") {
    return;
  }
  // A second window of the same name replaces the first in the map, but both stay in windowList
  // and both are drawn.
  windowMap[window->name] = window;
  windowList.push_back(window);
}

void CPInterface::LoadCursor(const std::string& line, int layerBase) {
  const std::vector<std::string> fields = SplitFields(line, " ");
  const std::string& cursorName = Field(fields, 1);
  CPModelLoader* loader = CPModelLoader::GetInstance();
  // The cursor model is loaded on layer layerBase + CURSOR_LAYER. With no loader, or a failed
  // load, the block is dropped.
  CPRef<CPGameObject> cursor = loader != nullptr ? loader->LoadModel(Field(fields, 2), layerBase + CURSOR_LAYER)
                                                 : CPRef<CPGameObject>();
  if (!cursor) {
    return;
  }
  // The first cursor loaded becomes current; later ones start hidden until SelectCursor picks
  // them.
  if (!currentCursor) {
    currentCursor = cursor;
    currentCursorName = cursorName;
  } else {
    cursor->visible = false;
  }
  children.push_back(cursor);
  // Kept both among the children and by name for SelectCursor.
  cursorMap[cursorName] = cursor;
}

void CPInterface::LoadText(const std::string& line) {
  const std::vector<std::string> parts = SplitFields(line, " ");
  // The line splits at spaces into name and data, then the data splits at commas into font, x, y
  // and text, undoing the quoting WriteInterfaceFile applies.
  const std::vector<std::string> data = SplitFields(Field(parts, 2), ",");
  CPRef<CPGameObject> object(new CPGameObject("text"));
  object->renderKind = RENDER_KIND_OBJECT;
  object->renderObject = CPRef<IPMMObject>(new CPRenderObject(object.Get()));
  // Texts sit half a pixel down and to the right, windows half a pixel up
  // and to the left.
  InterfaceText text{object, Field(data, 1), FieldFloat(data, 2) + 0.5f, FieldFloat(data, 3) + 0.5f};
  // Example: x = 100 in the file is stored and drawn at 100.5. A later text of the same name
  // replaces this map entry, but the earlier object stays a child.
  textMap[Field(parts, 1)] = text;
  children.push_back(object);
  if (CPFontManager* fonts = CPFontManager::GetInstance()) {
    // The text is drawn once here; without a font manager its object stays empty.
    fonts->DrawText(object.Get(), text.x, text.y, text.fontName, Field(data, 4));
  }
}

void CPInterface::Activate(int taskPriority) {
  screenActive = true;
  if (CNInput* input = CNInput::GetInstance()) {
    int x = 0;
    int y = 0;
    input->GetMousePos(x, y);
    // Sends the current mouse position at once, so the cursor and hover state match the pointer
    // from the start. This goes to every live screen, not only this one.
    OnMouseMove(static_cast<float>(x), static_cast<float>(y));
  }
  CPGameObject::Activate(taskPriority);
}

void CPInterface::Deactivate() {
  screenActive = false;
  CPGameObject::Deactivate();
  // The picture goes unless a screen still shown is cut from it too.
  CPTexture* picture = ScreenPicture(*this);
  if (picture == nullptr) {
    return;
  }
  // If another active screen uses the same texture, the texture stays in memory; only when none
  // does is it evicted.
  for (const CPInterface* screen : LiveInterfaces) {
    if (screen != this && screen->screenActive && ScreenPicture(*screen) == picture) {
      return;
    }
  }
  picture->Evict();
}

namespace {

// The window's four corners differ in nothing but place and texture
// coordinates, so that any piece of it can be drawn with the same colours.
bool EvenQuad(const std::array<Vertex48, 4>& vertices) {
  for (const Vertex48& vertex : vertices) {
    if (vertex.diffuse != vertices[0].diffuse || vertex.specular != vertices[0].specular ||
        !(vertex.normal == vertices[0].normal)) {
      return false;
    }
  }
  return true;
}

}  // namespace

void CPInterface::ReadOpaqueParts() {
  // Set first, so when nothing can be read, the texture is not loaded again for every window that
  // asks.
  opaquePartsRead = true;
  // Only plain-effect screens with a known texture size are examined; for others the map stays
  // empty and OpaqueCover finds nothing.
  if (!plainQuads || textureFile.empty() || !(fileTextureWidth > 0.0f) || !(fileTextureHeight > 0.0f)) {
    return;
  }
  CPFile file("Data\\Textures\\" + textureFile, false);
  GfxImage image;
  std::string error;
  // Only RGBA8 is used, since OpaqueInside takes byte 3 of each 4-byte texel as alpha. Any other
  // format, or a failed decode, leaves no covers.
  if (FAILED(file.Load()) || !DecodeImage(file.GetData(), file.GetSize(), image, error) ||
      image.format != GfxFormat::RGBA8 || image.levels.empty()) {
    return;
  }
  // The first level's width and height turn texture coordinates into texel positions.
  const GfxImageLevel& level = image.levels.front();
  const float scaleX = static_cast<float>(level.width);
  const float scaleY = static_cast<float>(level.height);
  auto add = [&](const CPWindow& picture) {
    // The qualified call takes CPWindow's own vertices even where a derived class overrides
    // GetVertices.
    const std::array<Vertex48, 4>& quad = picture.CPWindow::GetVertices();
    // Keyed by the quad's top-left and bottom-right texture coordinates, so windows cut from the
    // same picture share one entry and are examined once.
    const std::array<float, 4> key{quad[0].tex0.x, quad[0].tex0.y, quad[2].tex0.x, quad[2].tex0.y};
    if (opaqueParts.count(key) != 0) {
      return;
    }
    // Pictures lie on whole texels of the screen's texture.
    const int x0 = static_cast<int>(std::lround(key[0] * scaleX));
    const int y0 = static_cast<int>(std::lround(key[1] * scaleY));
    const int x1 = static_cast<int>(std::lround(key[2] * scaleX));
    const int y1 = static_cast<int>(std::lround(key[3] * scaleY));
    // Example: key (0.25, 0, 0.5, 0.125) on a 512 x 512 texture gives texels [128, 256) x [0, 64).
    const PictureRect inside = OpaqueInside(level, x0, y0, x1, y1);
    // Stored in texture coordinates again. An empty result is stored too, so a picture with no
    // opaque inside is not examined again.
    opaqueParts[key] = inside.Empty() ? PictureRect()
                                      : PictureRect{inside.left / scaleX, inside.top / scaleY,
                                                    inside.right / scaleX, inside.bottom / scaleY};
  };
  for (const CPRef<CPWindow>& window : windowList) {
    // Each face image of a button is examined and keyed on its own.
    if (const CPButton* button = dynamic_cast<const CPButton*>(window.Get())) {
      for (const CPRef<CPWindow>& face : button->images) {
        if (face) {
          add(*face);
        }
      }
    } else {
      add(*window);
    }
  }
}

PictureRect CPInterface::OpaqueCover(const CPWindow& window) {
  const std::array<Vertex48, 4>& quad = window.GetVertices();
  // Only an unrotated quad of one colour whose vertex alpha byte is 255 can hide what lies below
  // it; a lower vertex alpha would blend it.
  if (window.angle != 0.0f || !EvenQuad(quad) || (quad[0].diffuse >> 24) != 0xFFu) {
    return PictureRect();
  }
  // Read on the first request for a cover.
  if (!opaquePartsRead) {
    ReadOpaqueParts();
  }
  const auto found = opaqueParts.find({quad[0].tex0.x, quad[0].tex0.y, quad[2].tex0.x, quad[2].tex0.y});
  if (found == opaqueParts.end() || found->second.Empty()) {
    return PictureRect();
  }
  // From the picture's texture coordinates to the screen, along the quad.
  const PictureRect& part = found->second;
  const float du = quad[2].tex0.x - quad[0].tex0.x;
  const float dv = quad[2].tex0.y - quad[0].tex0.y;
  // A flipped or empty texture rectangle gives no cover.
  if (!(du > 0.0f) || !(dv > 0.0f)) {
    return PictureRect();
  }
  const float x0 = window.x + quad[0].position.x;
  const float y0 = window.y + quad[0].position.y;
  const float w = quad[2].position.x - quad[0].position.x;
  const float h = quad[2].position.y - quad[0].position.y;
  // A linear map. Example: tex0 running from 0.25 to 0.5 over screen x 100 to 356 puts a part edge
  // at 0.3 at 100 + 0.05 / 0.25 * 256 = 151.2.
  return PictureRect{x0 + (part.left - quad[0].tex0.x) / du * w, y0 + (part.top - quad[0].tex0.y) / dv * h,
                     x0 + (part.right - quad[0].tex0.x) / du * w, y0 + (part.bottom - quad[0].tex0.y) / dv * h};
}

void CPInterface::UpdateBuffers() {
  quadObject->modelVertices.clear();
  quadObject->worldVertices.clear();
  quadObject->indices.clear();
  // Where each shown window is covered by the opaque part of one shown after
  // it: only the rest of it is drawn. Only plain quads, untouched by light,
  // are left out, and only under pictures whose texels there are all opaque.
  std::vector<const CPWindow*> shown;
  for (const CPRef<CPWindow>& window : windowList) {
    if (window->visible) {
      shown.push_back(window.Get());
    }
  }
  // The covers in drawing order, and which shown window each belongs to.
  std::vector<PictureRect> covers;
  std::vector<size_t> coverOwners;
  // Window 0 is never a cover, since nothing is drawn before it. Covers are gathered in drawing
  // order, with their owners' indices.
  if (plainQuads && shown.size() > 1) {
    for (size_t i = 1; i < shown.size(); ++i) {
      const PictureRect cover = OpaqueCover(*shown[i]);
      if (!cover.Empty()) {
        covers.push_back(cover);
        coverOwners.push_back(i);
      }
    }
  }
  size_t quads = 0;
  size_t nextCover = 0;  // the first cover of a window after this one
  std::vector<PictureRect> holes;
  for (size_t i = 0; i < shown.size(); ++i) {
    const CPWindow* window = shown[i];
    const std::array<Vertex48, 4>& vertices = window->GetVertices();
    const std::array<uint16_t, 6>& indices = window->GetIndices();
    const bool turned = window->angle != 0.0f;
    Mat4 turn;
    if (turned) {
      // About the quad's own centre, which then lies on (x, y).
      turn = MatrixTranslation(-window->x - window->w / 2.0f, -window->y - window->h / 2.0f, 0.0f) *
             MatrixRotationZ(window->angle) * MatrixTranslation(window->x, window->y, 0.0f);
    }
    holes.clear();
    const PictureRect whole{window->x + vertices[0].position.x, window->y + vertices[0].position.y,
                            window->x + vertices[2].position.x, window->y + vertices[2].position.y};
    // Skips the covers of this window and of earlier ones, since only windows drawn later can hide
    // this one. coverOwners rises, so nextCover only moves forward.
    while (nextCover < coverOwners.size() && coverOwners[nextCover] <= i) {
      ++nextCover;
    }
    // Rotated or unevenly coloured windows are never cut, since pieces would follow neither the
    // rotation nor the colour blend across corners.
    if (!turned && EvenQuad(vertices) && !whole.Empty()) {
      // One more than the cut takes tells it there are too many.
      const size_t end = std::min(covers.size(), nextCover + kMostHoles + 1);
      holes.assign(covers.begin() + static_cast<std::ptrdiff_t>(nextCover),
                   covers.begin() + static_cast<std::ptrdiff_t>(end));
    }
    std::vector<PictureRect> pieces;
    if (!holes.empty()) {
      pieces = CutAway(whole, holes);
    }
    // A window is cut only where its pieces leave room in the buffer for
    // every window after it: uncut, they would all be drawn.
    const size_t after = shown.size() - i - 1;
    // Drawn whole when there is no hole, when the pieces would leave too little room, or when the
    // cut returned the window unchanged. Example: 16000 quads used, 300 pieces and 100 windows
    // after make 16400 > 16383, so the window is drawn whole.
    if (holes.empty() || quads + pieces.size() + after > kMaxQuads ||
        (pieces.size() == 1 && pieces[0].left == whole.left && pieces[0].top == whole.top &&
         pieces[0].right == whole.right && pieces[0].bottom == whole.bottom)) {
      // Once the buffer is full, the build stops and every later window is dropped.
      if (quads == kMaxQuads) {
        break;
      }
      // Each vertex is copied and moved by the window's place; the window's own vertices stay
      // unchanged.
      for (Vertex48 vertex : vertices) {
        vertex.position.x += window->x;
        vertex.position.y += window->y;
        if (turned) {
          const Vec3 moved = Vec3TransformCoord(Vec3(vertex.position.x, vertex.position.y, 0.0f), turn);
          vertex.position.x = moved.x;
          vertex.position.y = moved.y;
        }
        quadObject->modelVertices.push_back(vertex);
      }
      // The window's own indices are offset to point at this quad's four vertices.
      const uint16_t base = static_cast<uint16_t>(quads * 4);
      for (uint16_t index : indices) {
        quadObject->indices.push_back(static_cast<uint16_t>(index + base));
      }
      ++quads;
      continue;
    }
    // The pieces round the holes, each with its share of the picture.
    const float width = whole.right - whole.left;
    const float height = whole.bottom - whole.top;
    for (const PictureRect& piece : pieces) {
      if (quads == kMaxQuads) {
        break;
      }
      const float xs[4] = {piece.left, piece.right, piece.right, piece.left};
      const float ys[4] = {piece.top, piece.top, piece.bottom, piece.bottom};
      for (int corner = 0; corner < 4; ++corner) {
        // Colours, normal and depth come from corner 0, which EvenQuad has made equal for all four
        // corners.
        Vertex48 vertex = vertices[0];
        // fx and fy are shares of the window's width and height. Example: a piece edge 64 into a
        // 256-wide window gives fx 0.25, a quarter of the way from corner 0's tex0 to corner 2's.
        const float fx = (xs[corner] - whole.left) / width;
        const float fy = (ys[corner] - whole.top) / height;
        vertex.position.x = xs[corner];
        vertex.position.y = ys[corner];
        vertex.position.z = vertices[0].position.z;
        vertex.tex0 = Vec2((1.0f - fx) * vertices[0].tex0.x + fx * vertices[2].tex0.x,
                           (1.0f - fy) * vertices[0].tex0.y + fy * vertices[2].tex0.y);
        vertex.tex1 = Vec2((1.0f - fx) * vertices[0].tex1.x + fx * vertices[2].tex1.x,
                           (1.0f - fy) * vertices[0].tex1.y + fy * vertices[2].tex1.y);
        quadObject->modelVertices.push_back(vertex);
      }
      const uint16_t base = static_cast<uint16_t>(quads * 4);
      for (uint16_t index : indices) {
        quadObject->indices.push_back(static_cast<uint16_t>(index + base));
      }
      ++quads;
    }
  }
  quadObject->worldVertices = quadObject->modelVertices;
}

void CPInterface::OnMouseMove(float x, float y) {
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    char params[96];
    // Sent as fractions of the screen size: x 400 on an 800-wide screen gives 0.5.
    std::snprintf(params, sizeof(params), "%f,%f", x / static_cast<float>(screenWidth),
                  y / static_cast<float>(screenHeight));
    scripts->SendCommandByCategory("interface", "mouse_move", params);
  }
  // Every live screen gets the move, active or not; an inactive screen only records the position.
  for (CPInterface* screen : LiveInterfaces) {
    screen->HandleMouseMove(x, y);
  }
}

void CPInterface::OnMouseDown(int button, float x, float y) {
  for (CPInterface* screen : LiveInterfaces) {
    screen->HandleMouseDown(button, x, y);
  }
}

void CPInterface::OnMouseUp(int button, float x, float y) {
  for (CPInterface* screen : LiveInterfaces) {
    screen->HandleMouseUp(button, x, y);
  }
}

void CPInterface::HandleMouseMove(float x, float y) {
  mouseX = x;
  mouseY = y;
  if (!screenActive || !currentCursor) {
    return;
  }
  currentCursor->SetPosition(x, y, 0.0f);
  currentCursor->UpdateTransform();

  bool leftAsksRebuild = false;
  // The focused window is told it was left first; then the first enabled, shown window under the
  // pointer, in list order, takes focus.
  if (focusedWindow && !focusedWindow->HitTest(x, y)) {
    leftAsksRebuild = focusedWindow->OnMouseLeave(x, y);
    focusedWindow = nullptr;
  }
  for (const CPRef<CPWindow>& window : windowList) {
    if (window->enabled && window->visible && window->HitTest(x, y)) {
      focusedWindow = window;
      // A rebuild asked for on entering also covers one asked for on leaving, so the buffers are
      // rebuilt once.
      if (window->OnMouseEnter(x, y)) {
        UpdateBuffers();
        return;
      }
      break;
    }
  }
  if (leftAsksRebuild) {
    UpdateBuffers();
  }
}

void CPInterface::HandleMouseDown(int button, float x, float y) {
  // The window keeps its own reference while it works: its script command
  // may make a later frame drop it from the screen.
  CPRef<CPWindow> window = focusedWindow;
  if (window && window->OnMouseDown(button, x, y)) {
    UpdateBuffers();
  }
}

void CPInterface::HandleMouseUp(int button, float x, float y) {
  CPRef<CPWindow> window = focusedWindow;
  if (window && window->OnMouseUp(button, x, y)) {
    UpdateBuffers();
  }
}

CPWindow* CPInterface::FindWindow(const std::string& windowName) const {
  auto it = windowMap.find(windowName);
  return it != windowMap.end() ? it->second.Get() : nullptr;
}

InterfaceText* CPInterface::FindText(const std::string& textName) {
  auto it = textMap.find(textName);
  return it != textMap.end() ? &it->second : nullptr;
}

void CPInterface::SelectCursor(const std::string& cursorName) {
  if (currentCursor) {
    currentCursor->visible = false;
  }
  // A name without a cursor leaves the screen with none; it is not filed.
  const auto found = cursorMap.find(cursorName);
  currentCursor = found != cursorMap.end() ? found->second : CPRef<CPGameObject>();
  currentCursorName = cursorName;
  if (currentCursor) {
    currentCursor->visible = true;
    // Placed at the last recorded mouse position, so it appears under the pointer at once.
    currentCursor->SetPosition(mouseX, mouseY, 0.0f);
    currentCursor->UpdateTransform();
  }
}
