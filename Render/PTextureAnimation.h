#pragma once
// Texture animations: per-frame changes made to a mesh's vertices while they
// are copied for drawing. They page a sprite sheet ("anim"), scroll the
// texture ("movingtex"), fade the vertex colour ("fade") or map the normal
// into the second texture coordinates ("flick"). Each Apply advances the
// animation by the frame time first, so applying it once per frame runs it
// in real time.
#include <memory>
#include <string>
#include <vector>

#include "Platform/GfxDevice.h"

class CPTexAnim {
 public:
  virtual ~CPTexAnim() = default;
  virtual void Update(float dt) = 0;
  // Copies count vertices from src to dst (which may be the same array),
  // changing each copy; advances the animation by deltaTime first.
  virtual void Apply(Vertex48* dst, const Vertex48* src, int count) = 0;
  virtual std::unique_ptr<CPTexAnim> Clone() const = 0;
  virtual void Reset() {}
};

// Sprite sheets of more cells than this are taken for a typing error in the
// data: they show their whole texture as one cell.
constexpr long long kMaxSheetCells = 65536;

// Pages through a sprite sheet of cols x rows cells, numbered row by row.
class CPTexAnimFrames : public CPTexAnim {
 public:
  // Columns and rows of at least one each (the factory refuses others; here
  // they are raised to 1). A sheet beyond kMaxSheetCells is one cell.
  CPTexAnimFrames(int cols, int rows, float fps);
  void Update(float dt) override;
  void Apply(Vertex48* dst, const Vertex48* src, int count) override;
  std::unique_ptr<CPTexAnim> Clone() const override { return std::make_unique<CPTexAnimFrames>(*this); }
  int GetCurrentFrame() const { return current; }
  int GetFrameCount() const { return frameCount; }

 private:
  int cols = 1;
  int rows = 1;
  int frameCount = 1;
  std::vector<float> originU;
  std::vector<float> originV;
  float cellU = 1.0f;
  float cellV = 1.0f;
  float fps = 0.0f;
  double time = 0.0;
  int current = 0;
};

// Writes the normal's x and y, mapped to 0..1, into the second texture
// coordinates (an environment lookup); the flicker value rides along.
class CPTexAnimFlick : public CPTexAnim {
 public:
  CPTexAnimFlick(float frequency, int low, int high);
  void Update(float dt) override;
  void Apply(Vertex48* dst, const Vertex48* src, int count) override;
  std::unique_ptr<CPTexAnim> Clone() const override { return std::make_unique<CPTexAnimFlick>(*this); }
  uint32_t GetValue() const { return value; }

 private:
  float frequency = 0.0f;
  float centre = 0.0f;
  float amplitude = 0.0f;
  float phase = 0.0f;
  uint32_t value = 0x00FFFFFFu;
};

// Scrolls the first texture coordinates by du, dv per second, the offsets
// kept within 0..1.
class CPTexAnimMove : public CPTexAnim {
 public:
  CPTexAnimMove(float du, float dv);
  void Update(float dt) override;
  void Apply(Vertex48* dst, const Vertex48* src, int count) override;
  std::unique_ptr<CPTexAnim> Clone() const override { return std::make_unique<CPTexAnimMove>(*this); }
  float GetOffsetU() const { return u; }
  float GetOffsetV() const { return v; }

 private:
  float du = 0.0f;
  float dv = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
};

// Fades the vertices from opaque white to transparent at rate alpha units
// (of 255) per second.
class CPTexAnimFade : public CPTexAnim {
 public:
  explicit CPTexAnimFade(float rate) : rate(rate) {}
  void Update(float dt) override;
  void Apply(Vertex48* dst, const Vertex48* src, int count) override;
  std::unique_ptr<CPTexAnim> Clone() const override { return std::make_unique<CPTexAnimFade>(*this); }
  void Reset() override { alpha = 255.0f; }

 private:
  float rate = 0.0f;
  float alpha = 255.0f;
};

// Makes the animation a model description names by its kind word and
// parameter texts; null for an unknown kind (silently) or bad parameters
// (with a log line).
std::unique_ptr<CPTexAnim> CreateTexAnim(std::string kind, const std::vector<std::string>& params);

// Brings an offset into 0..1: above 1 loses whole units, below 0 gains them;
// exactly 1 stays 1. Closed form, so a huge offset costs no more than a small one.
float WrapTextureOffset(float offset);
