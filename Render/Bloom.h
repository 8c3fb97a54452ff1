#pragma once
// Bloom: a full-screen glow added to the 3-D picture.
//
// Once per frame, just before the first 2-D layer, the render task copies the
// finished 3-D picture into a small 256 x 192 target, runs the passes of two
// effect files over it ("data/effects/bloom.fx": the bright parts;
// "data/effects/bloom2.fx": the blur), and adds the result over the whole
// screen. The 2-D layers are drawn afterwards, untouched.
//
// Where the device can read the result back, it is added only over the
// cells where it is not black (nothing at all when nothing is bright);
// otherwise over the whole screen. Where every pass says how far its output
// reaches (and the first how bright a texel must be to show), the copy is
// read back instead: the passes are drawn only over the cells the bright
// texels can reach (and over those an earlier frame lit, so that what the
// next pass reads elsewhere is black without a clear) and the result is
// added over them, with no wait for the passes; when nothing is bright,
// nothing is drawn at all.
//
// The passes ping-pong between the two small targets: every pass reads the
// target the previous pass wrote and draws into the other one, so no pass
// ever samples the texture it draws into. Every texture parameter of a bloom
// effect, whatever its name, is bound to the pass's source.
#include <string>
#include <vector>

#include "Core/Types.h"
#include "Platform/GfxDevice.h"
#include "Render/GlowCover.h"

class CPBloom {
 public:
  static constexpr int kSmallWidth = 256;
  static constexpr int kSmallHeight = 192;

  CPBloom() = default;
  ~CPBloom() = default;
  CPBloom(const CPBloom&) = delete;
  CPBloom& operator=(const CPBloom&) = delete;

  // Loads both effects and makes the targets on the device (not owned).
  // E_FAIL for a null device. An effect that is missing or does not build is
  // reported and stays absent; with neither, bloom is not ready and draws nothing.
  HRESULT Create(IGfxDevice* device);
  // Frees every device object and both effects and forgets the device.
  HRESULT Release();
  // Copies the back buffer's 3-D picture into the first small target.
  HRESULT CaptureScene();
  // Runs the effects' passes over the small targets and adds the result to
  // the back buffer, which is the render target again afterwards.
  HRESULT Apply();

  // True when there is something to draw: a device, the targets and at least one effect.
  bool IsReady() const;

  // For tests and statistics.
  GfxHandle GetSmallTargetA() const { return targetA; }
  GfxHandle GetSmallTargetB() const { return targetB; }
  bool IsEffectLoaded(int which) const;
  // The texture stages bound to the pass source (one per texture parameter).
  int GetTextureParameterCount(int which) const;
  int GetPassCount(int which) const;
  const GfxScreenVertex (&GetScreenQuad() const)[4] { return screenQuad; }

 private:
  struct Pass {
    GfxHandle program = 0;
    GfxRenderState state;
    // As the effect file declares them (negative: not declared).
    int reachAcross = -1;
    int reachDown = -1;
    float threshold = -1.0f;
  };
  struct Effect {
    std::vector<Pass> passes;
    // Stages the program's samplers read: every texture parameter.
    std::vector<int> textureStages;
    bool loaded = false;
  };

  bool LoadEffect(const char* path, Effect& effect);
  void ReleaseEffect(Effect& effect);
  bool CreateTargets();
  // Draws the effect's passes, ping-ponging from source; source ends as the
  // target that holds the last pass's picture.
  void DrawPasses(const Effect& effect, GfxHandle& source);
  // Whether every pass of the loaded effects declares its reach.
  bool KnowsReach() const;
  // The passes drawn only where the texels of the mask can reach, then the
  // result added over the screen where it can be lit. The mask starts as
  // the bright texels of the copy and is spread by every pass.
  void ApplyWhereBright(GlowMask& mask);
  void DrawPassWhere(const Pass& pass, const std::vector<int>& textureStages, GfxHandle& source,
                     const GlowMask& mask, bool last);
  void AddGlow(GfxHandle result, const std::vector<GlowRect>& rects);
  // The part of the screen quad over a rectangle of small-target texels.
  void MakeGlowQuad(GfxScreenVertex (&quad)[4], const GlowRect& rect) const;
  void SetPostProcessingStates();
  void RestoreStates();

  IGfxDevice* device = nullptr;
  GfxHandle targetA = 0;
  GfxHandle targetB = 0;
  // The small quad as two triangles of the 48-byte vertex.
  GfxHandle quadVertices = 0;
  GfxHandle quadIndices = 0;
  Effect first;
  Effect second;
  // The whole back buffer, pre-transformed: (right, top), (right, bottom),
  // (left, top), (left, bottom).
  GfxScreenVertex screenQuad[4];
  // The cells of target B that may hold something other than black.
  std::vector<GlowRect> litInB;
  // The result (or the copy) read back, kept between frames.
  std::vector<uint8_t> glowPixels;
};
