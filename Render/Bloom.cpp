#include "Render/Bloom.h"

#include <algorithm>
#include <utility>

#include "Core/File.h"
#include "Core/Log.h"
#include "Platform/Effect.h"
#include "Render/GlowCover.h"
#include "Render/PRender.h"

namespace {

const char* const kFirstEffect = "data/effects/bloom.fx";
const char* const kSecondEffect = "data/effects/bloom2.fx";
constexpr int kStages = 8;
// The glow is added over the screen in cells of this many small-target
// texels a side (64 pixels at 1024 x 768, the software rasteriser's tile).
constexpr int kGlowCell = 16;
// At most this many draws a pass into the small targets.
constexpr size_t kMostPassDraws = 2;

// A quad of the given size in pixels, with the half-pixel edges that make
// every texel land on one pixel, in the strip order (right, top),
// (right, bottom), (left, top), (left, bottom).
void MakeScreenQuad(GfxScreenVertex (&quad)[4], float width, float height) {
  const float left = -0.5f;
  const float top = -0.5f;
  const float right = width - 0.5f;
  const float bottom = height - 0.5f;
  quad[0] = GfxScreenVertex{right, top, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
  quad[1] = GfxScreenVertex{right, bottom, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
  quad[2] = GfxScreenVertex{left, top, 1.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
  quad[3] = GfxScreenVertex{left, bottom, 1.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
}

// What every bloom draw needs whatever its effect says: no depth, no
// culling, the vertex colour as it is.
GfxRenderState PostProcessing(GfxRenderState state) {
  state.zEnable = false;
  state.zWrite = false;
  state.cull = GfxCull::None;
  state.lighting = false;
  return state;
}

}  // namespace

bool CPBloom::IsReady() const {
  return device != nullptr && targetA != 0 && targetB != 0 && quadVertices != 0 && quadIndices != 0 &&
         (first.loaded || second.loaded);
}

bool CPBloom::IsEffectLoaded(int which) const { return which == 0 ? first.loaded : second.loaded; }

int CPBloom::GetTextureParameterCount(int which) const {
  return static_cast<int>((which == 0 ? first : second).textureStages.size());
}

int CPBloom::GetPassCount(int which) const { return static_cast<int>((which == 0 ? first : second).passes.size()); }

HRESULT CPBloom::Create(IGfxDevice* newDevice) {
  if (device != nullptr) {
    Release();
  }
  device = newDevice;
  if (device == nullptr) {
    return E_FAIL;
  }
  LoadEffect(kFirstEffect, first);
  LoadEffect(kSecondEffect, second);
  MakeScreenQuad(screenQuad, static_cast<float>(device->GetWidth()), static_cast<float>(device->GetHeight()));
  // Without an effect there is nothing to run: keep the device free of targets.
  if ((first.loaded || second.loaded) && !CreateTargets()) {
    ReportDeviceError("Render\\Bloom", __LINE__, "CreateRenderTarget", "The bloom targets cannot be made");
  }
  return S_OK;
}

bool CPBloom::LoadEffect(const char* path, Effect& effect) {
  ReleaseEffect(effect);
  CPFile file(path, false);
  if (FAILED(file.Load())) {
    ReportDeviceError("Render\\Bloom", __LINE__, "CreateEffect", std::string(path) + ": the file cannot be read");
    return false;
  }
  const std::string text(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
  EffectDesc desc;
  std::string error;
  if (!ParseEffect(text, desc, error)) {
    ReportDeviceError("Render\\Bloom", __LINE__, "CreateEffect", std::string(path) + ": " + error);
    return false;
  }
  for (const EffectPass& pass : desc.techniques[0].passes) {
    GfxProgramDesc program;
    GfxHandle handle = 0;
    if (BuildEffectProgram(desc, pass, program, error)) {
      handle = device->CreateProgram(program, &error);
    }
    if (handle == 0) {
      ReportDeviceError("Render\\Bloom", __LINE__, "CreateEffect", std::string(path) + ": " + error);
      ReleaseEffect(effect);
      return false;
    }
    effect.passes.push_back(
        Pass{handle, PostProcessing(pass.state), pass.reachAcross, pass.reachDown, pass.threshold});
  }
  // Sampler i of every program reads stage i, one per declared texture.
  for (size_t i = 0; i < desc.textures.size() && static_cast<int>(i) < kStages; ++i) {
    effect.textureStages.push_back(static_cast<int>(i));
  }
  effect.loaded = !effect.passes.empty();
  return effect.loaded;
}

void CPBloom::ReleaseEffect(Effect& effect) {
  if (device != nullptr) {
    for (const Pass& pass : effect.passes) {
      device->DestroyProgram(pass.program);
    }
  }
  effect.passes.clear();
  effect.textureStages.clear();
  effect.loaded = false;
}

bool CPBloom::CreateTargets() {
  targetA = device->CreateRenderTarget(kSmallWidth, kSmallHeight);
  targetB = device->CreateRenderTarget(kSmallWidth, kSmallHeight);
  // Nothing is known of a new target's texels.
  litInB = {GlowRect{0, 0, kSmallWidth, kSmallHeight}};

  // The small quad in the small targets' pixels, drawn with an orthographic
  // camera of their size; texture v = 0 is the top row.
  const float right = static_cast<float>(kSmallWidth) - 0.5f;
  const float bottom = static_cast<float>(kSmallHeight) - 0.5f;
  Vertex48 vertices[4];
  const float corners[4][4] = {{right, -0.5f, 1.0f, 0.0f}, {right, bottom, 1.0f, 1.0f},
                               {-0.5f, -0.5f, 0.0f, 0.0f}, {-0.5f, bottom, 0.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    vertices[i].position = Vec3(corners[i][0], corners[i][1], 0.0f);
    vertices[i].normal = Vec3(0.0f, 0.0f, -1.0f);
    vertices[i].tex0 = Vec2(corners[i][2], corners[i][3]);
    vertices[i].tex1 = vertices[i].tex0;
  }
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  quadVertices = device->CreateBuffer(GfxBufferKind::Vertex, sizeof(vertices), vertices, false);
  quadIndices = device->CreateBuffer(GfxBufferKind::Index, sizeof(indices), indices, false);
  return targetA != 0 && targetB != 0 && quadVertices != 0 && quadIndices != 0;
}

HRESULT CPBloom::Release() {
  if (device != nullptr) {
    device->DestroyTexture(targetA);
    device->DestroyTexture(targetB);
    device->DestroyBuffer(quadVertices);
    device->DestroyBuffer(quadIndices);
  }
  targetA = 0;
  targetB = 0;
  quadVertices = 0;
  quadIndices = 0;
  ReleaseEffect(first);
  ReleaseEffect(second);
  device = nullptr;
  return S_OK;
}

void CPBloom::SetPostProcessingStates() {
  device->SetRenderState(PostProcessing(GfxRenderState()));
  device->SetTransform(GfxTransform::World, Mat4());
  device->SetTransform(GfxTransform::View, Mat4());
  device->SetTransform(GfxTransform::Projection,
                       MatrixOrthoOffCenterLH(0.0f, static_cast<float>(kSmallWidth), static_cast<float>(kSmallHeight),
                                              0.0f, 0.0f, 1.0f));
}

void CPBloom::RestoreStates() {
  device->SetRenderState(GfxRenderState());
  for (int stage = 0; stage < kStages; ++stage) {
    device->SetTexture(stage, 0);
  }
  // The layers after bloom set their own cameras; the world goes back to identity.
  device->SetTransform(GfxTransform::World, Mat4());
}

void CPBloom::MakeGlowQuad(GfxScreenVertex (&quad)[4], const GlowRect& rect) const {
  // The same mapping from texels to pixels as the whole screen quad, so
  // that neighbouring pieces meet without a seam or an overlap.
  const float right = screenQuad[0].x + 0.5f;
  const float bottom = screenQuad[1].y + 0.5f;
  const auto across = [right](int texel) { return static_cast<float>(texel) * right / kSmallWidth - 0.5f; };
  const auto down = [bottom](int texel) { return static_cast<float>(texel) * bottom / kSmallHeight - 0.5f; };
  const float u0 = static_cast<float>(rect.x0) / kSmallWidth;
  const float u1 = static_cast<float>(rect.x1) / kSmallWidth;
  const float v0 = static_cast<float>(rect.y0) / kSmallHeight;
  const float v1 = static_cast<float>(rect.y1) / kSmallHeight;
  quad[0] = GfxScreenVertex{across(rect.x1), down(rect.y0), 1.0f, 1.0f, 0xFFFFFFFFu, u1, v0};
  quad[1] = GfxScreenVertex{across(rect.x1), down(rect.y1), 1.0f, 1.0f, 0xFFFFFFFFu, u1, v1};
  quad[2] = GfxScreenVertex{across(rect.x0), down(rect.y0), 1.0f, 1.0f, 0xFFFFFFFFu, u0, v0};
  quad[3] = GfxScreenVertex{across(rect.x0), down(rect.y1), 1.0f, 1.0f, 0xFFFFFFFFu, u0, v1};
}

HRESULT CPBloom::CaptureScene() {
  if (!IsReady()) {
    return S_OK;
  }
  device->CopyRenderTarget(0, targetA);
  return S_OK;
}

void CPBloom::DrawPasses(const Effect& effect, GfxHandle& source) {
  if (!effect.loaded) {
    return;
  }
  for (const Pass& pass : effect.passes) {
    const GfxHandle destination = source == targetA ? targetB : targetA;
    device->SetRenderTarget(destination);
    device->SetProgram(pass.program);
    device->SetRenderState(pass.state);
    // Only the source is bound: nothing left on another stage can name the
    // target being drawn into.
    for (int stage = 0; stage < kStages; ++stage) {
      device->SetTexture(stage, 0);
    }
    for (int stage : effect.textureStages) {
      device->SetTexture(stage, source);
    }
    device->SetStreamSource(quadVertices);
    device->SetIndices(quadIndices);
    if (!device->DrawIndexedPrimitive(0, 4, 0, 2)) {
      ReportDeviceError("Render\\Bloom", __LINE__, "DrawIndexedPrimitive", "bloom pass");
    }
    source = destination;
  }
}

bool CPBloom::KnowsReach() const {
  for (const Effect* effect : {&first, &second}) {
    if (!effect->loaded) {
      continue;
    }
    for (const Pass& pass : effect->passes) {
      if (pass.reachAcross < 0 || pass.reachDown < 0) {
        return false;
      }
    }
  }
  return true;
}

void CPBloom::DrawPassWhere(const Pass& pass, const std::vector<int>& textureStages, GfxHandle& source,
                            const GlowMask& mask, bool last) {
  const GfxHandle destination = source == targetA ? targetB : targetA;
  device->SetRenderTarget(destination);
  // Where the pass must give its exact output: the cells its output can
  // reach, and for the last one the texel round them that the add's
  // filtering reads too.
  std::vector<GlowRect> rects = FindMaskRects(mask, kGlowCell);
  if (last) {
    for (GlowRect& rect : rects) {
      rect = GlowRect{std::max(rect.x0 - 1, 0), std::max(rect.y0 - 1, 0), std::min(rect.x1 + 1, kSmallWidth),
                      std::min(rect.y1 + 1, kSmallHeight)};
    }
  }
  std::vector<GlowRect> drawn = rects;
  if (destination == targetB) {
    // B keeps what the passes left in it: outside the cells an earlier
    // frame may have lit it is black, so those are drawn again (black now,
    // or lit again) and nothing needs clearing.
    for (const GlowRect& rect : litInB) {
      if (std::find(drawn.begin(), drawn.end(), rect) == drawn.end()) {
        drawn.push_back(rect);
      }
    }
    litInB = rects;
  } else if (!last) {
    // A held the copy: what a later pass reads of it must be black where
    // this pass does not draw.
    device->Clear(0xFF000000u, 1.0f);
  }
  // The small target is cheap to fill: a busy picture's many cells are
  // drawn as one rectangle round them.
  drawn = AtMostRects(std::move(drawn), kMostPassDraws);
  device->SetProgram(pass.program);
  device->SetRenderState(pass.state);
  for (int stage = 0; stage < kStages; ++stage) {
    device->SetTexture(stage, 0);
  }
  for (int stage : textureStages) {
    device->SetTexture(stage, source);
  }
  device->SetStreamSource(quadVertices);
  device->SetIndices(quadIndices);
  // The whole quad under a scissor: every texel drawn gets the very value
  // the whole pass would give it.
  for (const GlowRect& rect : drawn) {
    device->SetScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    if (!device->DrawIndexedPrimitive(0, 4, 0, 2)) {
      ReportDeviceError("Render\\Bloom", __LINE__, "DrawIndexedPrimitive", "bloom pass");
    }
  }
  device->SetScissor(0, 0, 0, 0);
  source = destination;
}

void CPBloom::ApplyWhereBright(GlowMask& mask) {
  size_t remaining = (first.loaded ? first.passes.size() : 0) + (second.loaded ? second.passes.size() : 0);
  GfxHandle result = targetA;
  for (const Effect* effect : {&first, &second}) {
    if (!effect->loaded) {
      continue;
    }
    for (const Pass& pass : effect->passes) {
      mask.Spread(pass.reachAcross, pass.reachDown);
      DrawPassWhere(pass, effect->textureStages, result, mask, --remaining == 0);
    }
  }
  device->SetRenderTarget(0);
  AddGlow(result, FindMaskRects(mask, kGlowCell));
}

void CPBloom::AddGlow(GfxHandle result, const std::vector<GlowRect>& rects) {
  GfxRenderState add = PostProcessing(GfxRenderState());
  add.blend = true;
  add.srcBlend = GfxBlend::One;
  add.destBlend = GfxBlend::One;
  for (const GlowRect& rect : rects) {
    GfxScreenVertex quad[4];
    MakeGlowQuad(quad, rect);
    device->DrawTexturedScreenQuad(quad, result, add);
  }
}

HRESULT CPBloom::Apply() {
  if (!IsReady()) {
    return S_OK;
  }
  SetPostProcessingStates();
  // The copy read back shows where the passes can leave something: the
  // texels bright enough for the first pass, spread by each pass's reach.
  if (KnowsReach() && device->ReadRenderTarget(targetA, glowPixels)) {
    const Effect& opening = first.loaded ? first : second;
    GlowMask mask = BrightMask(glowPixels, kSmallWidth, kSmallHeight, opening.passes[0].threshold);
    if (mask.Any()) {
      ApplyWhereBright(mask);
    }
    RestoreStates();
    return S_OK;
  }
  GfxHandle result = targetA;
  DrawPasses(first, result);
  DrawPasses(second, result);
  litInB = {GlowRect{0, 0, kSmallWidth, kSmallHeight}};

  // The blurred picture is added over the screen, only where it is not
  // black: adding black changes nothing.
  device->SetRenderTarget(0);
  if (!device->ReadRenderTarget(result, glowPixels)) {
    AddGlow(result, {GlowRect{0, 0, kSmallWidth, kSmallHeight}});
  } else {
    AddGlow(result, FindGlowRects(glowPixels, kSmallWidth, kSmallHeight, kGlowCell));
  }
  RestoreStates();
  return S_OK;
}
