#pragma once
// The built-in demo scene, shown while the game has no level of its own: a
// tiled ground with a scrolling strip across it, hundreds of crates in rings
// (some of them turning), signposts paging through a sprite sheet, a coloured
// point light orbiting with glowing sprites, the opening
// clip over everything while it plays, and a fade in after the clip.
//
// It goes through the same path as the game: a task that runs where a
// level's update runs, before the particles and the render task, and hands
// game objects with render objects, sprites and lights to the render block
// every frame (batched by material into the shared buffer), sets cameras on
// layers, and the fade with SetFade. Only the clip keeps buffers of its own.
#include <string>
#include <vector>

#include "Core/Task.h"
#include "Platform/GfxDevice.h"

class CPGameObject;
class CPIVBlock;
class CPMaterial;
class CPPerspectiveCamera;
class CPRender;

class CPDemoScene : public IPTask {
 public:
  CPDemoScene();
  ~CPDemoScene() override;
  CPDemoScene(const CPDemoScene&) = delete;
  CPDemoScene& operator=(const CPDemoScene&) = delete;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPDemoScene"; }
  int GetKind() const override { return TASK_KIND_LEVEL; }
  // Queues the frame with the render task's render block; nothing while
  // there is no render task with a device.
  void Update() override;

  // Queues this frame's camera, objects, lights and fade; builds the scene
  // on first use, its world once no opening clip is coming or playing (the
  // clip covers it). False when it cannot be built (no device, no materials).
  bool Queue(CPRender& render, double time);
  // Frees the scene's own device buffers while the device still exists; the
  // scene draws no more after it.
  void ReleaseBuffers();

  // Where a level's update runs.
  static constexpr int kPriority = 500;

  // How many crates stand in the rings.
  static constexpr int kCrateCount = 480;
  // Layers the scene uses: the solid world, then what is see-through.
  static constexpr int kSceneLayer = 30;
  static constexpr int kSpriteLayer = 31;
  static constexpr int kVideoLayer = 198;

 private:
  struct Part {
    CPRef<CPMaterial> material;
    CPRef<CPIVBlock> batch;
  };
  bool Build(CPRender& render);
  bool BuildWorld();
  void Animate(float t);
  void QueueVideo(CPRender& render);
  void UpdateFade(CPRender& render, double time, bool videoShowing);

  bool built = false;
  bool failed = false;
  Part video;
  CPRef<CPGameObject> world;
  std::vector<CPRef<CPGameObject>> turningCrates;
  CPRef<CPGameObject> lamp;
  CPRef<CPPerspectiveCamera> camera;
  GfxHandle vertexBuffer = 0;
  GfxHandle indexBuffer = 0;
  int videoFirstVertex = 0;
  bool videoWasShowing = false;
  double sceneStart = 0.0;
  bool sceneStarted = false;
};
