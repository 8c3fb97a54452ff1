/*
 * Builds a sprite's camera-facing square into the batch buffer as four vertices and two triangles,
 * with texture coordinates taken from uMin to uMax and vMin to vMax.
 */
#include "Render/PSprite.h"

#include "Game/World/PGameObject.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"

CPSprite::CPSprite(float size) : size(size) {}

CPSprite::~CPSprite() = default;

void CPSprite::FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) {
  const float s = size;
  // A size of 2 puts the corners at plus or minus 2, giving an edge of 4.
  const float cornersX[4] = {-s, s, s, -s};
  const float cornersY[4] = {-s, -s, s, s};
  const float us[4] = {uMin, uMax, uMax, uMin};
  const float vs[4] = {vMin, vMin, vMax, vMax};
  const bool placed = owner != nullptr && CurrentGameCamera != nullptr;
  Mat4 m;
  if (placed) {
    // The camera's inverse view supplies its own x and y axes in world space; its translation is
    // then replaced by the owner's position, and the Z rotation is applied before it.
    Mat4 c = CurrentGameCamera->GetInverseView();
    c.m[3][0] = owner->worldMatrix.m[3][0];
    c.m[3][1] = owner->worldMatrix.m[3][1];
    c.m[3][2] = owner->worldMatrix.m[3][2];
    m = MatrixRotationZ(angle) * c;
  }
  for (int i = 0; i < 4; ++i) {
    Vertex48 vertex;
    if (placed) {
      const float x = cornersX[i];
      const float y = cornersY[i];
      vertex.position = Vec3(x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1],
                             x * m.m[0][2] + y * m.m[1][2] + m.m[3][2]);
    } else if (owner != nullptr) {
      vertex.position = Vec3(owner->worldMatrix.m[3][0], owner->worldMatrix.m[3][1], owner->worldMatrix.m[3][2]);
    }
    vertex.normal = Vec3(0.0f, 0.0f, 0.0f);
    vertex.diffuse = colour;
    vertex.specular = 0;
    vertex.tex0 = Vec2(us[i], vs[i]);
    vertex.tex1 = Vec2(0.0f, 0.0f);
    dst[i] = vertex;
  }
  const uint16_t b = baseVertex;
  // The two triangles share the diagonal from corner 0 to corner 2; with a baseVertex of 8 the
  // indices are 8, 10, 9, 8, 11, 10.
  const uint16_t order[6] = {0, 2, 1, 0, 3, 2};
  for (int i = 0; i < 6; ++i) {
    dstIndices[i] = static_cast<uint16_t>(b + order[i]);
  }
}
