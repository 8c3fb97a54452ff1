#pragma once
// One decal type: flat squares lying on the ground (marks, scorches, tyre
// tracks) that fade at the end of their life and go when the camera is far.
// A decal never moves, so its quad is built once when it is added and only
// recoloured per frame.
#include <array>
#include <vector>

#include "Render/PParticleRenderObject.h"

class CPDecalList : public CPParticleRenderObject {
 public:
  CPDecalList();
  ~CPDecalList() override;

  void FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) override;
  // Ages the decals and drops those past their life or more than
  // kDecalRange units (on x or y) from the game camera's eye.
  void Update() override;
  // Builds the decal: velocity.x picks the sheet frame, velocity.z turns it
  // about the vertical, size is half its edge.
  void AddParticle(const Particle& record) override;
  void Clear() override;

  void AddDecal(const Particle& record) { AddParticle(record); }
  // The colour of a decal now: white, then fading black over the last 40 %
  // of a fading decal's life.
  static uint32_t DecalColour(const Particle& decal);

  static constexpr float kDecalRange = 80.0f;

  std::vector<std::array<Vertex48, 4>> quads;
};
