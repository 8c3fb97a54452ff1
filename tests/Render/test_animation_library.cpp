// Frame animations and the library that shares them: keying, the frames'
// buffers and names, scale and colour, repeated requests, frame times that
// are zero or nonsense, and entries leaving the library with their animation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "Render/PAnimationLibrary.h"
#include "Render/PMeshFile.h"

namespace {

Vertex48 MakeVertex(float x, float y, float z) {
  Vertex48 v;
  v.position = {x, y, z};
  // A unit normal and white diffuse, so later tests see that normals survive scaling and that the
  // loader's colour replaces the diffuse.
  v.normal = {0.0f, 0.6f, 0.8f};
  v.diffuse = 0xFFFFFFFFu;
  return v;
}

// Frames of the given vertex counts; frame i's vertices lie along x from i.
AnimationData MakeData(std::vector<int> vertexCounts, float units = 80.0f) {
  AnimationData data;
  // 80 units is 80/2400 s, 1/30 s a frame.
  data.frameTimeUnits = units;
  for (size_t i = 0; i < vertexCounts.size(); ++i) {
    AnimationFrameData frame;
    for (int v = 0; v < vertexCounts[i]; ++v) {
      // Frame i's vertex v lies at (i + v, 1, -2), so x ranges show which frames the bounding box
      // covers.
      frame.vertices.push_back(MakeVertex(static_cast<float>(i) + static_cast<float>(v), 1.0f, -2.0f));
    }
    frame.indices = {0, 1, 2};
    data.frames.push_back(frame);
  }
  return data;
}

// Stands in for the renderer's mesh-buffer cache: one buffer per name, made
// at the first request.
struct FakeMeshBuffers {
  // A function-local static, so the records live across Make calls. Each entry is keyed by buffer
  // name and holds an int whose address is the handle, plus the vertex count of the first request.
  static std::map<std::string, std::pair<std::unique_ptr<int>, int>>& Made() {
    static std::map<std::string, std::pair<std::unique_ptr<int>, int>> made;
    return made;
  }
  static const MeshBuffer* Make(const std::string& name, const Vertex48*, const uint16_t*, int vertexCount, int) {
    auto& entry = Made()[name];
    // Only the first request for a name makes a buffer, so Made's size counts distinct names.
    if (!entry.first) {
      entry = {std::make_unique<int>(0), vertexCount};
    }
    // Each name gets a distinct non-null pointer that the tests only compare.
    return reinterpret_cast<const MeshBuffer*>(entry.first.get());
  }
};

class AnimationLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { library = std::make_unique<CPAnimationLibrary>(); }
  void TearDown() override {
    // The maker is set on the class, so it is cleared for tests that expect no renderer; the fake
    // buffers go too, and garbage is collected before the library is reset.
    CPAnimation::SetMeshBufferMaker(nullptr);
    FakeMeshBuffers::Made().clear();
    IPMMObject::CollectGarbage();
    library.reset();
  }
  std::unique_ptr<CPAnimationLibrary> library;
};

TEST_F(AnimationLibraryTest, OneAnimationPerKey) {
  const AnimationData data = MakeData({3, 3});
  CPRef<CPAnimation> first = library->GetAnimation("body&enemy.frm", data, 1.0f, 0);
  CPRef<CPAnimation> second = library->GetAnimation("body&enemy.frm", data, 1.0f, 0);
  CPRef<CPAnimation> other = library->GetAnimation("body&enemy_run.frm", data, 1.0f, 0);
  EXPECT_EQ(first.Get(), second.Get()) << "nodes of one name using one frame file share the animation";
  EXPECT_NE(first.Get(), other.Get()) << "another frame file gets its own";
  EXPECT_EQ(first->GetName(), "body&enemy.frm");
  EXPECT_EQ(first->GetClassName(), "CPAnimation");
  EXPECT_EQ(library->GetAnimationCount(), 2u);
  // first and second are the two references; the library's table counts none.
  EXPECT_EQ(first->GetRefCount(), 2) << "the library holds no reference";
}

TEST_F(AnimationLibraryTest, FrameTimesAreBoundedAndInUnitsOf2400th) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float units;
    float seconds;
  } cases[] = {{2400.0f, 1.0f}, {80.0f, 80.0f / 2400.0f}, {0.0f, 0.0f}, {-80.0f, 0.0f}, {nan, 0.0f}};
  for (const auto& c : cases) {
    CPRef<CPAnimation> animation = library->GetAnimation("k", MakeData({3, 3, 3, 3}, c.units), 1.0f, 0);
    EXPECT_FLOAT_EQ(animation->GetFrameTime(), c.seconds) << c.units;
    EXPECT_FLOAT_EQ(animation->GetDuration(), 4.0f * c.seconds) << c.units;
  }
}

TEST_F(AnimationLibraryTest, NoFramesGiveAnEmptyAnimation) {
  // An empty animation has no frame 0 and a box of zero extent.
  CPRef<CPAnimation> animation = library->GetAnimation("empty", MakeData({}), 1.0f, 0);
  EXPECT_EQ(animation->GetFrameCount(), 0);
  EXPECT_EQ(animation->GetDuration(), 0.0f);
  EXPECT_EQ(animation->GetFrame(0), nullptr) << "no frame to show";
  EXPECT_EQ(animation->GetBoundingBox().halfExtents, Vec4()) << "a box of no size";
}

TEST_F(AnimationLibraryTest, FramesAreNumberedNamedAndScaled) {
  // Scale 2 and colour 0xFF404040 applied to frames of 4, 6 and 5 vertices.
  CPRef<CPAnimation> animation = library->GetAnimation("key", MakeData({4, 6, 5}), 2.0f, 0xFF404040u);
  ASSERT_EQ(animation->GetFrameCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const AnimationFrame* frame = animation->GetFrame(i);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameNumber, i);
    // Frame buffers are named by key plus frame number.
    EXPECT_EQ(frame->bufferName, "key" + std::to_string(i));
    EXPECT_EQ(frame->meshBuffer, nullptr) << "no renderer: the frame keeps its geometry";
  }
  const AnimationFrame& second = *animation->GetFrame(1);
  ASSERT_EQ(second.vertices.size(), 6u);
  // Frame 1's vertex 5 is (6, 1, -2) before scaling.
  EXPECT_EQ(second.vertices[5].position, (Vec3{12.0f, 2.0f, -4.0f})) << "positions times the scale";
  EXPECT_EQ(second.vertices[5].normal, (Vec3{0.0f, 0.6f, 0.8f})) << "normals unchanged";
  EXPECT_EQ(second.vertices[5].diffuse, 0xFF404040u) << "the loader's diffuse colour";
  // x runs 0..6 (frame 2 has 5 vertices from 2), y is 1, z is -2; all doubled.
  const CPObb& box = animation->GetBoundingBox();
  EXPECT_EQ(box.centre.x, 6.0f);
  EXPECT_EQ(box.halfExtents.x, 6.0f);
  EXPECT_EQ(box.centre.y, 2.0f);
  EXPECT_EQ(box.halfExtents.y, 0.0f);
  EXPECT_EQ(box.centre.z, -4.0f);
}

TEST_F(AnimationLibraryTest, FramesGetBuffersAndKeepTheirGeometryForBatchedDrawing) {
  // The maker is installed before the request, so buffers key0 to key2 are made as the frames are
  // built, key1 from 6 vertices.
  CPAnimation::SetMeshBufferMaker(&FakeMeshBuffers::Make);
  CPRef<CPAnimation> animation = library->GetAnimation("key", MakeData({4, 6, 5}), 1.0f, 0);
  ASSERT_EQ(FakeMeshBuffers::Made().size(), 3u) << "one buffer per frame, named key0, key1, key2";
  EXPECT_EQ(FakeMeshBuffers::Made()["key1"].second, 6);
  for (const AnimationFrame& frame : animation->GetFrames()) {
    EXPECT_NE(frame.meshBuffer, nullptr);
    EXPECT_FALSE(frame.vertices.empty()) << "objects drawn in batches write frame " << frame.frameNumber
                                         << "'s vertices themselves";
  }
}

// Frames drawn only from their buffers hold no second copy of their
// vertices; a batched user that comes later gets the copy back as the first
// load made it (scale and colour), and frames without a buffer always keep it.
TEST_F(AnimationLibraryTest, FramesDrawnFromBuffersKeepNoCopyUntilABatchedUserComes) {
  CPAnimation::SetMeshBufferMaker(&FakeMeshBuffers::Make);
  // The last argument false is a request from a user that is not batched; the box along x is still
  // 0..12.
  CPRef<CPAnimation> animation = library->GetAnimation("key", MakeData({4, 6}), 2.0f, 0xFF404040u, false);
  EXPECT_FALSE(animation->KeepsVertices());
  for (const AnimationFrame& frame : animation->GetFrames()) {
    EXPECT_NE(frame.meshBuffer, nullptr);
    EXPECT_TRUE(frame.vertices.empty()) << "frame " << frame.frameNumber << " keeps a copy nobody reads";
    EXPECT_TRUE(frame.indices.empty());
    EXPECT_EQ(frame.vertices.capacity(), 0u) << "the copy's memory is given back";
  }
  EXPECT_EQ(animation->GetBoundingBox().halfExtents.x, 6.0f) << "the box still comes from the data";

  // A batched request with another scale and colour brings the copies back with the first load's
  // values, 2 and 0xFF404040, not 3 and black.
  library->GetAnimation("key", MakeData({4, 6}), 3.0f, 0xFF000000u, true);
  EXPECT_TRUE(animation->KeepsVertices());
  const AnimationFrame& second = *animation->GetFrame(1);
  ASSERT_EQ(second.vertices.size(), 6u);
  ASSERT_EQ(second.indices.size(), 3u);
  EXPECT_EQ(second.vertices[5].position, (Vec3{12.0f, 2.0f, -4.0f})) << "the first load's scale";
  EXPECT_EQ(second.vertices[5].diffuse, 0xFF404040u) << "the first load's colour";

  // A later request that is not batched does not drop them again.
  library->GetAnimation("key", MakeData({4, 6}), 1.0f, 0, false);
  EXPECT_EQ(animation->GetFrame(0)->vertices.size(), 4u) << "once batched, the copies stay";

  CPAnimation::SetMeshBufferMaker(nullptr);
  // With no maker the frames get no buffer, so even a request that is not batched keeps the
  // vertices.
  CPRef<CPAnimation> unbuffered = library->GetAnimation("other", MakeData({3}), 1.0f, 0, false);
  EXPECT_EQ(unbuffered->GetFrame(0)->vertices.size(), 3u) << "without a buffer the copy is all there is";
}

TEST_F(AnimationLibraryTest, ARepeatedRequestKeepsTheFirstGeometryButNotTheFirstBox) {
  CPRef<CPAnimation> animation = library->GetAnimation("key", MakeData({3, 3}), 1.0f, 0);
  // The repeated request reuses frames built at scale 1 (frame 1's vertex 2 at x = 3), yet the box
  // comes from this request: raw x 0..3 at scale 2 is 0..6, half-extent 3.
  CPRef<CPAnimation> again = library->GetAnimation("key", MakeData({3, 3}), 2.0f, 0);
  ASSERT_EQ(animation.Get(), again.Get());
  EXPECT_EQ(animation->GetFrame(1)->vertices[2].position.x, 3.0f) << "the frames keep the first scale";
  EXPECT_EQ(animation->GetBoundingBox().halfExtents.x, 3.0f) << "the box follows the latest request: 0..6";
}

TEST_F(AnimationLibraryTest, EntriesLeaveWithTheirAnimation) {
  CPAnimation* raw = nullptr;
  {
    CPRef<CPAnimation> animation = library->GetAnimation("key", MakeData({3}), 1.0f, 0);
    // raw is kept only to compare addresses after the reference goes out of scope.
    raw = animation.Get();
  }
  EXPECT_EQ(library->FindAnimation("key"), raw) << "released but not collected: still registered";
  CPRef<CPAnimation> taken = library->GetAnimation("key", MakeData({3}), 1.0f, 0);
  EXPECT_EQ(taken.Get(), raw) << "a request before the collection takes it back";
  // Collection deletes only objects nobody holds; taken holds this one, so the entry stays.
  IPMMObject::CollectGarbage();
  EXPECT_EQ(library->FindAnimation("key"), raw) << "held again, so not deleted";
  taken = nullptr;
  // Now that nothing holds it, the animation is deleted and its destructor takes its entry out of
  // the library.
  IPMMObject::CollectGarbage();
  EXPECT_EQ(library->FindAnimation("key"), nullptr) << "the destructor removes the entry";
  EXPECT_EQ(library->GetAnimationCount(), 0u);
}

TEST_F(AnimationLibraryTest, AnAnimationOutlivingTheLibraryIsHarmless) {
  CPRef<CPAnimation> animation = library->GetAnimation("key", MakeData({3}), 1.0f, 0);
  // Resetting the library clears the instance; the animation outlives it and is then collected
  // without its library.
  library.reset();
  EXPECT_EQ(CPAnimationLibrary::GetInstance(), nullptr);
  animation = nullptr;
  IPMMObject::CollectGarbage();
}

}  // namespace
