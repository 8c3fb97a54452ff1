#pragma once
// The render task: owns the graphics device, keeps the render queue (layers,
// their cameras and world matrices, effect and texture nodes) and draws the
// whole frame last in every pass of the main loop.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Task.h"
#include "Platform/GfxDevice.h"
#include "Render/PRenderQueue.h"

class CPBaseCamera;
class CPBloom;
class CPEffect;
class CPIVBlock;
class CPMaterial;
class CPRenderBlock;

// Layers the engine itself fixes.
constexpr int SHADOW_LAYER = 16;
// The shadows drawn again once the ground is down, darkening what they marked.
constexpr int SHADE_LAYER = 19;
constexpr int DEBUG_LAYER = 20;
constexpr int SCREEN_LAYER = 195;
// The super weapon's full-screen flash, above the interface.
constexpr int FLASH_LAYER = 197;

class CPRender : public IPTask {
 public:
  CPRender();
  ~CPRender() override;

  static CPRender* GetInstance() { return instance; }

  // Creates the device on the kernel's window; fails when none can be made
  // or the render block cannot be set up.
  bool Start() override;
  void Update() override;
  // Releases the device.
  void Stop() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPRender"; }

  // Called when the window comes back (restored or activated): tells every
  // device resource it was lost, resets the device and rebuilds.
  void RestoreDevice();
  IGfxDevice* GetDevice() const { return device.get(); }

  // 1 shows the picture as it is, 0 covers it in black; clamped to 0..1.
  void SetFade(float level);
  float GetFade() const { return fade; }
  // Has no effect.
  void SetBrightness(float) {}

  // Queues a light for this frame; beyond 30 the light is dropped.
  void AddLight(const GfxLight& light);
  int GetLightCount() const { return lightCount; }

  CPRef<CPRenderBlock> GetRenderBlock() const;
  CPRef<CPMaterial> GetShadowMaterial() const;
  // What every shadow material passes its batches to: the shapes drawn again
  // at SHADE_LAYER, halving the ground they marked, once where they overlap.
  CPRef<CPMaterial> GetShadeMaterial() const { return shadeMaterial; }
  void AddBlockToRebuild(const CPRef<CPRenderBlock>& block);

  // The render queue.
  void QueueMaterial(CPMaterial* material);
  void SetLayerCamera(int layer, const CPRef<CPBaseCamera>& camera);
  void SetLayerTransform(const Mat4* world, int layer);
  const std::map<int, CPLayerNode>& GetRenderQueue() const { return renderQueue; }

  // A pipelined frame hands the 3-D picture to the device and returns; the
  // next frame's update, once the game has moved on, lays the glow and the
  // screens over it and presents it before it gives its own picture. A
  // rasteriser that draws on threads of its own then draws the picture while
  // the game works out the next frame, instead of the game waiting for it.
  // The screens shown are then a frame newer than the picture under them.
  // Off, each update draws and presents its whole frame.
  void SetPipelined(bool on);
  bool IsPipelined() const { return pipelined; }
  // Presents a picture still waiting for its screens, with the glow and
  // without screens (they come with the next update); nothing when none
  // waits. For whoever stops drawing or draws without the queue next.
  void CompletePendingFrame();

  // Bloom is built separately: while a hook is installed it runs (capture,
  // then apply) right before the first layer numbered 195 or more.
  void SetBloomHook(std::function<void()> hook);
  bool IsBloomEnabled() const { return bloomEnabled; }
  // The debug lines and boxes, drawn after layer 20 when exactly one camera
  // was set on the layers drawn so far.
  void SetDebugListsHook(std::function<void()> hook) { debugListsHook = std::move(hook); }

  // Statistics of the frame and the run.
  int GetDrawCalls() const { return drawCalls; }
  int GetTriangles() const { return triangles; }
  float GetFramesCounted() const { return framesCounted; }
  const std::string& GetModeText() const { return modeText; }
  const std::string& GetStatisticsText() const { return statisticsText; }

 private:
  void SetupDefaultStates();
  // Which layers a pass over the queue draws.
  enum class QueuePart { All, Picture, Screens };
  void DrawQueue(QueuePart part);
  // The frame's start: clear, the world matrix at identity and the lights.
  // Its end: the statistics, the fade and the present.
  void BeginFrame();
  void EndFrame();
  // The lights added this frame on, the rest off.
  void ApplyLights();
  // Pipelined: the waiting picture gets this frame's screens and goes out.
  void PresentWithScreens();
  // Empties the screens' queues without drawing them.
  void DiscardScreens();
  // A layer's effect nodes in its place, removing the nodes unused for long
  // and emptying the queues; whether a batch of the layer was drawn.
  bool DrawEffectNodes(CPLayerNode& layer);
  void DrawBatch(CPIVBlock& batch, CPLayerNode& layer, CPEffect& effect, int passes);
  void DrawSeparateObjects(const CPIVBlock& batch, const CPLayerNode& layer, CPEffect& effect, int passes);
  // Binds the pair unless it is the one bound already this frame.
  void BindBuffers(GfxHandle vertexBuffer, GfxHandle indexBuffer);
  void DrawFade();
  void ComposeStatistics();

  static CPRender* instance;

  bool bloomEnabled = false;
  std::function<void()> bloomHook;
  // The glow over the 3-D picture, made with the device when its effects load.
  std::unique_ptr<CPBloom> bloom;
  std::function<void()> debugListsHook;
  std::vector<CPRef<CPRenderBlock>> rebuildList;
  CPRef<CPMaterial> shadowMaterial;
  CPRef<CPMaterial> shadeMaterial;
  GfxLight lights[GFX_MAX_LIGHTS];
  int lightCount = 0;
  GfxHandle currentVertexBuffer = 0;
  GfxHandle currentIndexBuffer = 0;
  bool worldDirty = false;
  std::unique_ptr<IGfxDevice> device;
  std::map<int, CPLayerNode> renderQueue;
  std::string modeText;
  float framesCounted = 0.0f;
  double startTime = 0.0;
  double accumulatedTime = 0.0;
  std::string statisticsText;
  int triangles = 0;
  int drawCalls = 0;
  CPRef<CPRenderBlock> renderBlock;
  float fade = 256.0f;
  int fadeMaximum = 256;
  bool pipelined = false;
  // A pipelined frame's picture is with the device, waiting for its screens.
  bool picturePending = false;
};

// The render task's device, or null while there is none.
inline IGfxDevice* GetRenderDevice() {
  CPRender* render = CPRender::GetInstance();
  return render != nullptr ? render->GetDevice() : nullptr;
}

// Logs a device failure in the engine's usual report form.
void ReportDeviceError(const char* source, int line, const char* what, const std::string& detail);
