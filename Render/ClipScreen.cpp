/*
 * Builds one full-screen quad showing the clip's frame and hands it to the render block on each
 * call; the quad is kept between calls and rebuilt only when the screen size or the shown corner
 * of the texture changes.
 */
#include "Render/ClipScreen.h"

#include "Core/Settings.h"
#include "Game/World/PGameObject.h"
#include "Render/GeometryNode.h"
#include "Render/MeshGeometry.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"

CPClipScreen::CPClipScreen() = default;

CPClipScreen::~CPClipScreen() = default;

void CPClipScreen::Queue(int frameWidth, int frameHeight, int textureWidth, int textureHeight) {
  CPRender* render = CPRender::GetInstance();
  CPMaterialManager* materials = CPMaterialManager::GetInstance();
  // A texture size of zero or less returns here, before the divisions below.
  if (render == nullptr || materials == nullptr || !render->GetRenderBlock() || textureWidth <= 0 ||
      textureHeight <= 0) {
    return;
  }
  // The shown corner as texture coordinates: a 640 x 480 frame in a 1024 x 512 texture gives right
  // 0.625 and bottom 0.9375.
  const float right = static_cast<float>(frameWidth) / static_cast<float>(textureWidth);
  const float bottom = static_cast<float>(frameHeight) / static_cast<float>(textureHeight);
  if (!quad || madeWidth != screenWidth || madeHeight != screenHeight || madeRight != right ||
      madeBottom != bottom) {
    MeshGeometry g;
    AddScreenRect(g, 0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight), right, bottom);
    quad = MakeGeometryNode("clip", g, materials->GetMaterial(kLayer, "interface.fx", {"video"}));
    quad->UpdateTransform();
    madeWidth = screenWidth;
    madeHeight = screenHeight;
    madeRight = right;
    madeBottom = bottom;
  }
  render->GetRenderBlock()->AddObject(quad);
}
