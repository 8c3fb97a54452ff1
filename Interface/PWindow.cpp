/*
 * Builds the windows and buttons of a screen from screen-file lines and answers the mouse for
 * them. Load turns one line into a place, a size and a texture rectangle, and fills the quad's
 * positions and both texture coordinate sets. A button loads three such windows in a row and draws
 * whichever one matches its state. The mouse handlers change a button's state and answer true when
 * the screen must rebuild its quads. Releasing over a window or button sends a command to the
 * owner screen's script through the script manager.
 */
#include "Interface/PWindow.h"

#include <cstdio>

#include "Core/LineReader.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "Interface/PInterface.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {

// Window vertices: white (the texture shows as painted), facing the viewer.
constexpr uint32_t kWindowColour = 0xFFFFFFFFu;

// A texture coordinate from a pixel position; a texture without a size has none.
float TexelToUv(float texel, float size) { return size > 0.0f ? texel / size : 0.0f; }

}  // namespace

// Normals and colour are set only here; Load fills only positions and texture coordinates, so
// these values stay.
CPWindow::CPWindow(CPInterface* owner) : owner(owner) {
  for (Vertex48& vertex : quad) {
    vertex.normal = Vec3(0.0f, 0.0f, -1.0f);
    vertex.diffuse = kWindowColour;
  }
}

CPWindow::~CPWindow() = default;

// For example, a window with x = 9.5 and w = 20 is hit for px from 9.5 through 29.5.
bool CPWindow::HitTest(float px, float py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }

bool CPWindow::Load(CPLineReader& reader, float textureWidth, float textureHeight) {
  // A block cut short reads its missing lines as empty ones: the reader
  // hands out an empty line once the data ends.
  std::string line;
  reader.ReadLine(line);
  CPTokenizer fields(line, " ", true);
  std::string data;
  fields.NextToken(name);
  fields.NextToken(data);

  CPTokenizer numbers(data, ",", false);
  // Numbers the line leaves out stay 0, so "a 10,20" gives a window with no size and zero texture
  // coordinates.
  float values[8] = {};
  std::string token;
  for (float& value : values) {
    if (!numbers.NextToken(token)) {
      break;
    }
    value = static_cast<float>(ParseDouble(token.c_str()));
  }
  // A ninth comma field is the visible flag. Without one, visibility is left as it was.
  const bool hasVisibleField = numbers.NextToken(token);

  // Half a pixel up and to the left, so that the quad's edges fall between
  // the screen's pixels.
  x = values[0] - 0.5f;
  y = values[1] - 0.5f;
  w = values[2];
  h = values[3];
  const float u = values[4];
  const float v = values[5];
  const float du = values[6];
  const float dv = values[7];

  const Vec3 corners[4] = {Vec3(0.0f, 0.0f, 0.0f), Vec3(w, 0.0f, 0.0f), Vec3(w, h, 0.0f), Vec3(0.0f, h, 0.0f)};
  // Example: u = 64, du = 32 on a texture 256 wide spans u from 0.25 to 0.375.
  const Vec2 uvs[4] = {
      Vec2(TexelToUv(u, textureWidth), TexelToUv(v, textureHeight)),
      Vec2(TexelToUv(u + du, textureWidth), TexelToUv(v, textureHeight)),
      Vec2(TexelToUv(u + du, textureWidth), TexelToUv(v + dv, textureHeight)),
      Vec2(TexelToUv(u, textureWidth), TexelToUv(v + dv, textureHeight)),
  };
  for (int i = 0; i < 4; ++i) {
    quad[static_cast<size_t>(i)].position = corners[i];
    quad[static_cast<size_t>(i)].tex0 = uvs[i];
    quad[static_cast<size_t>(i)].tex1 = uvs[i];
  }
  if (hasVisibleField) {
    // Any value other than "false" shows the window.
    SetVisible(token != "false");
  }
  return true;
}

bool CPWindow::OnMouseEnter(float, float) { return false; }

bool CPWindow::OnMouseLeave(float, float) { return false; }

bool CPWindow::OnMouseDown(int, float, float) { return false; }

bool CPWindow::OnMouseUp(int, float px, float py) {
  if (HitTest(px, py)) {
    char where[96];
    // The point is appended after the quoted name, e.g. ",12.000000,40.500000".
    std::snprintf(where, sizeof(where), ",%f,%f", px, py);
    SendToScript("window", QuoteToken(name, ",") + where);
  }
  // A plain window never asks its screen to rebuild.
  return false;
}

void CPWindow::SendToScript(const std::string& command, const std::string& params) const {
  CPScriptManager* scripts = CPScriptManager::GetInstance();
  // With no owner or no script manager, the command is dropped.
  if (owner == nullptr || scripts == nullptr) {
    return;
  }
  CPRef<CPLuaScript> script = owner->GetScript();
  if (script) {
    scripts->SendCommandByObject(script, command, params);
  }
}

CPButton::CPButton(CPInterface* owner) : CPWindow(owner) {}

CPButton::~CPButton() = default;

void CPButton::SetEnabled(bool value) {
  // The state is reset and the screen rebuilds before the new flag is stored.
  state = STATE_NORMAL;
  if (owner != nullptr) {
    owner->UpdateBuffers();
  }
  enabled = value;
}

bool CPButton::HitTest(float px, float py) const { return images[0] && images[0]->HitTest(px, py); }

bool CPButton::Load(CPLineReader& reader, float textureWidth, float textureHeight) {
  state = STATE_NORMAL;
  // Each picture reads its own line, in the order normal, hover, pressed, so a button uses three
  // lines.
  for (CPRef<CPWindow>& image : images) {
    image = new CPWindow(owner);
    image->Load(reader, textureWidth, textureHeight);
  }
  // SetVisible also puts the state back to normal.
  SetVisible(images[0]->visible);
  name = images[0]->name;
  x = images[0]->x;
  y = images[0]->y;
  // A turned button turns about the centre of its normal picture.
  w = images[0]->w;
  h = images[0]->h;
  return true;
}

const CPWindow* CPButton::StateImage() const {
  // A state outside 0..2 draws the normal picture.
  const int index = state >= STATE_NORMAL && state <= STATE_PRESSED ? state : STATE_NORMAL;
  return images[index].Get();
}

const std::array<Vertex48, 4>& CPButton::GetVertices() const {
  const CPWindow* image = StateImage();
  // Before Load creates the pictures, the button's own quad is used.
  return image != nullptr ? image->quad : quad;
}

const std::array<uint16_t, 6>& CPButton::GetIndices() const {
  const CPWindow* image = StateImage();
  return image != nullptr ? image->indices : indices;
}

void CPButton::SetVisible(bool value) {
  state = STATE_NORMAL;
  visible = value;
}

bool CPButton::OnMouseEnter(float, float) {
  state = STATE_HOVER;
  return true;
}

bool CPButton::OnMouseLeave(float, float) {
  state = STATE_NORMAL;
  return true;
}

bool CPButton::OnMouseDown(int button, float, float) {
  // Only button 0 presses a button. Any other button answers false, so nothing is rebuilt.
  if (button != 0) {
    return false;
  }
  state = STATE_PRESSED;
  return true;
}

bool CPButton::OnMouseUp(int button, float px, float py) {
  if (button != 0) {
    return false;
  }
  // A release off the button returns it to normal without a command. Either way it answers true,
  // so the screen rebuilds.
  if (HitTest(px, py)) {
    state = STATE_HOVER;
    SendToScript("button", QuoteToken(name, ","));
  } else {
    state = STATE_NORMAL;
  }
  return true;
}
