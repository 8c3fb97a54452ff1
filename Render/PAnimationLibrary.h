#pragma once
// Vertex animations shared by every node that plays the same frame file.
//
// A CPAnimation is a list of whole meshes of one model node, one per frame,
// read from the animation data of a frame file. The library keys them by
// node name + "&" + frame file so that every model using that file shares one
// animation. It holds plain pointers and owns nothing: an animation enters
// itself when it is made and leaves when it is destroyed.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/BoundingBox.h"
#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"

struct AnimationData;
struct MeshBuffer;

struct AnimationFrame {
  // The frame's geometry, scaled and coloured. Animated objects drawn in
  // batches (those with texture animations) write these vertices themselves
  // every frame; a frame that only such objects' sharers draw from its mesh
  // buffer lets them go once the buffer holds them (see CPAnimation::Load).
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
  int frameNumber = 0;
  // The animation's name followed by the frame number: "key0", "key1"...
  std::string bufferName;
  // The cached buffer of that name; owned by the mesh-buffer cache.
  const MeshBuffer* meshBuffer = nullptr;
  // Set by the first load: later loads of the same animation keep the
  // geometry of the first, as its buffers do.
  bool loaded = false;
};

class CPAnimation : public IPMMObject {
 public:
  // Makes the mesh buffer of one frame, or returns the cached buffer of that
  // name; null when no buffer can be made (no device), and a later load tries
  // again.
  using MeshBufferMaker = const MeshBuffer* (*)(const std::string& name, const Vertex48* vertices,
                                                const uint16_t* indices, int vertexCount, int indexCount);
  // The renderer installs its mesh-buffer cache here; without one the frames
  // have no buffers and only the batched drawing path can show them.
  static void SetMeshBufferMaker(MeshBufferMaker maker);
  static MeshBufferMaker GetMeshBufferMaker();

  // Enters itself in the library under the key.
  explicit CPAnimation(const std::string& key);
  ~CPAnimation() override;

  int GetSize() const override { return static_cast<int>(sizeof(*this)); }
  std::string GetClassName() const override { return "CPAnimation"; }

  // Takes the frames of one node's animation data: every vertex gets the
  // diffuse colour and its position times scale (normals unchanged). Frame
  // count, frame time, duration and bounding box always follow the latest
  // load; the geometry of frames loaded before is kept (with the scale and
  // colour of the first load). Without batchedUse a frame whose mesh buffer
  // was made keeps no vertex copy of its own: the buffer is all its drawing
  // reads. Once any load asks for batched use, every frame keeps (or gets
  // back) its copy for good. Always true.
  bool Load(const AnimationData& data, float scale, uint32_t diffuseColour, bool batchedUse = true);
  // Whether the frames keep their vertices beside their buffers.
  bool KeepsVertices() const { return keepVertices; }

  const std::string& GetName() const { return name; }
  int GetFrameCount() const { return frameCount; }
  // Seconds per frame; 0 when the file's was not a positive number.
  float GetFrameTime() const { return frameTime; }
  float GetDuration() const { return duration; }
  const std::vector<AnimationFrame>& GetFrames() const { return frames; }
  // Null for an index out of range.
  const AnimationFrame* GetFrame(int index) const;
  // Around every vertex position of every frame (zero size without vertices).
  const CPObb& GetBoundingBox() const { return boundingBox; }

  // Cleared at construction; with it set, loads only read past the frames.
  bool skipFrames = false;

 private:
  std::string name;
  int frameCount = 0;
  float frameTime = 0.0f;
  float duration = 0.0f;
  std::vector<AnimationFrame> frames;
  CPObb boundingBox;
  bool keepVertices = false;
  // The scale and colour of the first load, which the kept geometry has.
  float firstScale = 1.0f;
  uint32_t firstColour = 0;
};

class CPAnimationLibrary {
 public:
  CPAnimationLibrary();
  virtual ~CPAnimationLibrary();
  CPAnimationLibrary(const CPAnimationLibrary&) = delete;
  CPAnimationLibrary& operator=(const CPAnimationLibrary&) = delete;

  static CPAnimationLibrary* GetInstance() { return instance; }

  // The animation of that key, made on the first request, with the node's
  // animation data loaded into it (on every request, as the file is read
  // again each time a model uses it). A released animation that the garbage
  // collection has not deleted yet is taken back.
  // batchedUse as for CPAnimation::Load.
  CPRef<CPAnimation> GetAnimation(const std::string& key, const AnimationData& data, float scale,
                                  uint32_t diffuseColour, bool batchedUse = true);
  // The registered animation of that key without loading anything; null when none.
  CPAnimation* FindAnimation(const std::string& key) const;
  size_t GetAnimationCount() const { return animations.size(); }

  // Called by CPAnimation's constructor and destructor.
  void Register(const std::string& key, CPAnimation* animation);
  void Unregister(const std::string& key, const CPAnimation* animation);

 private:
  static CPAnimationLibrary* instance;
  std::unordered_map<std::string, CPAnimation*> animations;
};
