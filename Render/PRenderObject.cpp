#include "Render/PRenderObject.h"

#include <algorithm>

#include "Game/World/PGameObject.h"
#include "Render/PMaterialManager.h"
#include "Render/PMeshBuffer.h"

CPRenderObject::CPRenderObject(CPGameObject* node) { owner = node; }

CPRenderObject::~CPRenderObject() = default;

int CPRenderObject::GetVertexCount() const { return static_cast<int>(worldVertices.size()); }

int CPRenderObject::GetIndexCount() const { return worldVertices.empty() ? 0 : static_cast<int>(indices.size()); }

void CPRenderObject::FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) {
  if (bufferedMode != SCENE_BATCHED) {
    return;
  }
  const int n = static_cast<int>(worldVertices.size());
  if (n == 0) {
    return;
  }
  if (owner != nullptr && owner->transformChanged) {
    TransformVertices();
    owner->transformChanged = false;
  }
  if (hasVertexEffects && !vertexEffects.empty()) {
    vertexEffects.front()->Apply(dst, worldVertices.data(), n);
    for (size_t i = 1; i < vertexEffects.size(); ++i) {
      vertexEffects[i]->Apply(dst, dst, n);
    }
  } else {
    std::copy(worldVertices.begin(), worldVertices.end(), dst);
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    dstIndices[i] = static_cast<uint16_t>(indices[i] + baseVertex);
  }
}

namespace {

// Moves a vertex's position and normal by the world matrix into out (the
// rest of out is left as it is).
void Place(const Vertex48& model, const Mat4& w, Vertex48& out) {
  const Vec3& p = model.position;
  const Vec3& n = model.normal;
  out.position.x = p.x * w.m[0][0] + p.y * w.m[1][0] + p.z * w.m[2][0] + w.m[3][0];
  out.position.y = p.x * w.m[0][1] + p.y * w.m[1][1] + p.z * w.m[2][1] + w.m[3][1];
  out.position.z = p.x * w.m[0][2] + p.y * w.m[1][2] + p.z * w.m[2][2] + w.m[3][2];
  out.normal.x = n.x * w.m[0][0] + n.y * w.m[1][0] + n.z * w.m[2][0];
  out.normal.y = n.x * w.m[0][1] + n.y * w.m[1][1] + n.z * w.m[2][1];
  out.normal.z = n.x * w.m[0][2] + n.y * w.m[1][2] + n.z * w.m[2][2];
}

}  // namespace

void CPRenderObject::TransformVertices() {
  if (bufferedMode != SCENE_BATCHED || owner == nullptr) {
    return;
  }
  const Mat4& w = owner->worldMatrix;
  // The world copy may be shorter than the model (a caller that filled only
  // part of it): only the vertices both have are moved.
  const size_t count = std::min(modelVertices.size(), worldVertices.size());
  for (size_t k = 0; k < count; ++k) {
    Place(modelVertices[k], w, worldVertices[k]);
  }
}

bool CPRenderObject::GetPlacedCounts(int& vertices, int& indexCount) const {
  const int modelCount = static_cast<int>(modelVertices.size());
  if (bufferedMode != SCENE_OWN_BUFFER || meshBuffer == nullptr || modelCount == 0 ||
      modelCount > kMostPlacedVertices || meshBuffer->vertexCount != modelCount ||
      static_cast<size_t>(meshBuffer->primitiveCount) * 3 != indices.size()) {
    return false;
  }
  // The own buffer's draw reads no vertex beyond the model; neither may the placed copy.
  for (uint16_t index : indices) {
    if (index >= modelCount) {
      return false;
    }
  }
  vertices = modelCount;
  indexCount = static_cast<int>(indices.size());
  return true;
}

void CPRenderObject::FillPlaced(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) const {
  for (size_t k = 0; k < modelVertices.size(); ++k) {
    dst[k] = modelVertices[k];
    Place(modelVertices[k], worldMatrix, dst[k]);
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    dstIndices[i] = static_cast<uint16_t>(indices[i] + baseVertex);
  }
}

void CPRenderObject::CopyFrom(const CPRef<CPRenderObject>& source) {
  if (!source || source.Get() == this) {
    return;
  }
  // The copy stays with the node that made it: it moves with that node, not
  // with the one it was copied from.
  modelVertices = source->modelVertices;
  worldVertices = source->worldVertices;
  indices = source->indices;
  material = source->GetMaterial();
  SetBuffered(source->GetBuffered());
  if (GetBuffered() != SCENE_BATCHED) {
    bufferName = source->bufferName;
    meshBuffer = GetMeshBuffer(bufferName, modelVertices.data(), indices.data(),
                               static_cast<int>(modelVertices.size()), static_cast<int>(indices.size()));
    if (meshBuffer == nullptr) {
      meshBuffer = source->meshBuffer;
    }
  }
  worldMatrix = source->worldMatrix;
  // The animations held until now are replaced, and so deleted with their
  // holders, not left behind.
  vertexEffects.clear();
  for (const std::unique_ptr<CPTexAnim>& effect : source->vertexEffects) {
    vertexEffects.push_back(effect->Clone());
  }
  hasVertexEffects = source->hasVertexEffects && !vertexEffects.empty();
}

void CPRenderObject::AddVertexEffect(std::unique_ptr<CPTexAnim> effect) {
  if (effect) {
    vertexEffects.push_back(std::move(effect));
    hasVertexEffects = true;
  }
}

bool CPRenderObject::MakeBuffered(const std::string& name) {
  const MeshBuffer* buffer = GetMeshBuffer(name, modelVertices.data(), indices.data(),
                                           static_cast<int>(modelVertices.size()), static_cast<int>(indices.size()));
  if (buffer == nullptr) {
    return false;
  }
  bufferName = name;
  meshBuffer = buffer;
  bufferedMode = SCENE_OWN_BUFFER;
  worldVertices.clear();
  return true;
}
