/*
 * Fills shared vertex and index buffers with each frame's batched geometry. Create makes the pairs
 * of the form. Begin locks the current pair, AppendBlock writes material blocks into its CPU copy
 * and records each block's range, and End uploads the written part and moves on to the next form
 * pair. When a block overflows a pass, NextPass ends it and locks a pair not yet written in this
 * rebuild, adding a pair if all are taken. Lost and reset device notifications destroy and rebuild
 * the pairs.
 */
#include "Render/PIVertexBuffer.h"

#include <algorithm>
#include <utility>

#include "Core/Log.h"
#include "Render/PMeshBuffer.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PSceneObject.h"

namespace {

const char* const kIndexError =
    "\n\n\nERROR IN INDICES!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n\n\n\n";
constexpr int kDefaultVertices = 65536;
constexpr int kDefaultIndices = 262144;

}  // namespace

CPIVertexBuffer::~CPIVertexBuffer() {
  locked = false;
  DestroyPairs();
}

GfxHandle CPIVertexBuffer::GetVertexBuffer(int pair) const {
  return pair >= 0 && pair < GetPairCount() ? pairs[static_cast<size_t>(pair)].vertexBuffer : 0;
}

GfxHandle CPIVertexBuffer::GetIndexBuffer(int pair) const {
  return pair >= 0 && pair < GetPairCount() ? pairs[static_cast<size_t>(pair)].indexBuffer : 0;
}

bool CPIVertexBuffer::CreatePair(Pair& pair) {
  IGfxDevice* device = GetRenderDevice();
  if (device == nullptr) {
    ReportDeviceError("Render\\PIVertexBuffer", __LINE__, "CreateVertexBuffer", "no device");
    return false;
  }
  // Every part is attempted even after one fails, and each failure is reported, so one call
  // reports everything that is missing.
  bool ok = true;
  pair.vertexBuffer =
      device->CreateBuffer(GfxBufferKind::Vertex, static_cast<size_t>(vertexCapacity) * sizeof(Vertex48), nullptr,
                           !staticForm);
  if (pair.vertexBuffer == 0) {
    ReportDeviceError("Render\\PIVertexBuffer", __LINE__, "CreateVertexBuffer", "the vertex buffer cannot be made");
    ok = false;
  }
  pair.indexBuffer = device->CreateBuffer(GfxBufferKind::Index, static_cast<size_t>(indexCapacity) * sizeof(uint16_t),
                                          nullptr, !staticForm);
  if (pair.indexBuffer == 0) {
    ReportDeviceError("Render\\PIVertexBuffer", __LINE__, "CreateIndexBuffer", "the index buffer cannot be made");
    ok = false;
  }
  pair.vertices = MakeStaging<Vertex48>(vertexCapacity);
  pair.indices = MakeStaging<uint16_t>(indexCapacity);
  if (pair.vertices == nullptr || pair.indices == nullptr) {
    ReportDeviceError("Render\\PIVertexBuffer", __LINE__, "CreateVertexBuffer", "no memory for the CPU copy");
    ok = false;
  }
  return ok;
}

// Only the device buffers are destroyed; the CPU copies stay until the pairs themselves are
// cleared. Zeroed handles let Create run again.
void CPIVertexBuffer::DestroyPairs() {
  IGfxDevice* device = GetRenderDevice();
  for (Pair& pair : pairs) {
    if (device != nullptr) {
      device->DestroyBuffer(pair.vertexBuffer);
      device->DestroyBuffer(pair.indexBuffer);
    }
    pair.vertexBuffer = 0;
    pair.indexBuffer = 0;
  }
}

bool CPIVertexBuffer::Create(bool form, int vertexCount, int indexCount) {
  current = 0;
  if (!pairs.empty() && (pairs[0].vertexBuffer != 0 || pairs[0].indexBuffer != 0)) {
    return false;
  }
  // Create(false, 0, 0) gives 65536 vertices, 262144 indices and two pairs. Create(true, 1000,
  // 3000) gives pass limits of 1000 and 3000 and one pair.
  vertexCapacity = vertexCount > 0 ? vertexCount : kDefaultVertices;
  indexCapacity = indexCount > 0 ? indexCount : kDefaultIndices;
  // A pass never holds more than the buffers do, whatever the 16-bit limits allow.
  passVertexLimit = std::min(IVB_MAX_PASS_VERTICES, vertexCapacity);
  passIndexLimit = std::min(IVB_MAX_PASS_INDICES, indexCapacity);
  staticForm = form;
  formPairs = staticForm ? 1 : 2;
  pairs.clear();
  pairs.resize(static_cast<size_t>(formPairs));
  bool ok = true;
  for (Pair& pair : pairs) {
    // CreatePair comes first so that every pair is attempted even after a failure; otherwise &&
    // would skip the call for later pairs.
    ok = CreatePair(pair) && ok;
  }
  return ok;
}

bool CPIVertexBuffer::Lock(int vertexCount, int indexCount) {
  if (locked || pairs.empty()) {
    return false;
  }
  Pair& pair = pairs[static_cast<size_t>(current)];
  // Counts are reset before the checks, so a failed Lock leaves an empty pass.
  indicesWritten = 0;
  verticesWritten = 0;
  if (pair.vertexBuffer == 0) {
    ReportDeviceError("Render\\PIVertexBuffer", __LINE__, "Lock", "the vertex buffer is missing");
    return false;
  }
  if (pair.indexBuffer == 0) {
    ReportDeviceError("Render\\PIVertexBuffer", __LINE__, "Lock", "the index buffer is missing");
    return false;
  }
  if (pair.vertices == nullptr || pair.indices == nullptr) {
    return false;
  }
  lockedVertices = vertexCount > 0 ? std::min(vertexCount, vertexCapacity) : vertexCapacity;
  lockedIndices = indexCount > 0 ? std::min(indexCount, indexCapacity) : indexCapacity;
  vertexWrite = pair.vertices.get();
  indexWrite = pair.indices.get();
  vertexStart = vertexWrite;
  indexStart = indexWrite;
  // This mark keeps NextPass from picking the pair again before the next Begin.
  pair.usedThisRebuild = true;
  locked = true;
  return true;
}

bool CPIVertexBuffer::Begin(int vertexCount, int indexCount) {
  if (locked) {
    return false;
  }
  // A new rebuild: every pair may be written again.
  for (Pair& pair : pairs) {
    pair.usedThisRebuild = false;
  }
  return Lock(vertexCount, indexCount);
}

void CPIVertexBuffer::End() {
  // The check runs even when not locked, over the last pass's start and counts. With 3 vertices
  // written, an index of 3 is reported.
  if (indexStart != nullptr) {
    for (int i = 0; i < indicesWritten; ++i) {
      if (indexStart[i] >= verticesWritten) {
        LOG_PRINT(0, "%s", kIndexError);
      }
    }
  }
  if (!locked) {
    return;
  }
  Pair& pair = pairs[static_cast<size_t>(current)];
  if (IGfxDevice* device = GetRenderDevice()) {
    // Only the written prefix is uploaded, and nothing goes up for an empty pass.
    if (verticesWritten > 0 &&
        !device->UpdateBuffer(pair.vertexBuffer, 0, pair.vertices.get(),
                              static_cast<size_t>(verticesWritten) * sizeof(Vertex48))) {
      ReportDeviceError("Render\\PIVertexBuffer", __LINE__, "Unlock", "the vertices cannot be uploaded");
    }
    if (indicesWritten > 0 &&
        !device->UpdateBuffer(pair.indexBuffer, 0, pair.indices.get(),
                              static_cast<size_t>(indicesWritten) * sizeof(uint16_t))) {
      ReportDeviceError("Render\\PIVertexBuffer", __LINE__, "Unlock", "the indices cannot be uploaded");
    }
  }
  // This cycles over the form pairs only. With two, 0 goes to 1 and 1 to 0, and an extra pair 2
  // also goes to 1 (3 % 2). Extra pairs are reached only through NextPass.
  current = (current + 1) % formPairs;
  locked = false;
}

bool CPIVertexBuffer::NextPass() {
  const bool wasLocked = locked;
  End();
  if (!wasLocked) {
    return false;
  }
  // The next pair this rebuild has not written, else a new one.
  int next = -1;
  // The search starts at the pair End moved to. In the dynamic form, Begin takes pair 0; the first
  // overflow finds pair 1 unused; the second finds both used and adds pair 2.
  for (int step = 0; step < GetPairCount(); ++step) {
    const int candidate = (current + step) % GetPairCount();
    if (!pairs[static_cast<size_t>(candidate)].usedThisRebuild) {
      next = candidate;
      break;
    }
  }
  if (next < 0) {
    pairs.emplace_back();
    if (!CreatePair(pairs.back())) {
      return false;
    }
    next = GetPairCount() - 1;
  }
  current = next;
  return Lock(0, 0);
}

bool CPIVertexBuffer::AppendBlock(CPIVBlock& block) {
  if (!locked) {
    return false;
  }
  // Objects drawn from their own buffers, grouped by buffer in the order the
  // buffers were first met.
  std::vector<std::pair<const MeshBuffer*, std::vector<IPSceneObject*>>> groups;
  // Objects with no mesh buffer are not filed at all.
  auto file = [&groups](const MeshBuffer* buffer, IPSceneObject* object) {
    if (buffer == nullptr) {
      return;
    }
    for (auto& group : groups) {
      if (group.first == buffer) {
        group.second.push_back(object);
        return;
      }
    }
    groups.push_back({buffer, {object}});
  };

  // A block that does not fit into what is left of the pass starts the next
  // one; in an empty pass it starts here all the same (it is split anyway).
  const bool passHoldsSomething = indicesWritten > 0 || verticesWritten > 0;
  // This uses the counts the caller put in the block, before open resets them, and >= also moves
  // on when the block would fill the pass exactly. With 262144 indices per pass, 262000 written
  // and a block of 200, the block starts the next pass.
  if (passHoldsSomething && (indicesWritten + block.indexCount >= passIndexLimit ||
                             verticesWritten + block.vertexCount >= passVertexLimit)) {
    if (!NextPass()) {
      return false;
    }
  }
  block.continuations.clear();
  CPIVBlock* range = &block;
  auto open = [this](CPIVBlock& target) {
    target.vertexBuffer = pairs[static_cast<size_t>(current)].vertexBuffer;
    target.indexBuffer = pairs[static_cast<size_t>(current)].indexBuffer;
    target.startIndex = indicesWritten;
    target.baseVertex = verticesWritten;
    target.indexCount = 0;
    target.vertexCount = 0;
    target.inBuffer = true;
  };
  open(block);

  for (const CPRef<IPSceneObject>& objectRef : block.objects) {
    IPSceneObject* object = objectRef.Get();
    const int mode = object->GetBuffered();
    int placedVertices = 0;
    int placedIndices = 0;
    // Own-buffer objects that give placed counts are written into the pass like batched ones; the
    // others are only filed.
    const bool placed = mode == SCENE_OWN_BUFFER && object->GetPlacedCounts(placedVertices, placedIndices);
    if (mode == SCENE_OWN_BUFFER && !placed) {
      file(object->GetDrawnMeshBuffer(), object);
      continue;
    }
    if (mode == SCENE_ANIMATION_FRAMES) {
      // The fill moves the animation on (frame choice, reports); what it
      // writes is not used, so it goes to a scratch area and never past the
      // end of the pass.
      scratchVertices.resize(static_cast<size_t>(std::max(object->GetVertexCount(), 0)));
      scratchIndices.resize(static_cast<size_t>(std::max(object->GetIndexCount(), 0)));
      object->FillBuffers(scratchVertices.data(), scratchIndices.data(), static_cast<uint16_t>(verticesWritten));
      file(object->GetDrawnMeshBuffer(), object);
      continue;
    }
    const int n = placed ? placedIndices : object->GetIndexCount();
    const int v = placed ? placedVertices : object->GetVertexCount();
    if (v <= 0 || n < 0) {
      continue;
    }
    // Such an object could not fit even an empty pass, so it is logged and left out rather than
    // split.
    if (n >= passIndexLimit || v >= passVertexLimit) {
      LOG_PRINT(0, "A scene object of %d vertices and %d indices does not fit into one pass\n", v, n);
      continue;
    }
    // The rest of the block continues in a continuation block opened at the start of the new pass.
    // If no pass can be had, the remaining objects stay unwritten.
    if (indicesWritten + n >= passIndexLimit || verticesWritten + v >= passVertexLimit) {
      if (!NextPass()) {
        break;
      }
      CPRef<CPIVBlock> more(new CPIVBlock());
      block.continuations.push_back(more);
      range = more.Get();
      open(*range);
    }
    // Indices an object reserves but does not write point at its first
    // vertex (empty triangles) instead of at whatever the pass held before.
    std::fill_n(indexWrite, n, static_cast<uint16_t>(verticesWritten));
    if (placed) {
      object->FillPlaced(vertexWrite, indexWrite, static_cast<uint16_t>(verticesWritten));
    } else {
      object->FillBuffers(vertexWrite, indexWrite, static_cast<uint16_t>(verticesWritten));
    }
    range->indexCount += n;
    range->vertexCount += v;
    vertexWrite += v;
    indexWrite += n;
    indicesWritten += n;
    verticesWritten += v;
  }

  block.separateObjects.clear();
  // The groups are flattened one after another, so objects sharing a mesh buffer sit next to each
  // other in separateObjects.
  for (auto& group : groups) {
    for (IPSceneObject* object : group.second) {
      block.separateObjects.emplace_back(object);
    }
  }
  block.inBuffer = true;
  return true;
}

void CPIVertexBuffer::OnLostDevice() {
  // A lock in progress is dropped without an upload, and End's index check then has nothing to
  // look at.
  locked = false;
  vertexWrite = nullptr;
  indexWrite = nullptr;
  vertexStart = nullptr;
  indexStart = nullptr;
  indicesWritten = 0;
  verticesWritten = 0;
  DestroyPairs();
}

void CPIVertexBuffer::OnResetDevice() {
  // Only the pairs of the form come back; a busy frame makes further ones again.
  pairs.clear();
  Create(staticForm, vertexCapacity, indexCapacity);
}
