#pragma once
// The mesh-buffer cache: device buffers for meshes that are drawn from their
// own geometry (static meshes kept in buffered form, their copies and every
// frame of a vertex animation). One pair of buffers per name, created at the
// first request and shared by every later request of the same name, whatever
// the case of its letters.
#include <cstdint>
#include <string>

#include "Platform/GfxDevice.h"

struct MeshBuffer {
  GfxHandle vertexBuffer = 0;
  GfxHandle indexBuffer = 0;
  int vertexCount = 0;
  // The index count divided by 3.
  int primitiveCount = 0;
};

// The cached buffer of that name, else a new one made from the arrays on the
// render task's device. Null when there is no device or the buffers cannot
// be made; nothing is cached then, so a later request tries again.
const MeshBuffer* GetMeshBuffer(const std::string& name, const Vertex48* vertices, const uint16_t* indices,
                                int vertexCount, int indexCount);

// Forgets every cached buffer, destroying them on the device that is current
// (used when the device itself goes away).
void ClearMeshBufferCache();
size_t GetMeshBufferCount();

// The animation frame shown t seconds into an animation of frameCount frames,
// frameTime seconds each, that repeats every duration seconds. A time past
// the duration wraps (a time equal to it stays on the last frame); the result
// is clamped into 0..frameCount-1. -1 when there are no frames; 0 when the
// duration or the frame time is not positive.
int FindAnimationFrame(float t, float duration, float frameTime, int frameCount);
