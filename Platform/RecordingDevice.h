#pragma once
// A graphics device without GL: it records every call as a line of text and
// keeps CPU copies of what it was given, so that render logic can be tested
// anywhere. Tests steer it through its public switches (lost device, failing
// compiles or draws).
#include <map>
#include <string>
#include <vector>

#include "Platform/GfxDevice.h"

class CPRecordingDevice : public IGfxDevice {
 public:
  CPRecordingDevice(int width = 640, int height = 480) : width(width), height(height) {}

  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }

  bool TestCooperativeLevel() override;
  bool Reset() override;

  GfxHandle CreateTexture(const GfxImage& image) override;
  bool UpdateTexture(GfxHandle texture, int width, int height, const uint8_t* rgba) override;
  void DestroyTexture(GfxHandle texture) override;
  GfxHandle CreateProgram(const GfxProgramDesc& desc, std::string* errors) override;
  void DestroyProgram(GfxHandle program) override;
  GfxHandle CreateBuffer(GfxBufferKind kind, size_t bytes, const void* data, bool dynamic) override;
  bool UpdateBuffer(GfxHandle buffer, size_t offset, const void* data, size_t bytes) override;
  void DestroyBuffer(GfxHandle buffer) override;

  void BeginScene() override;
  void EndScene() override;
  void Clear(uint32_t colour, float z) override;
  void SetTransform(GfxTransform which, const Mat4& matrix) override;
  void SetLight(int index, const GfxLight& light) override;
  void LightEnable(int index, bool enable) override;
  void SetMaterial(const GfxMaterial& material) override;
  void SetAmbient(uint32_t colour) override;
  void SetRenderState(const GfxRenderState& state) override;
  void SetProgram(GfxHandle program) override;
  void SetTexture(int stage, GfxHandle texture) override;
  void SetTime(float seconds) override;
  void SetStreamSource(GfxHandle vertexBuffer) override;
  void SetIndices(GfxHandle indexBuffer) override;
  bool DrawIndexedPrimitive(int minIndex, int numVertices, int startIndex, int primitiveCount) override;
  void DrawScreenQuad(const GfxScreenVertex (&vertices)[4], const GfxRenderState& state) override;
  void Present() override;
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) override;
  GfxFrameStats GetFrameStats() const override { return counter.Last(); }
  void Finish() override {}
  void Flush() override { calls.push_back("Flush"); }
  GfxHandle CreateRenderTarget(int width, int height) override;
  bool SetRenderTarget(GfxHandle target) override;
  void SetScissor(int x, int y, int width, int height) override;
  bool CopyRenderTarget(GfxHandle source, GfxHandle destination) override;
  void DrawTexturedScreenQuad(const GfxScreenVertex (&vertices)[4], GfxHandle texture,
                              const GfxRenderState& state) override;
  // A target's level-0 bytes as a test put them there; false while it has none.
  bool ReadRenderTarget(GfxHandle target, std::vector<uint8_t>& rgba) override;

  // Lines of the calls since the last ClearCalls, such as "SetTexture 0 3".
  std::vector<std::string> calls;
  void ClearCalls() { calls.clear(); }
  // The recorded lines that start with the given text.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  size_t CountCalls(const std::string& prefix) const { return CallsStartingWith(prefix).size(); }

  // Switches for tests.
  bool lost = false;
  bool resetSucceeds = true;
  // A program whose sources contain this text fails to compile (empty: none fails).
  std::string failProgramsContaining;
  bool failDraws = false;

  // CPU copies and the state in force.
  struct Texture {
    GfxImage image;
    // Made by CreateRenderTarget (its image has one level without bytes).
    bool renderTarget = false;
  };
  std::map<GfxHandle, Texture> textures;
  std::map<GfxHandle, GfxProgramDesc> programs;
  std::map<GfxHandle, std::vector<uint8_t>> buffers;
  Mat4 world;
  Mat4 view;
  Mat4 projection;
  GfxLight lights[GFX_MAX_LIGHTS];
  bool lightEnabled[GFX_MAX_LIGHTS] = {};
  GfxMaterial material;
  uint32_t ambient = 0;
  GfxRenderState renderState;
  GfxHandle program = 0;
  GfxHandle stageTextures[8] = {};
  float time = 0.0f;
  // The target draws go to (0: the back buffer).
  GfxHandle renderTarget = 0;
  // The rectangle draws are limited to (x, y, width, height); width 0: none.
  struct Scissor {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  Scissor scissor;
  struct ScreenQuad {
    GfxScreenVertex vertices[4];
    GfxRenderState state;
    // The sampled texture (0 for a plain colour quad) and where it was drawn.
    GfxHandle texture = 0;
    GfxHandle target = 0;
  };
  std::vector<ScreenQuad> screenQuads;
  // Every indexed draw with the state it was made in.
  struct Draw {
    int minIndex = 0;
    int numVertices = 0;
    int startIndex = 0;
    int primitiveCount = 0;
    Mat4 world;
    Mat4 view;
    Mat4 projection;
    GfxHandle program = 0;
    GfxRenderState state;
    GfxHandle textures[8] = {};
    int lightsEnabled = 0;
    GfxHandle target = 0;
    Scissor scissor;
  };
  std::vector<Draw> draws;
  int presents = 0;
  int resets = 0;

 private:
  GfxHandle NewHandle() { return NewGfxHandle(); }
  // The back buffer (0) or a target at least as big as the screen.
  bool ScreenSized(GfxHandle target) const;
  // The size of what draws go to now.
  void TargetSize(int& w, int& h) const;

  GfxFrameCounter counter;

  int width = 640;
  int height = 480;
};
