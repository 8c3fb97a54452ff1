#pragma once
// The built-in demo scene, shown while the game has no level of its own: a
// tiled ground, crates lit by the sun and an orbiting coloured point light,
// a 2-D banner on top, the opening clip over everything while it plays, and
// a fade in after the clip and a fade out and in now and then.
//
// It goes through the same path as the game: materials from the material
// manager, batches queued with their materials, cameras on layers, lights
// with AddLight and the fade with SetFade.
#include <vector>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"

class CPIVBlock;
class CPMaterial;
class CPPerspectiveCamera;
class CPRender;

class CPDemoScene {
 public:
  CPDemoScene() = default;
  ~CPDemoScene();
  CPDemoScene(const CPDemoScene&) = delete;
  CPDemoScene& operator=(const CPDemoScene&) = delete;

  // Queues this frame's camera, lights, batches and fade; builds the scene
  // on first use. False when it cannot be built (no device, no materials).
  bool Queue(CPRender& render, double time);

  // Layers the scene uses.
  static constexpr int kSceneLayer = 30;
  static constexpr int kBannerLayer = 197;
  static constexpr int kVideoLayer = 198;

 private:
  struct Part {
    CPRef<CPMaterial> material;
    CPRef<CPIVBlock> batch;
  };
  bool Build(CPRender& render);
  void QueueVideo(CPRender& render);
  void UpdateFade(CPRender& render, double time, bool videoShowing);

  bool built = false;
  bool failed = false;
  std::vector<Part> sceneParts;
  Part banner;
  Part video;
  CPRef<CPPerspectiveCamera> camera;
  GfxHandle vertexBuffer = 0;
  GfxHandle indexBuffer = 0;
  int videoFirstVertex = 0;
  bool videoWasShowing = false;
  double sceneStart = 0.0;
  bool sceneStarted = false;
};
