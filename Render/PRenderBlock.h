#pragma once
// Batches and the render block: where the game hands over what it wants
// drawn this frame. A batch (CPIVBlock) holds one material's geometry range
// in a device buffer pair; the render block keeps one batch per material and
// queues the frame's batches with their materials.
//
// The block's shared dynamic buffer and the scene objects that fill it come
// with the geometry path; until then batches are filled by their owners
// (such as the demo scene), which write the ranges and set inBuffer.
#include <vector>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"
#include "Render/PDeviceResource.h"

class CPMaterial;

class CPIVBlock : public IPMMObject, public IPDeviceResource {
 public:
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPIVBlock"; }

  // Nothing stale is drawn after a loss: the range is written again first.
  void OnLostDevice() override { inBuffer = false; }
  void OnResetDevice() override {}

  int baseVertex = 0;
  int startIndex = 0;
  int indexCount = 0;
  int vertexCount = 0;
  // Set once this frame's geometry is written; only then is the batch drawn.
  bool inBuffer = false;
  // The device buffers of the pair that holds the range.
  GfxHandle vertexBuffer = 0;
  GfxHandle indexBuffer = 0;
};

class CPRenderBlock : public IPMMObject, public IPDeviceResource {
 public:
  CPRenderBlock() = default;
  ~CPRenderBlock() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPRenderBlock"; }

  // False when there is no device to hold the block's buffers.
  bool Init(bool staticForm, int vertexCapacity, int indexCapacity);

  // The material's batch, made on first use and kept; it joins this frame's batches.
  CPIVBlock* GetBatch(CPMaterial* material);

  // The render task's three steps of a frame.
  void Rebuild();
  void QueueBlocks();
  void ClearFrame();

  void OnLostDevice() override { rebuild = true; }
  void OnResetDevice() override {}

  bool NeedsRebuild() const { return rebuild; }
  size_t GetFrameBatchCount() const { return frameBatches.size(); }

 private:
  struct Entry {
    CPMaterial* material = nullptr;
    CPRef<CPIVBlock> batch;
  };

  std::vector<Entry> frameBatches;
  std::vector<Entry> allBatches;
  // The materials of allBatches, held so that their identities stay valid.
  std::vector<CPRef<CPMaterial>> materials;
  bool rebuild = true;
  bool initialised = false;
};
