/*
 * Keeps one pair of device buffers per lower-cased mesh name in a function-local map and returns
 * raw pointers that stay valid until ClearMeshBufferCache empties it. A request for a name that is
 * already cached returns the cached buffers and ignores the arrays it was given. Also picks the
 * frame of a looping vertex animation for a given time.
 */
#include "Render/PMeshBuffer.h"

#include <cmath>
#include <memory>
#include <unordered_map>

#include "Core/StringUtils.h"
#include "Render/PRender.h"

namespace {

// Entries live as long as the program (or until the device goes away): the
// scene objects keep plain pointers into them.
std::unordered_map<std::string, std::unique_ptr<MeshBuffer>>& Cache() {
  // A function-local static, so it is built on its first use.
  static std::unordered_map<std::string, std::unique_ptr<MeshBuffer>> cache;
  return cache;
}

}  // namespace

const MeshBuffer* GetMeshBuffer(const std::string& name, const Vertex48* vertices, const uint16_t* indices,
                                int vertexCount, int indexCount) {
  std::string key = name;
  // Lower-casing the key makes "Box" and "box" share one entry.
  ToLowerString(key);
  auto& cache = Cache();
  auto found = cache.find(key);
  if (found != cache.end()) {
    return found->second.get();
  }
  // The cache is searched before the device and arrays are checked, so a cached name is returned
  // even when no device exists or the arrays are empty.
  IGfxDevice* device = GetRenderDevice();
  if (device == nullptr || vertexCount <= 0 || indexCount <= 0 || vertices == nullptr || indices == nullptr) {
    return nullptr;
  }
  auto buffer = std::make_unique<MeshBuffer>();
  buffer->vertexBuffer = device->CreateBuffer(GfxBufferKind::Vertex, static_cast<size_t>(vertexCount) * sizeof(Vertex48),
                                              vertices, false);
  buffer->indexBuffer =
      device->CreateBuffer(GfxBufferKind::Index, static_cast<size_t>(indexCount) * sizeof(uint16_t), indices, false);
  // If either buffer fails, both handles are released and nothing is cached, so no half-made entry
  // is left.
  if (buffer->vertexBuffer == 0 || buffer->indexBuffer == 0) {
    ReportDeviceError("Render\\PMeshBuffer", __LINE__, "CreateBuffer", key);
    device->DestroyBuffer(buffer->vertexBuffer);
    device->DestroyBuffer(buffer->indexBuffer);
    return nullptr;
  }
  buffer->vertexCount = vertexCount;
  // Example: 10 indices give 3 triangles; the tenth index is not counted.
  buffer->primitiveCount = indexCount / 3;
  const MeshBuffer* result = buffer.get();
  cache.emplace(key, std::move(buffer));
  return result;
}

void ClearMeshBufferCache() {
  IGfxDevice* device = GetRenderDevice();
  for (auto& [key, buffer] : Cache()) {
    // Without a device the entries are forgotten without their buffers being destroyed.
    if (device != nullptr) {
      device->DestroyBuffer(buffer->vertexBuffer);
      device->DestroyBuffer(buffer->indexBuffer);
    }
  }
  Cache().clear();
}

size_t GetMeshBufferCount() { return Cache().size(); }

int FindAnimationFrame(float t, float duration, float frameTime, int frameCount) {
  if (frameCount <= 0) {
    return -1;
  }
  // The negated comparisons also send NaN durations and frame times to 0.
  if (!(duration > 0.0f) || !(frameTime > 0.0f) || !std::isfinite(t)) {
    return 0;
  }
  // Example: with a duration of 2, a time of 5 wraps to 1, and a time of 4 gives fmod 0, which
  // becomes 2 so that it stays on the last frame.
  if (t > duration) {
    // Taking whole durations away while above the duration leaves (0, duration].
    float wrapped = std::fmod(t, duration);
    if (wrapped <= 0.0f) {
      wrapped = duration;
    }
    t = wrapped;
  }
  const float index = std::trunc(t / frameTime);
  // A negative time gives a negative index, which is clamped to 0.
  if (!(index >= 0.0f)) {
    return 0;
  }
  // Example: 4 frames of 0.5 s at t = 2 give index 4, which is clamped to 3.
  if (index >= static_cast<float>(frameCount)) {
    return frameCount - 1;
  }
  return static_cast<int>(index);
}
