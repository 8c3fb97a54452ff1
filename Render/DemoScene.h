#pragma once
// The built-in demo scene, shown while the game has no level of its own: a
// tiled ground with a scrolling strip across it, hundreds of crates in rings
// (some of them turning), signposts paging through a sprite sheet, a coloured
// point light orbiting with glowing sprites, the opening
// clip over everything while it plays, and a fade in after the clip.
//
// It goes through the same path as the game: game objects with render
// objects, sprites and lights handed to the render block every frame
// (batched by material into the shared buffer), cameras on layers, and the
// fade with SetFade. Only the clip keeps buffers of its own.
#include <vector>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"

class CPGameObject;
class CPIVBlock;
class CPMaterial;
class CPPerspectiveCamera;
class CPRender;

class CPDemoScene {
 public:
  CPDemoScene();
  ~CPDemoScene();
  CPDemoScene(const CPDemoScene&) = delete;
  CPDemoScene& operator=(const CPDemoScene&) = delete;

  // Queues this frame's camera, objects, lights and fade; builds the scene
  // on first use. False when it cannot be built (no device, no materials).
  bool Queue(CPRender& render, double time);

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
