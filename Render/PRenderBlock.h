#pragma once
// Batches and the render block: where the game hands over what it wants
// drawn this frame.
//
// Game code passes game objects (or bare scene objects) to the render block,
// which files their scene objects by material into one batch (CPIVBlock) per
// material. Once a frame the block writes every batch's geometry into the
// shared dynamic buffer (CPIVertexBuffer), hands each batch to its material
// so that the render queue draws it, and empties itself after the frame.
#include <unordered_map>
#include <vector>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"
#include "Render/PDeviceResource.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PSceneObject.h"

class CPGameObject;
class CPMaterial;

class CPIVBlock : public IPMMObject, public IPDeviceResource {
 public:
  CPIVBlock() = default;
  ~CPIVBlock() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPIVBlock"; }

  // Files the object for this frame; a batched one counts towards the
  // batch's vertices and indices.
  void AddObject(const CPRef<IPSceneObject>& object);

  // Nothing stale is drawn after a loss: the range is written again first.
  void OnLostDevice() override { inBuffer = false; }
  void OnResetDevice() override {}

  // Drops this frame's objects, ranges and continuations.
  void ClearFrameState();

  int baseVertex = 0;
  int startIndex = 0;
  int indexCount = 0;
  int vertexCount = 0;
  // Set once this frame's geometry is written; only then is the batch drawn.
  bool inBuffer = false;
  // Objects drawn one by one from their own mesh buffers, those that share a
  // buffer next to each other.
  std::vector<CPRef<IPSceneObject>> separateObjects;
  CPRef<CPIVertexBuffer> sharedBuffer;
  std::vector<CPRef<IPSceneObject>> objects;
  // The device buffers of the pair that holds the range.
  GfxHandle vertexBuffer = 0;
  GfxHandle indexBuffer = 0;
  // A batch too big for what was left of one pass goes on in the next pair:
  // each further range is a batch of its own, queued right after this one.
  std::vector<CPRef<CPIVBlock>> continuations;
  // Set while the batch is among the render block's batches of the frame.
  bool inFrame = false;
};

class CPRenderBlock : public IPMMObject, public IPDeviceResource {
 public:
  CPRenderBlock() = default;
  ~CPRenderBlock() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPRenderBlock"; }

  // Makes the shared buffer (capacities of 0: the default sizes); false when
  // it cannot be made.
  bool Init(bool staticForm, int vertexCapacity, int indexCapacity);

  // A visible node's drawable for this frame: lights go to the render task's
  // light list, render objects, animated objects and sprites to the batch of
  // their material.
  void AddObject(const CPRef<CPGameObject>& object);
  // The node and, below visible nodes, its whole subtree.
  void AddObjectTree(const CPRef<CPGameObject>& object);
  // The shadow copy: a visible node with castsShadow set, under the given
  // material instead of its own; lights are not handled.
  void AddObjectWithMaterial(const CPRef<CPMaterial>& material, const CPRef<CPGameObject>& object);
  void AddObjectTreeWithMaterial(const CPRef<CPMaterial>& material, const CPRef<CPGameObject>& object);
  // A scene object without a game object (particles), no visibility test.
  void AddSceneObject(const CPRef<IPSceneObject>& object);

  // The material's batch, made on first use and kept; it joins this frame's batches.
  CPIVBlock* GetBatch(CPMaterial* material);

  // The render task's three steps of a frame.
  void Rebuild();
  void QueueBlocks();
  void ClearFrame();

  void OnLostDevice() override { rebuild = true; }
  void OnResetDevice() override {}

  // Makes the next Rebuild write the frame's batches not yet in the buffer,
  // for code that drives the block by hand (benchmarks, tools).
  void MarkForRebuild() { rebuild = true; }
  bool NeedsRebuild() const { return rebuild; }
  size_t GetFrameBatchCount() const { return frameBatches.size(); }
  size_t GetBatchCount() const { return allBatches.size(); }
  // The frame's batch of the material, null when it has none this frame.
  CPIVBlock* FindFrameBatch(const CPMaterial* material) const;
  CPIVertexBuffer* GetVertexBuffer() const { return vertexBuffer.Get(); }

 private:
  struct Entry {
    CPMaterial* material = nullptr;
    CPRef<CPIVBlock> batch;
  };

  void AddSceneObjectOf(const CPGameObject& object, CPMaterial* material);

  CPRef<CPIVertexBuffer> vertexBuffer;
  std::vector<Entry> frameBatches;
  // Every batch ever made, one per material, never removed.
  std::unordered_map<const CPMaterial*, CPRef<CPIVBlock>> allBatches;
  // The materials of allBatches, held so that their identities stay valid.
  std::vector<CPRef<CPMaterial>> materials;
  bool rebuild = true;
};
