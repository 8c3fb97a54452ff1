/*
 * Keeps two lists in step, particles and quads, with one entry each per decal at the same index.
 * AddParticle appends to both, Update ages the decals and removes an entry from both, and
 * FillBuffers copies the quads out, recoloured by age. A decal's geometry is fixed when it is
 * added; only its diffuse colour changes afterwards.
 */
#include "Render/PDecalList.h"

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PSprite.h"

CPDecalList::CPDecalList() = default;

CPDecalList::~CPDecalList() = default;

// A decal stays white up to 60 % of its life, or always when it does not fade; after that only the
// alpha byte is set and RGB is black. For life 10: age 5 gives white, age 7 gives (3 × 256 / 10) ×
// 2.5 = 192 << 24, and age 10 or more gives 0.
uint32_t CPDecalList::DecalColour(const Particle& decal) {
  if (!decal.fade || !(decal.age > decal.life - 0.4f * decal.life)) {
    return 0xFFFFFFFFu;
  }
  if (!(decal.age < decal.life)) {
    return 0;
  }
  const float alpha = std::fmin((decal.life - decal.age) * 256.0f / decal.life * 2.5f, 255.0f);
  return static_cast<uint32_t>(alpha > 0.0f ? alpha : 0.0f) << 24;
}

void CPDecalList::AddParticle(const Particle& record) {
  const Mat4 t = MatrixRotationZ(record.velocity.z) * MatrixTranslation(record.position.x, record.position.y, 0.0f);
  const float s = record.size;
  // A frame number beyond the sheet (or not a number at all) shows the
  // nearest frame there is.
  int frame = 0;
  if (animated) {
    // With 4 cells: 2.7 gives frame 2, 9.0 gives 3 and -1 gives 0. A NaN fails both tests and
    // stays at 0.
    const float wanted = std::trunc(record.velocity.x);
    if (wanted >= static_cast<float>(cellCount - 1)) {
      frame = cellCount - 1;
    } else if (wanted > 0.0f) {
      frame = static_cast<int>(wanted);
    }
  }
  Vec2 uv[4];
  FrameCorners(frame, uv);
  const float cornersX[4] = {-s, s, s, -s};
  const float cornersY[4] = {-s, -s, s, s};
  std::array<Vertex48, 4> quad;
  for (int i = 0; i < 4; ++i) {
    Vertex48& vertex = quad[i];
    vertex.position = Vec3TransformCoord(Vec3(cornersX[i], cornersY[i], 0.5f), t);
    vertex.normal = Vec3(0.0f, 0.0f, 1.0f);
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.specular = 0;
    vertex.tex0 = uv[i];
    vertex.tex1 = Vec2(0.0f, 0.0f);
  }
  quads.push_back(quad);
  // Only these fields are copied. Velocity shaped the quad above and is not kept.
  Particle& added = particles.emplace_back();
  added.position = record.position;
  added.startPosition = record.startPosition;
  added.size = record.size;
  added.life = record.life;
  added.age = record.age;
  added.fade = record.fade;
  added.userObject = record.userObject;
  active = true;
}

void CPDecalList::Update() {
  const float dt = deltaTime;
  // Without a game camera there is no eye to measure from: only age counts.
  const bool haveEye = CurrentGameCamera != nullptr;
  const Vec3 eye = haveEye ? CurrentGameCamera->eye : Vec3();
  size_t kept = 0;
  size_t index = 0;
  // index counts every decal visited and kept only those that stay, so quads[index] belongs to the
  // decal at *it and quads[kept] is the next slot to fill.
  for (auto it = particles.begin(); it != particles.end(); ++index) {
    Particle& decal = *it;
    const Vec3& p = decal.position;
    // The range test is a square on x and y. With the eye at x 0, a decal at x 81 goes and one at
    // x 80 stays; height is not looked at.
    const bool far = haveEye && (p.x > eye.x + kDecalRange || p.x < eye.x - kDecalRange ||
                                 p.y > eye.y + kDecalRange || p.y < eye.y - kDecalRange);
    // Age is compared before it is advanced, so a decal goes on the first Update after its age
    // passes its life.
    if (far || decal.age > decal.life) {
      it = particles.erase(it);
      continue;
    }
    decal.age += dt;
    // Close the gap left by removed quads, keeping the order.
    if (kept != index) {
      quads[kept] = quads[index];
    }
    ++kept;
    ++it;
  }
  quads.resize(kept);
  if (particles.empty()) {
    active = false;
  }
}

void CPDecalList::FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) {
  static const uint16_t kOrder[6] = {0, 1, 2, 0, 2, 3};
  int k = 0;
  for (const Particle& decal : particles) {
    const uint32_t colour = DecalColour(decal);
    const std::array<Vertex48, 4>& quad = quads[k];
    for (int i = 0; i < 4; ++i) {
      dst[4 * k + i] = quad[i];
      dst[4 * k + i].diffuse = colour;
    }
    // With baseVertex 100, the third decal (k 2) gets indices 108, 109, 110, 108, 110, 111: two
    // triangles over its four vertices.
    const uint16_t b = static_cast<uint16_t>(baseVertex + 4 * k);
    for (int i = 0; i < 6; ++i) {
      dstIndices[6 * k + i] = static_cast<uint16_t>(b + kOrder[i]);
    }
    ++k;
  }
}

void CPDecalList::Clear() {
  quads.clear();
  particles.clear();
  active = false;
}
