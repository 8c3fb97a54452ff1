#pragma once
// The graphics device the render task draws with.
//
// It looks like the fixed set of services the renderer was designed around:
// transforms, up to 30 lights, a material, pipeline state blocks, textures,
// programs compiled from effect passes, vertex and index buffers of the
// 48-byte vertex, indexed triangle lists and screen-space quads. Two
// implementations: OpenGL 3.3 core for the game, and a recording device
// (no GL) that keeps CPU copies for unit tests.
//
// Conventions every implementation keeps:
// - matrices are the maths library's row-vector matrices (p x World x View x Proj);
// - the back buffer is screen width x height, row 0 at the top, and pixel
//   centres sit at integer coordinates, whether the frame is drawn into the
//   window's own buffer or an off-screen one;
// - culling CCW removes triangles that appear counter-clockwise on screen;
// - resources are plain handles (0 = none). Handles are never reused, so a
//   stale handle names nothing and destroying it is harmless.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Maths.h"

struct NativeWindow;

struct GfxDeviceDesc {
  int width = 640;
  int height = 480;
  bool fullScreen = false;
  int bitsPerPixel = 32;
  // Draw every frame into an off-screen back buffer that Present copies to
  // the window, even where the window's own buffer would do (the device
  // falls back to it by itself when the window's size is not the screen's).
  bool offScreenBackBuffer = false;
};

using GfxHandle = uint32_t;

enum class GfxTransform { World, View, Projection };
enum class GfxCull { None, CW, CCW };
enum class GfxBlend { Zero, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestColor, InvDestColor, DestAlpha, InvDestAlpha };
enum class GfxCompare { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class GfxBufferKind { Vertex, Index };

// A pipeline state block: everything one pass (or the fade quad) sets at once.
// How texture coordinates beyond 0..1 read: repeating the picture, or its
// edge texels. Pictures laid over the screen clamp, so that their top and
// left rows never blend with the opposite edge.
enum class GfxAddress : uint8_t { Wrap, Clamp };

struct GfxRenderState {
  bool zEnable = true;
  bool zWrite = true;
  GfxCompare zFunc = GfxCompare::LessEqual;
  GfxCull cull = GfxCull::CCW;
  bool blend = false;
  GfxBlend srcBlend = GfxBlend::One;
  GfxBlend destBlend = GfxBlend::Zero;
  // Fragments with alpha below alphaRef (0..1) are dropped when alphaTest is on.
  bool alphaTest = false;
  float alphaRef = 0.0f;
  // Off: vertices keep their own diffuse colour instead of being lit.
  bool lighting = true;
  bool colourWrite = true;
  GfxAddress address = GfxAddress::Wrap;
  // The stencil, which every clear sets to 0: a marking pass writes
  // stencilRef wherever it draws (through the depth test); a testing pass
  // draws only where the stored value compares as stencilFunc with
  // stencilRef (stencilRef stencilFunc stored, as GL counts it); a testing
  // pass that clears sets the value to 0 wherever it draws, so that a pixel
  // it passes once is not drawn again by the same pass.
  bool stencilMark = false;
  GfxCompare stencilFunc = GfxCompare::Always;
  uint8_t stencilRef = 0;
  bool stencilClear = false;

  bool operator==(const GfxRenderState&) const = default;
};

enum GfxLightType : int { GFX_LIGHT_POINT = 1, GFX_LIGHT_SPOT = 2, GFX_LIGHT_DIRECTIONAL = 3 };
constexpr int GFX_MAX_LIGHTS = 30;

// The platform's light record; lights are copied whole. Colours are RGBA in 0..1.
struct GfxLight {
  int type = GFX_LIGHT_POINT;
  Vec4 diffuse;
  Vec4 specular;
  Vec4 ambient;
  Vec3 position;
  Vec3 direction;
  float range = 0.0f;
  float falloff = 0.0f;
  float attenuation0 = 0.0f;
  float attenuation1 = 0.0f;
  float attenuation2 = 0.0f;
  float theta = 0.0f;
  float phi = 0.0f;
};

struct GfxMaterial {
  Vec4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 specular{0.5f, 0.5f, 0.5f, 1.0f};
  Vec4 emissive;
  float power = 10.0f;
};

enum class GfxFormat { RGBA8, DXT1, DXT3, DXT5 };

// One mip level: RGBA8 rows top first, or the compressed blocks as stored.
struct GfxImageLevel {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;
};

struct GfxImage {
  GfxFormat format = GfxFormat::RGBA8;
  std::vector<GfxImageLevel> levels;
  // With a single RGBA8 level, the device makes the rest of the mip chain.
  bool makeMips = true;
};

// The 48-byte vertex of every scene object.
struct Vertex48 {
  Vec3 position;
  Vec3 normal;
  uint32_t diffuse = 0xFFFFFFFFu;   // ARGB
  uint32_t specular = 0xFF000000u;  // ARGB
  Vec2 tex0;
  Vec2 tex1;
};
static_assert(sizeof(Vertex48) == 48, "the vertex layout is shared with mesh files");

// A pre-transformed vertex in pixels (x right, y down), for screen quads.
struct GfxScreenVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 1.0f;
  uint32_t colour = 0;  // ARGB
  float u = 0.0f;
  float v = 0.0f;
};

// What one frame asked of a device, from BeginScene to Present.
struct GfxFrameStats {
  // Draws handed to the driver: indexed draws, screen quads, copies between
  // surfaces and the copy of an off-screen back buffer to the window.
  int drawCalls = 0;
  // Draws and copies that cover a whole surface of the screen's size: each
  // is a pass over every pixel, the most a software rasteriser pays for.
  int fullScreenPasses = 0;
};

// Counts a frame the same way on every device.
class GfxFrameCounter {
 public:
  void BeginFrame() { current = GfxFrameStats(); }
  // The frame is finished: its figures become the ones reported.
  void EndFrame() { last = current; }
  void Draw() { ++current.drawCalls; }
  // A draw or copy over a whole surface (one of the screen's size when
  // fullScreen) or a part of one.
  void Pass(bool fullScreen);
  // A screen quad on a surface of the given size; it is a full-screen pass
  // when it covers every pixel centre of a surface at least as big as the screen.
  void Quad(const GfxScreenVertex (&vertices)[4], int surfaceWidth, int surfaceHeight, int screenWidth,
            int screenHeight);
  const GfxFrameStats& Last() const { return last; }

 private:
  GfxFrameStats current;
  GfxFrameStats last;
};

// A program made from the GLSL of one effect pass. Sampler i (named
// samplers[i]) reads texture stage i.
struct GfxProgramDesc {
  std::string vertexSource;
  std::string fragmentSource;
  std::vector<std::string> samplers;
};

class IGfxDevice {
 public:
  virtual ~IGfxDevice() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;

  // The lost-device sequence: a device that reports itself lost draws
  // nothing until Reset succeeds.
  virtual bool TestCooperativeLevel() = 0;
  virtual bool Reset() = 0;

  // Resources; creation returns 0 on failure.
  virtual GfxHandle CreateTexture(const GfxImage& image) = 0;
  // Replaces the top-left width x height corner of level 0 with RGBA rows, top first.
  virtual bool UpdateTexture(GfxHandle texture, int width, int height, const uint8_t* rgba) = 0;
  virtual void DestroyTexture(GfxHandle texture) = 0;
  virtual GfxHandle CreateProgram(const GfxProgramDesc& desc, std::string* errors) = 0;
  virtual void DestroyProgram(GfxHandle program) = 0;
  virtual GfxHandle CreateBuffer(GfxBufferKind kind, size_t bytes, const void* data, bool dynamic) = 0;
  virtual bool UpdateBuffer(GfxHandle buffer, size_t offset, const void* data, size_t bytes) = 0;
  virtual void DestroyBuffer(GfxHandle buffer) = 0;

  // Frame.
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  // Colour as 0xAARRGGBB; depth to z.
  virtual void Clear(uint32_t colour, float z) = 0;
  virtual void SetTransform(GfxTransform which, const Mat4& matrix) = 0;
  virtual void SetLight(int index, const GfxLight& light) = 0;
  virtual void LightEnable(int index, bool enable) = 0;
  virtual void SetMaterial(const GfxMaterial& material) = 0;
  // Global ambient light as 0xAARRGGBB.
  virtual void SetAmbient(uint32_t colour) = 0;
  virtual void SetRenderState(const GfxRenderState& state) = 0;
  virtual void SetProgram(GfxHandle program) = 0;
  virtual void SetTexture(int stage, GfxHandle texture) = 0;
  // The value of the effects' "time" parameter.
  virtual void SetTime(float seconds) = 0;
  // Vertex48 vertices, and 16-bit indices.
  virtual void SetStreamSource(GfxHandle vertexBuffer) = 0;
  virtual void SetIndices(GfxHandle indexBuffer) = 0;
  // A triangle list of the bound buffers: indices [startIndex, startIndex +
  // 3 x primitiveCount) naming vertices in [minIndex, minIndex + numVertices).
  virtual bool DrawIndexedPrimitive(int minIndex, int numVertices, int startIndex, int primitiveCount) = 0;
  // Two triangles as a strip of four screen vertices, drawn with their colour.
  virtual void DrawScreenQuad(const GfxScreenVertex (&vertices)[4], const GfxRenderState& state) = 0;
  virtual void Present() = 0;

  // The back buffer as RGBA rows, top row first.
  virtual bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) = 0;

  // The figures of the last presented frame.
  virtual GfxFrameStats GetFrameStats() const = 0;
  // Waits until the driver has carried out every command given so far, so
  // that a clock around a frame sees all of its cost.
  virtual void Finish() = 0;
  // Hands the commands given so far to the driver without waiting for them:
  // a software rasteriser starts drawing them on its threads while the
  // caller goes on giving the frame's later commands.
  virtual void Flush() = 0;

  // Render targets, for full-screen effects. A target is a colour texture of
  // its own size (RGBA8, one level, linear filtering, clamped edges) that can
  // be drawn into and, while it is not the one being drawn into, sampled like
  // any texture through SetTexture; DestroyTexture frees it. Its rows keep the
  // back buffer's order (row 0 at the top, read with v = 0).
  virtual GfxHandle CreateRenderTarget(int width, int height) = 0;
  // Where the following draws and clears go: a target, or 0 for the back
  // buffer. The viewport follows the target's size. False (and the back
  // buffer) for a handle that names no target. BeginScene starts on the back buffer.
  virtual bool SetRenderTarget(GfxHandle target) = 0;
  // Limits the following draws (not clears or copies) to a rectangle of the
  // current surface, in its pixels with row 0 at the top; a width or height
  // of 0 or less lifts the limit. SetRenderTarget lifts it too.
  virtual void SetScissor(int x, int y, int width, int height) = 0;
  // Copies the whole of one surface onto the whole of another, scaled with
  // linear filtering: a target, or 0 for the back buffer, on either side.
  virtual bool CopyRenderTarget(GfxHandle source, GfxHandle destination) = 0;
  // A screen quad like DrawScreenQuad whose colour is the texture (sampled
  // at the vertices' u, v) times the vertex colour; into the current target.
  virtual void DrawTexturedScreenQuad(const GfxScreenVertex (&vertices)[4], GfxHandle texture,
                                      const GfxRenderState& state) = 0;
  // The whole of a target as RGBA rows, the row read with v = 0 first. It
  // waits for every draw into the target; false for a handle that names no
  // target, or where the device cannot read one back.
  virtual bool ReadRenderTarget(GfxHandle target, std::vector<uint8_t>& rgba) = 0;
};

// A new handle, unique in the process, for any device's resource.
GfxHandle NewGfxHandle();

// An OpenGL 3.3 core device on the given window; null when it cannot be made.
std::unique_ptr<IGfxDevice> CreateGlDevice(NativeWindow* window, const GfxDeviceDesc& desc);
