#pragma once
// One particle type: every living particle of the type, moved each frame and
// written as squares facing the game camera into the frame's shared buffer,
// all under the type's material. Always batched. (Cutting a round puff's
// square to an octagon leaves out a sixth of its pixels, but on the software
// rasteriser the extra triangles' edges cost more than those pixels: every
// block of pixels an edge crosses is shaded once for each triangle in it.)
#include <list>
#include <vector>

#include "Render/PParticle.h"
#include "Render/PRenderObject.h"

// A colour and size a particle takes at some point of its life; the keys of
// a type are spread evenly over the life.
struct ParticleKey {
  float alpha = 0.0f;
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float size = 0.0f;
};

class CPParticleRenderObject : public CPRenderObject {
 public:
  CPParticleRenderObject();
  ~CPParticleRenderObject() override;

  int GetBuffered() const override { return SCENE_BATCHED; }
  void SetBuffered(int) override {}
  int GetVertexCount() const override { return static_cast<int>(particles.size()) * 4; }
  int GetIndexCount() const override { return static_cast<int>(particles.size()) * 6; }
  void FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) override;

  // Moves, grows and ages every particle by one frame (deltaTime), starts the
  // follow-ups of those past half their life and drops those past their life.
  virtual void Update();
  // Takes a copy of the record.
  virtual void AddParticle(const Particle& record);
  virtual void Clear();

  // Makes the texture a sheet of columns x rows frames, read row by row. A
  // sheet of one frame, or of no frames at all, is a plain texture.
  void SetFrames(int frameColumns, int frameRows);
  void AddKey(const ParticleKey& key);
  // The colour (ARGB) and half-size the keys give at u, a fraction of the life.
  void KeyAt(float u, uint32_t& colour, float& halfSize) const;
  // The sheet frame a particle shows now.
  int FrameOf(const Particle& particle) const;
  bool IsActive() const { return active; }
  size_t GetParticleCount() const { return particles.size(); }

  std::vector<ParticleKey> keys;
  bool hasKeys = false;
  bool active = false;
  std::list<Particle> particles;
  bool animated = false;
  int columns = 1;
  int rows = 1;
  int cellCount = 1;
  float du = 1.0f;
  float dv = 1.0f;
  std::vector<float> frameU;
  std::vector<float> frameV;
  // Read from the type line and kept; nothing draws by them.
  int storedFrameRate = 1;
  bool flag = false;

 protected:
  // Texture coordinates of the four corners for sheet frame f (any f when
  // the type is not animated).
  void FrameCorners(int f, Vec2 corners[4]) const;
};
