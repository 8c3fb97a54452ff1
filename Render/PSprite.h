#pragma once
// A square that always faces the game camera, centred on its node: flares,
// glows and the like. Always batched.
#include "Render/PCamera.h"
#include "Render/PSceneObject.h"

class CPSprite : public IPSceneObject {
 public:
  // size: half the edge of the square, in world units.
  explicit CPSprite(float size);
  ~CPSprite() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPSprite"; }

  void SetMaterial(const CPRef<CPMaterial>& newMaterial) override { material = newMaterial; }

  int GetBuffered() const override { return SCENE_BATCHED; }
  void SetBuffered(int) override {}
  int GetVertexCount() const override { return 4; }
  int GetIndexCount() const override { return 6; }
  // Writes the quad turned like the camera and rotated by angle about the
  // viewing direction. Without an owner or a game camera it has no place:
  // all four corners then collapse onto one point and nothing shows.
  void FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) override;
  CPRef<CPMaterial> GetMaterial() const override { return material; }

  CPRef<CPMaterial> material;
  float size = 0.0f;
  float angle = 0.0f;
  uint32_t colour = 0xFFFFFFFFu;
  float uMin = 0.0f;
  float vMin = 0.0f;
  float uMax = 1.0f;
  float vMax = 1.0f;
};
