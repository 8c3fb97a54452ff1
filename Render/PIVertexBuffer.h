#pragma once
// The shared, frame-filled geometry buffer of the render block.
//
// A pair is one vertex buffer of Vertex48 and one buffer of 16-bit indices.
// The render block writes every batched scene object of the frame into the
// locked pair, material block after material block, so that each block is
// drawn with one indexed draw over its range. The dynamic form keeps two
// pairs and alternates between them on every End, so that the pair written
// now is not the one the device may still be reading.
//
// Our devices take buffer contents by upload, so a "lock" writes into a CPU
// copy of the pair and End uploads what was written. The copies are taken
// from the allocator unwritten (a pass of 65536 vertices is 3 MB): the
// system backs their pages only as far as the frames' geometry reaches.
//
// A frame that fills one pass continues in the next pair; a frame that needs
// more passes than there are pairs gets further pairs, so that nothing it
// wrote is overwritten before it is drawn.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"
#include "Render/PDeviceResource.h"

class CPIVBlock;

// What one pass may hold at most: indices are 16-bit, so a pass addresses
// 65535 vertices.
constexpr int IVB_MAX_PASS_VERTICES = 65536;
constexpr int IVB_MAX_PASS_INDICES = 262144;

class CPIVertexBuffer : public IPMMObject, public IPDeviceResource {
 public:
  CPIVertexBuffer() = default;
  ~CPIVertexBuffer() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPIVertexBuffer"; }

  // Capacities of 0 mean 65536 vertices and 262144 indices. False at once
  // when the buffers already exist, or when any could not be made.
  bool Create(bool staticForm, int vertexCapacity, int indexCapacity);
  // Locks the current pair for writing (counts of 0: the whole pair). False
  // while locked or when the pair has no device buffers.
  bool Begin(int vertexCount, int indexCount);
  // Reports indices that point past the written vertices, uploads and
  // unlocks the pair, and moves on to the next pair.
  void End();
  // Writes one material block into the locked pair (continuing in further
  // pairs when it does not fit) and sorts out the objects drawn from their
  // own mesh buffers; small ones of mode 1 are placed into the pair instead
  // (a draw call each saved). False, writing nothing, when not locked.
  bool AppendBlock(CPIVBlock& block);

  void OnLostDevice() override;
  void OnResetDevice() override;

  int GetCurrentPair() const { return current; }
  int GetPairCount() const { return static_cast<int>(pairs.size()); }
  bool IsLocked() const { return locked; }
  int GetVerticesWritten() const { return verticesWritten; }
  int GetIndicesWritten() const { return indicesWritten; }
  GfxHandle GetVertexBuffer(int pair) const;
  GfxHandle GetIndexBuffer(int pair) const;
  // The CPU copy of a pair as last written (for tests and tools); entries
  // never written hold no defined value.
  const Vertex48* GetPairVertices(int pair) const { return pairs[static_cast<size_t>(pair)].vertices.get(); }
  const uint16_t* GetPairIndices(int pair) const { return pairs[static_cast<size_t>(pair)].indices.get(); }

 private:
  struct FreeMemory {
    void operator()(void* memory) const { std::free(memory); }
  };
  // Plain allocator memory, left unwritten until a pass fills it.
  template <typename T>
  using Staging = std::unique_ptr<T[], FreeMemory>;
  template <typename T>
  static Staging<T> MakeStaging(int count) {
    return Staging<T>(static_cast<T*>(std::malloc(static_cast<size_t>(count) * sizeof(T))));
  }
  struct Pair {
    GfxHandle vertexBuffer = 0;
    GfxHandle indexBuffer = 0;
    Staging<Vertex48> vertices;
    Staging<uint16_t> indices;
    bool usedThisRebuild = false;
  };

  bool CreatePair(Pair& pair);
  void DestroyPairs();
  bool Lock(int vertexCount, int indexCount);
  // Ends the pass in the middle of a rebuild and locks a pair this rebuild
  // has not written yet.
  bool NextPass();

  std::vector<Pair> pairs;
  int current = 0;
  // Pairs of the form (1 static, 2 dynamic); extra pairs come after them.
  int formPairs = 0;
  bool staticForm = false;
  bool locked = false;
  int indexCapacity = 0;
  int vertexCapacity = 0;
  // The most one pass may hold: the 16-bit limits or the capacities, the smaller.
  int passVertexLimit = 0;
  int passIndexLimit = 0;
  Vertex48* vertexWrite = nullptr;
  uint16_t* indexWrite = nullptr;
  Vertex48* vertexStart = nullptr;
  uint16_t* indexStart = nullptr;
  int indicesWritten = 0;
  int verticesWritten = 0;
  int lockedVertices = 0;
  int lockedIndices = 0;
  std::vector<Vertex48> scratchVertices;
  std::vector<uint16_t> scratchIndices;
};
