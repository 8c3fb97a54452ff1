/*
 * Stores and draws one particle type. AddParticle copies records in, Update steps them each frame
 * and hands follow-ups to the particles manager, and FillBuffers writes four vertices and six
 * indices per particle. A particle's colour and size come either from the colour keys through
 * KeyAt or from the fade flag, and its texture frame comes from FrameOf and FrameCorners over the
 * sheet laid out by SetFrames. AddParticle sets the active flag and Update clears it when the list
 * empties; the manager reads it to keep or drop the type from its live list.
 */
#include "Render/PParticleRenderObject.h"

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticlesManager.h"
#include "Render/PSprite.h"

namespace {

// Example: 1.2 gives 306, kept as 50; -0.5 gives -127, kept as 129. The clamp to plus or minus 1e9
// keeps the conversion to long long defined.
uint32_t ColourByte(float value) {
  // trunc(value x 255), low 8 bits: out-of-range keys wrap as the data says.
  const float scaled = value * 255.0f;
  if (!std::isfinite(scaled)) {
    return 0;
  }
  const long long whole = static_cast<long long>(std::fmax(std::fmin(scaled, 1.0e9f), -1.0e9f));
  return static_cast<uint32_t>(whole) & 0xFFu;
}

}  // namespace

CPParticleRenderObject::CPParticleRenderObject() : CPRenderObject(nullptr) {}

CPParticleRenderObject::~CPParticleRenderObject() = default;

void CPParticleRenderObject::SetFrames(int frameColumns, int frameRows) {
  frameU.clear();
  frameV.clear();
  const long long count = static_cast<long long>(frameColumns) * frameRows;
  // A non-positive side, a sheet of one cell or more than kMaxSheetCells cells falls back to the
  // whole texture. The product is taken in long long, so a huge columns x rows cannot overflow
  // before the check.
  if (frameColumns < 1 || frameRows < 1 || count <= 1 || count > kMaxSheetCells) {
    animated = false;
    columns = 1;
    rows = 1;
    cellCount = 1;
    du = 1.0f;
    dv = 1.0f;
    return;
  }
  animated = true;
  columns = frameColumns;
  rows = frameRows;
  cellCount = static_cast<int>(count);
  du = 1.0f / static_cast<float>(columns);
  dv = 1.0f / static_cast<float>(rows);
  frameU.resize(cellCount);
  frameV.resize(cellCount);
  // Cells are numbered row by row: with 4 columns and 2 rows, du is 0.25 and dv is 0.5, and cell 5
  // (row 1, column 1) starts at u 0.25, v 0.5.
  for (int j = 0; j < rows; ++j) {
    for (int k = 0; k < columns; ++k) {
      frameU[j * columns + k] = static_cast<float>(k) * du;
      frameV[j * columns + k] = static_cast<float>(j) * dv;
    }
  }
}

void CPParticleRenderObject::AddKey(const ParticleKey& key) {
  keys.push_back(key);
  hasKeys = true;
}

void CPParticleRenderObject::KeyAt(float u, uint32_t& colour, float& halfSize) const {
  ParticleKey key;
  const size_t count = keys.size();
  // This branch is also taken when u is 0, negative or NaN (a life of 0 gives 0/0), while an
  // infinite u goes to the last key. Callers reach here only with hasKeys set, so the list is not
  // empty.
  if (count == 1 || !(u > 0.0f)) {
    // A single key holds for the whole life.
    key = keys.front();
  } else if (u >= 1.0f) {
    key = keys.back();
  } else {
    // The keys split the life into count - 1 equal spans. With 3 keys and u 0.7, n is 2, i is 1
    // and f is (0.7 - 0.5) x 2 = 0.4 of the way from key 1 to key 2.
    const float n = static_cast<float>(count - 1);
    size_t i = static_cast<size_t>(n * u);
    // Keeps i on the last span when n x u rounds up to n for a u just under 1.
    if (i >= count - 1) {
      i = count - 2;
    }
    const float f = (u - static_cast<float>(i) / n) * n;
    const ParticleKey& a = keys[i];
    const ParticleKey& b = keys[i + 1];
    key.alpha = a.alpha + f * (b.alpha - a.alpha);
    key.red = a.red + f * (b.red - a.red);
    key.green = a.green + f * (b.green - a.green);
    key.blue = a.blue + f * (b.blue - a.blue);
    key.size = a.size + f * (b.size - a.size);
  }
  colour = (ColourByte(key.alpha) << 24) | (ColourByte(key.red) << 16) | (ColourByte(key.green) << 8) |
           ColourByte(key.blue);
  halfSize = key.size;
}

int CPParticleRenderObject::FrameOf(const Particle& particle) const {
  if (!animated) {
    return 0;
  }
  // frameRate is cellCount / life, so the sheet runs through once per life. For example, 8 cells
  // over a life of 2 give 4 frames a second, and an age of 1.3 shows frame 5. An age past the life
  // wraps round through fmod.
  const double frame = std::trunc(static_cast<double>(particle.frameRate) * particle.age);
  // A particle of life 0 has no frame rate: it shows the first frame.
  if (!std::isfinite(frame) || frame < 0.0) {
    return 0;
  }
  return static_cast<int>(std::fmod(frame, static_cast<double>(cellCount)));
}

void CPParticleRenderObject::FrameCorners(int f, Vec2 corners[4]) const {
  if (!animated) {
    corners[0] = Vec2(0.0f, 0.0f);
    corners[1] = Vec2(1.0f, 0.0f);
    corners[2] = Vec2(1.0f, 1.0f);
    corners[3] = Vec2(0.0f, 1.0f);
    return;
  }
  const float u = frameU[f];
  const float v = frameV[f];
  corners[0] = Vec2(u, v);
  corners[1] = Vec2(u + du, v);
  corners[2] = Vec2(u + du, v + dv);
  corners[3] = Vec2(u, v + dv);
}

void CPParticleRenderObject::AddParticle(const Particle& record) {
  Particle& added = particles.emplace_back();
  // Only the ParticleState part is assigned here; the owned follow-up and the counted user object
  // are copied separately below, and the record's own frameRate is replaced.
  static_cast<ParticleState&>(added) = record;
  added.frameRate = record.life > 0.0f ? static_cast<float>(cellCount) / record.life : 0.0f;
  if (record.followUp) {
    added.followUp = std::make_unique<ParticleDesc>(*record.followUp);
  }
  added.callback = record.callback;
  added.userObject = record.userObject;
  active = true;
}

void CPParticleRenderObject::Update() {
  const float dt = deltaTime;
  CPParticlesManager* manager = CPParticlesManager::GetInstance();
  for (auto it = particles.begin(); it != particles.end();) {
    Particle& particle = *it;
    // Velocity is updated before position, so this frame's acceleration already moves the particle
    // this frame.
    particle.velocity += particle.acceleration * dt;
    particle.position += particle.velocity * dt;
    particle.size += particle.sizeGrowth * dt;
    // Moving the follow-up out means it starts only once. Because particles is a std::list, a
    // follow-up the manager appends to this same type leaves the iterator valid, and the new
    // particle is stepped later in this pass.
    if (particle.followUp && particle.age > particle.life * 0.5f) {
      // The follow-up is placed relative to its parent; the manager copies it
      // with the rest of its chain.
      std::unique_ptr<ParticleDesc> next = std::move(particle.followUp);
      next->position += particle.position;
      if (manager != nullptr) {
        manager->AddParticle(*next);
      }
    }
    // The age test comes before the ageing, so a particle is still drawn in the frame its age
    // first passes its life and is dropped at the next update. A callback that sets the age past
    // the life ends it the same way.
    if (particle.age > particle.life) {
      it = particles.erase(it);
      continue;
    }
    particle.age += dt;
    if (particle.callback != nullptr) {
      particle.callback(particle.userObject.Get(), &particle.position);
    }
    ++it;
  }
  if (particles.empty()) {
    active = false;
  }
}

void CPParticleRenderObject::Clear() {
  particles.clear();
  active = false;
}

void CPParticleRenderObject::FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) {
  // Without a game camera there is no way to face the viewer: every square
  // collapses onto its particle and nothing shows.
  const bool placed = CurrentGameCamera != nullptr;
  const Mat4 c = placed ? CurrentGameCamera->GetInverseView() : Mat4();
  static const uint16_t kOrder[6] = {0, 2, 1, 0, 3, 2};
  int k = 0;
  for (const Particle& particle : particles) {
    // When keys exist, KeyAt replaces this half-size with the keyed one.
    float s = particle.size + particle.sizeGrowth * particle.age;
    uint32_t colour = 0xFFFFFFFFu;
    if (hasKeys) {
      KeyAt(particle.age / particle.life, colour, s);
    } else if (particle.fade) {
      if (particle.age >= particle.life) {
        colour = 0x00FFFFFFu;
      } else {
        // Alpha falls linearly over the life: with life 2 and age 0.5 it is 1.5 x 256 / 2 = 192,
        // and the first 1/256 of the life is capped at 255.
        const float alpha = std::fmin((particle.life - particle.age) * 256.0f / particle.life, 255.0f);
        colour = (static_cast<uint32_t>(alpha > 0.0f ? alpha : 0.0f) << 24) | 0x00FFFFFFu;
      }
    }
    Vec2 uv[4];
    FrameCorners(FrameOf(particle), uv);
    const float cornersX[4] = {-s, s, s, -s};
    const float cornersY[4] = {-s, -s, s, s};
    Vertex48* quad = dst + 4 * k;
    const Vec3& p = particle.position;
    for (int i = 0; i < 4; ++i) {
      Vertex48& vertex = quad[i];
      if (placed) {
        const float x = cornersX[i];
        const float y = cornersY[i];
        // The corner offsets run along the first two rows of the inverse view, the camera's x and
        // y axes in the world, so the square lies flat to the camera however it is turned.
        vertex.position = Vec3(x * c.m[0][0] + y * c.m[1][0] + p.x, x * c.m[0][1] + y * c.m[1][1] + p.y,
                               x * c.m[0][2] + y * c.m[1][2] + p.z);
      } else {
        vertex.position = p;
      }
      vertex.normal = Vec3(0.0f, 0.0f, 0.0f);
      vertex.diffuse = colour;
      vertex.specular = 0;
      vertex.tex0 = uv[i];
      vertex.tex1 = Vec2(0.0f, 0.0f);
    }
    // Indices are offset by baseVertex, where this type's vertices begin in the shared buffer, and
    // are stored in 16 bits; kOrder makes two triangles, 0-2-1 and 0-3-2, sharing the diagonal
    // from corner 0 to corner 2.
    const uint16_t b = static_cast<uint16_t>(baseVertex + 4 * k);
    for (int i = 0; i < 6; ++i) {
      dstIndices[6 * k + i] = static_cast<uint16_t>(b + kOrder[i]);
    }
    ++k;
  }
}
