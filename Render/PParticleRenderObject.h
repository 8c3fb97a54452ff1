#pragma once
// One particle type: every living particle of the type, moved each frame and
// written as squares facing the game camera into the frame's shared buffer,
// all under the type's material. Always batched. A type whose texture is
// see-through in its frames' corners writes octagons instead, the corners
// cut off as far as nothing there shows (see ParticleShape).
#include <list>
#include <vector>

#include "Render/PParticle.h"
#include "Render/PRenderObject.h"
#include "Render/ParticleShape.h"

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
  int GetVertexCount() const override { return static_cast<int>(particles.size()) * CornersEach(); }
  int GetIndexCount() const override { return static_cast<int>(particles.size()) * (CornersEach() - 2) * 3; }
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
  // How far the squares' corners may be cut, from the type's texture.
  void SetShape(const ParticleShape& value) { shape = value; }
  const ParticleShape& GetShape() const { return shape; }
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

 private:
  // Corners written for each particle: 8 for an octagon, 4 for a square;
  // squares too when octagons would not fit the 16-bit indices of a batch.
  int CornersEach() const {
    return shape.CanCut() && particles.size() <= kMaxOctagons ? 8 : 4;
  }
  // The cut for a particle of half-size s at p on the screen now.
  float CutAt(const Vec3& p, float s) const;

  static constexpr size_t kMaxOctagons = 65536 / 8;
  ParticleShape shape;
};
