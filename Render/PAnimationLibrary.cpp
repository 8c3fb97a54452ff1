/*
 * Builds the shared vertex animations and the registry that finds them by key. A CPAnimation
 * registers itself with the library's single instance when it is built and unregisters when it is
 * destroyed. GetAnimation finds or creates an animation and calls Load, which scales and colours
 * each frame, makes mesh buffers through the installed maker and recomputes the bounds. The maker
 * is one process-wide function pointer that every animation uses.
 */
#include "Render/PAnimationLibrary.h"

#include <algorithm>
#include <cmath>

#include "Render/PMeshFile.h"

namespace {

CPAnimation::MeshBufferMaker meshBufferMaker = nullptr;

}  // namespace

void CPAnimation::SetMeshBufferMaker(MeshBufferMaker maker) { meshBufferMaker = maker; }

CPAnimation::MeshBufferMaker CPAnimation::GetMeshBufferMaker() { return meshBufferMaker; }

CPAnimation::CPAnimation(const std::string& key) : name(key) {
  // With no library alive the animation is not registered, and FindAnimation can never return it.
  if (CPAnimationLibrary* library = CPAnimationLibrary::GetInstance()) {
    library->Register(name, this);
  }
}

CPAnimation::~CPAnimation() {
  if (CPAnimationLibrary* library = CPAnimationLibrary::GetInstance()) {
    // Unregister checks the pointer, so this call cannot remove a different animation that later
    // took the same key.
    library->Unregister(name, this);
  }
}

bool CPAnimation::Load(const AnimationData& data, float scale, uint32_t diffuseColour, bool batchedUse) {
  frameCount = static_cast<int>(data.frames.size());
  // A frame time that is zero, negative or not a number leaves the animation
  // on its first frame rather than dividing by it.
  const float seconds = data.frameTimeUnits * kFrameTimeUnit;
  frameTime = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
  duration = static_cast<float>(frameCount) * frameTime;
  // Only the timing fields follow this load; frames, buffers and bounds stay as they were.
  if (skipFrames) {
    return true;
  }
  // The first scale and colour are captured only while no frame has been loaded yet.
  if (frames.empty() || std::none_of(frames.begin(), frames.end(), [](const AnimationFrame& f) { return f.loaded; })) {
    firstScale = scale;
    firstColour = diffuseColour;
  }
  // Once set, keepVertices stays set for every later load.
  keepVertices = keepVertices || batchedUse;

  // Shrinking drops the extra frames; growing adds unloaded frames, which the loop fills from this
  // data.
  frames.resize(data.frames.size());
  Vec3 minimum;
  Vec3 maximum;
  // The first vertex seeds both bounds; with no vertices they stay at their defaults, which gives
  // a box of zero size.
  bool anyVertex = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    const AnimationFrameData& source = data.frames[i];
    AnimationFrame& frame = frames[i];
    frame.frameNumber = static_cast<int>(i);
    frame.bufferName = name + std::to_string(i);
    for (const Vertex48& vertex : source.vertices) {
      // The bounds use this load's scale over the source vertices, whatever scale the kept
      // geometry has.
      const Vec3 p{vertex.position.x * scale, vertex.position.y * scale, vertex.position.z * scale};
      if (!anyVertex) {
        minimum = p;
        maximum = p;
        anyVertex = true;
      }
      minimum = {std::fmin(minimum.x, p.x), std::fmin(minimum.y, p.y), std::fmin(minimum.z, p.z)};
      maximum = {std::fmax(maximum.x, p.x), std::fmax(maximum.y, p.y), std::fmax(maximum.z, p.z)};
    }
    // A frame that let its copy go gets it back, as first loaded, when a
    // batched user comes.
    const bool copyMissing = frame.loaded && frame.meshBuffer != nullptr && frame.vertices.empty() && keepVertices;
    // Say a frame was first loaded at scale 2 without batched use and lost its copy, and a batched
    // load now comes at scale 3. The copy is rebuilt at scale 2 (firstScale) to match its buffer.
    if (!frame.loaded || copyMissing) {
      const float frameScale = frame.loaded ? firstScale : scale;
      const uint32_t frameColour = frame.loaded ? firstColour : diffuseColour;
      frame.vertices = source.vertices;
      for (Vertex48& vertex : frame.vertices) {
        vertex.diffuse = frameColour;
        vertex.position = {vertex.position.x * frameScale, vertex.position.y * frameScale,
                           vertex.position.z * frameScale};
      }
      frame.indices = source.indices;
      frame.loaded = true;
    }
    // The buffered drawing path draws the frame from the graphics card.
    if (frame.meshBuffer == nullptr && meshBufferMaker != nullptr && !frame.vertices.empty() &&
        !frame.indices.empty()) {
      // The maker may return null; the frame then stays without a buffer, and the next Load tries
      // again.
      frame.meshBuffer = meshBufferMaker(frame.bufferName, frame.vertices.data(), frame.indices.data(),
                                         static_cast<int>(frame.vertices.size()),
                                         static_cast<int>(frame.indices.size()));
    }
    if (!keepVertices && frame.meshBuffer != nullptr) {
      // Swapping with an empty vector frees the capacity, not just the contents.
      std::vector<Vertex48>().swap(frame.vertices);
      std::vector<uint16_t>().swap(frame.indices);
    }
  }

  const Vec4 centre{(minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f, (minimum.z + maximum.z) * 0.5f,
                    0.0f};
  const Vec4 halfExtents{(maximum.x - minimum.x) * 0.5f, (maximum.y - minimum.y) * 0.5f,
                         (maximum.z - minimum.z) * 0.5f, 0.0f};
  boundingBox = CPObb(centre, halfExtents);
  return true;
}

const AnimationFrame* CPAnimation::GetFrame(int index) const {
  if (index < 0 || index >= static_cast<int>(frames.size())) {
    return nullptr;
  }
  return &frames[static_cast<size_t>(index)];
}

CPAnimationLibrary* CPAnimationLibrary::instance = nullptr;

CPAnimationLibrary::CPAnimationLibrary() {
  animations.reserve(100);
  // The most recently built library becomes the instance.
  instance = this;
}

CPAnimationLibrary::~CPAnimationLibrary() {
  // The animations are not ours: they only lose their entries.
  animations.clear();
  // Clears the instance only if no later library has replaced this one.
  if (instance == this) {
    instance = nullptr;
  }
}

CPRef<CPAnimation> CPAnimationLibrary::GetAnimation(const std::string& key, const AnimationData& data, float scale,
                                                    uint32_t diffuseColour, bool batchedUse) {
  CPAnimation* animation = FindAnimation(key);
  if (animation == nullptr) {
    // Enters itself under the key.
    animation = new CPAnimation(key);
  }
  CPRef<CPAnimation> result(animation);
  // Load's result, always true, is not checked.
  animation->Load(data, scale, diffuseColour, batchedUse);
  return result;
}

CPAnimation* CPAnimationLibrary::FindAnimation(const std::string& key) const {
  auto found = animations.find(key);
  return found != animations.end() ? found->second : nullptr;
}

// Replaces any earlier pointer under the same key.
void CPAnimationLibrary::Register(const std::string& key, CPAnimation* animation) { animations[key] = animation; }

void CPAnimationLibrary::Unregister(const std::string& key, const CPAnimation* animation) {
  auto found = animations.find(key);
  if (found != animations.end() && found->second == animation) {
    animations.erase(found);
  }
}
