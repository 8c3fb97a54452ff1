#pragma once
// The playing clip over the whole screen: one quad in a 2-D layer above the
// interface, textured with the clip's frame (the texture named "video"),
// showing only the clip's corner of that power-of-two texture. The video
// player queues it every frame it has a picture for; it goes into the
// frame's shared buffer like any batched object.
#include "Core/MMObject.h"

class CPGameObject;

class CPClipScreen {
 public:
  CPClipScreen();
  ~CPClipScreen();
  CPClipScreen(const CPClipScreen&) = delete;
  CPClipScreen& operator=(const CPClipScreen&) = delete;

  // The 2-D layer it is drawn in: over the interface screens' windows.
  static constexpr int kLayer = 198;

  // Queues the quad with the render task's block for this frame: the whole
  // screen showing frameWidth x frameHeight texels of a texture of
  // textureWidth x textureHeight. Nothing without a render task.
  void Queue(int frameWidth, int frameHeight, int textureWidth, int textureHeight);

 private:
  CPRef<CPGameObject> quad;
  // What the quad was made for: it is made again when any of it changes.
  int madeWidth = 0;
  int madeHeight = 0;
  float madeRight = 0.0f;
  float madeBottom = 0.0f;
};
