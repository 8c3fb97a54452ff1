#pragma once
// Scene objects: everything the render engine draws from the game world.
//
// A scene object knows its material, how many vertices and indices it adds to
// a frame and how to write them. It is drawn either batched (mode 0: it writes
// world-space vertices into the frame's shared buffer with FillBuffers) or from
// a named mesh buffer of its own (mode 1: a render object with its world
// matrix; mode 2: the current frame of an animated object).
#include <cstdint>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"

class CPGameObject;
class CPMaterial;
struct MeshBuffer;

enum SceneBufferedMode : int { SCENE_BATCHED = 0, SCENE_OWN_BUFFER = 1, SCENE_ANIMATION_FRAMES = 2 };

class IPSceneObject : public IPMMObject {
 public:
  // The node that places the object; not counted (the node owns the object).
  void SetOwner(const CPRef<CPGameObject>& node) { owner = node.Get(); }
  CPGameObject* GetOwner() const { return owner; }

  virtual int GetBuffered() const = 0;
  virtual void SetBuffered(int mode) = 0;
  virtual int GetVertexCount() const = 0;
  virtual int GetIndexCount() const = 0;
  // Writes the object's vertices to dst and its indices, each plus baseVertex
  // in 16-bit arithmetic, to dstIndices.
  virtual void FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) = 0;
  virtual CPRef<CPMaterial> GetMaterial() const = 0;
  // Releases the old material and keeps the new one.
  virtual void SetMaterial(const CPRef<CPMaterial>& material) = 0;

  // The mesh buffer the object is drawn from in modes 1 and 2 (for an
  // animated object: the frame it shows now); null when it has none.
  virtual const MeshBuffer* GetDrawnMeshBuffer() const { return nullptr; }
  // The matrix a mode 1 or 2 object is drawn with.
  virtual const Mat4* GetDrawnWorldMatrix() const { return nullptr; }
  // The owner hands its new world matrix down after every transform rebuild.
  virtual void SetWorldMatrix(const Mat4&) {}
  // A small object of mode 1 may be written into the frame's shared buffer,
  // placed by its drawn world matrix on the CPU, instead of costing a draw
  // of its own: the same triangles in the same place. The vertex and index
  // counts it writes so; false when it must be drawn from its own buffer.
  virtual bool GetPlacedCounts(int& /*vertices*/, int& /*indices*/) const { return false; }
  // Writes what GetPlacedCounts promised, the indices plus baseVertex.
  virtual void FillPlaced(Vertex48* /*dst*/, uint16_t* /*dstIndices*/, uint16_t /*baseVertex*/) const {}

  CPGameObject* owner = nullptr;
};
