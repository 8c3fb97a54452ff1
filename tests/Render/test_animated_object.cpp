// Animated objects: the frame a time picks, loop counting and the stop on
// the next-to-last frame, reports once per loop, starting animations through
// the node, the batched path's vertices and winding, and animations with no
// frames or no frame time.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Game/World/PGameObject.h"
#include "Render/PMaterialManager.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMeshFile.h"
#include "Script/LuaScript.h"

namespace {

// A node that records the frame-animation events it hears.
class ListeningNode : public CPGameObject {
 public:
  ListeningNode() : CPGameObject("body") {}
  // Each override only counts, so a test reads how many stops and reports reached the node since
  // SetUp.
  void OnAnimationStopped() override { ++stops; }
  void OnAnimationReport(float) override { ++reports; }
  void OnAnimationReport2(float) override { ++reports2; }
  int stops = 0;
  int reports = 0;
  int reports2 = 0;
};

// frames frames of frameUnits/2400 s each; frame i has i + 3 vertices at x = i.
AnimationData MakeFrames(int frames, float frameUnits) {
  AnimationData data;
  // Units are 2400ths of a second: 240 gives 0.1 s frames and 600 gives 0.25 s.
  data.frameTimeUnits = frameUnits;
  for (int i = 0; i < frames; ++i) {
    AnimationFrameData frame;
    // Frame i gets i + 3 vertices, so the vertex count tells which frame a fill will write: of
    // three frames, frame 1 has 4.
    for (int v = 0; v < i + 3; ++v) {
      Vertex48 vertex;
      // x is the frame number, so a written vertex names its frame: frame 1 moved 10 along x reads
      // 11.
      vertex.position = {static_cast<float>(i), static_cast<float>(v), 0.0f};
      frame.vertices.push_back(vertex);
    }
    frame.indices = {0, 1, 2};
    data.frames.push_back(frame);
  }
  return data;
}

class AnimatedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = std::make_unique<CPAnimationLibrary>();
    node = new ListeningNode();
    node->renderKind = RENDER_KIND_ANIMATED;
    object = new CPAnimatedObject();
    // The node is the object's owner; its transform places batched vertices and it hears the
    // animation events.
    object->owner = node.Get();
    node->renderObject = CPRef<IPMMObject>(object.Get());
    // totalTime is the clock the object plays from; FillAt and the tests set it directly, so each
    // test starts at zero.
    totalTime = 0.0;
  }
  void TearDown() override {
    // References go, object first, and garbage is collected while the library still exists.
    totalTime = 0.0;
    object = nullptr;
    node = nullptr;
    IPMMObject::CollectGarbage();
    library.reset();
  }

  CPRef<CPAnimation> Add(const std::string& name, int frames, float frameUnits) {
    // Keyed by name plus "&test", at scale 1 and white, and registered on the object under the
    // bare name Start uses.
    CPRef<CPAnimation> animation = library->GetAnimation(name + "&test", MakeFrames(frames, frameUnits), 1.0f,
                                                         0xFFFFFFFFu);
    object->AddAnimation(name, animation);
    return animation;
  }

  // As the tests below show, loopLimit 0 never stops, report -1 asks for no report frame, and
  // force false leaves a running animation of that name alone.
  void Start(const std::string& name, int loopLimit = 0, int report = -1, float speed = 1.0f, bool force = false) {
    AnimationRequest request;
    request.name = name;
    request.speed = speed;
    request.loopLimit = loopLimit;
    request.firstReport = report;
    node->StartAnimation(request, force);
  }

  // One fill at that time; the number of the frame shown after it.
  int FillAt(double time) {
    totalTime = time;
    // Counts are clamped at zero before sizing; a buffered object reports zero, giving empty
    // buffers that it writes nothing into.
    std::vector<Vertex48> vertices(static_cast<size_t>(std::max(object->GetVertexCount(), 0)));
    std::vector<uint16_t> indices(static_cast<size_t>(std::max(object->GetIndexCount(), 0)));
    object->FillBuffers(vertices.data(), indices.data(), 0);
    return object->shownFrame;
  }

  std::unique_ptr<CPAnimationLibrary> library;
  CPRef<ListeningNode> node;
  CPRef<CPAnimatedObject> object;
};

TEST_F(AnimatedObjectTest, SpeedScalesTheClockAndTheTimeWrapsAfterTheLength) {
  // At speed 2 a loop takes 1 s. 0.49 s becomes 0.98 s, frame 3. Exactly 1.0 s is still frame 7.
  // 1.01 s wraps to 0.02 s, frame 0. 1.6 s becomes 3.2 s, 1.2 s into the loop, frame 4.
  Add("walk", 8, 600.0f);  // 8 frames of 0.25 s
  Start("walk", 0, -1, 2.0f);
  const struct {
    double time;
    int frame;
  } cases[] = {{0.0, 0}, {0.49, 3}, {0.5, 4}, {0.99, 7}, {1.0, 7}, {1.01, 0}, {1.6, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(FillAt(c.time), c.frame) << "at " << c.time << " s, played twice as fast";
  }
}

TEST_F(AnimatedObjectTest, ALoopLimitStopsOnTheNextToLastFrameOnceAndClearsTheName) {
  // With a limit of 2, the first wrap at 1.05 s only counts a loop. The second, at 2.05 s, stops
  // on frame 8, the next-to-last, instead of wrapping.
  Add("walk", 10, 240.0f);  // 10 frames of 0.1 s: a loop takes 1 s
  Start("walk", 2);
  FillAt(0.55);
  FillAt(1.05);  // first wrap
  EXPECT_EQ(node->stops, 0);
  EXPECT_EQ(object->loopCount, 1);
  FillAt(1.95);
  EXPECT_EQ(FillAt(2.05), 8) << "the second wrap stops on frame 8 of 10";
  EXPECT_TRUE(object->stopped);
  EXPECT_EQ(node->stops, 1);
  EXPECT_EQ(object->animationName, "") << "a stopped animation can be started again without force";
  EXPECT_EQ(FillAt(2.55), 8);
  EXPECT_EQ(FillAt(3.05), 8) << "a stopped object keeps its frame";
  EXPECT_EQ(node->stops, 1) << "and reports the stop once";

  // The stop cleared the name, so Start without force is accepted for the same name.
  Start("walk", 0);
  EXPECT_FALSE(object->stopped) << "the same name starts again after the stop";
}

TEST_F(AnimatedObjectTest, AReportFrameIsReportedOncePerLoop) {
  Add("attack", 10, 240.0f);
  // Report frame 5: at 1.05 s the second loop begins on frame 0 with no new report. The jump from
  // frame 0 to frame 7 at 1.75 s passes frame 5, which still counts once.
  Start("attack", 0, 5);
  const struct {
    double time;
    int reports;
  } cases[] = {{0.25, 0}, {0.55, 1}, {0.65, 1}, {0.95, 1}, {1.05, 1}, {1.75, 2}, {1.85, 2}};
  for (const auto& c : cases) {
    FillAt(c.time);
    EXPECT_EQ(node->reports, c.reports) << "at " << c.time << " s";
  }
  EXPECT_EQ(node->reports2, 0) << "no second report frame was asked for";
}

TEST_F(AnimatedObjectTest, AOneFrameAnimationNeverCountsALoop) {
  Add("still", 1, 240.0f);
  Start("still", 1);
  for (double t = 0.0; t < 3.0; t += 0.07) {
    FillAt(t);
  }
  EXPECT_EQ(object->loopCount, 0);
  EXPECT_FALSE(object->stopped);
}

TEST_F(AnimatedObjectTest, StartingIsIgnoredForUnknownNamesAndForTheCurrentNameWithoutForce) {
  Add("idle", 4, 240.0f);
  Add("walk", 4, 240.0f);
  totalTime = 5.0;
  Start("walk");
  EXPECT_EQ(object->animationName, "walk");
  EXPECT_DOUBLE_EQ(object->startTime, 5.0);
  totalTime = 7.0;
  Start("walk");
  EXPECT_DOUBLE_EQ(object->startTime, 5.0) << "without force the running animation is not restarted";
  Start("walk", 0, -1, 1.0f, true);
  EXPECT_DOUBLE_EQ(object->startTime, 7.0) << "with force it restarts now";
  Start("fly", 0, -1, 1.0f, true);
  EXPECT_EQ(object->animationName, "walk") << "a name the object lacks changes nothing";
}

TEST_F(AnimatedObjectTest, TheFirstAnimationPlaysFromTimeZeroUntilAnotherIsStarted) {
  // Four frames of 1 s and no Start: at 2.5 s the first added animation shows frame 2.
  Add("idle", 4, 2400.0f);
  Add("walk", 4, 2400.0f);
  EXPECT_EQ(FillAt(2.5), 2) << "the first animation plays as if started at time 0";
}

TEST_F(AnimatedObjectTest, BatchedFillsWriteTheFrameInWorldSpaceAndKeepTheWindingWhenMirrored) {
  // Three frames of 1 s; at 1.5 s the fill writes frame 1, with 4 vertices and one triangle,
  // indices offset by the base 100.
  Add("walk", 3, 2400.0f);
  node->SetPosition(10.0f, 0.0f, 0.0f);
  node->UpdateTransform();
  totalTime = 1.5;
  ASSERT_EQ(object->GetVertexCount(), 4) << "the counts of the frame the next fill writes";
  ASSERT_EQ(object->GetIndexCount(), 3);
  std::vector<Vertex48> vertices(4);
  std::vector<uint16_t> indices(3);
  object->FillBuffers(vertices.data(), indices.data(), 100);
  EXPECT_FLOAT_EQ(vertices[0].position.x, 11.0f) << "frame 1's vertices, moved by the node";
  EXPECT_EQ(indices, (std::vector<uint16_t>{100, 101, 102}));

  // One negative scale mirrors the node: the triangles must turn over.
  node->worldMatrix = MatrixScaling(-1.0f, 1.0f, 1.0f);
  // The new world matrix also replaces the translation, so vertex 0 of frame 1 sits at -1; the
  // last two indices swap to keep the winding.
  object->FillBuffers(vertices.data(), indices.data(), 100);
  EXPECT_EQ(indices, (std::vector<uint16_t>{100, 102, 101}));
  EXPECT_FLOAT_EQ(vertices[0].position.x, -1.0f);
}

TEST_F(AnimatedObjectTest, BufferedObjectsWriteNothingButStillPlay) {
  Add("walk", 10, 240.0f);
  object->SetBuffered(SCENE_ANIMATION_FRAMES);
  EXPECT_EQ(object->GetVertexCount(), 0);
  EXPECT_EQ(object->GetIndexCount(), 0);
  EXPECT_EQ(FillAt(0.35), 3) << "the fill still picks the frame whose buffer is drawn";
}

TEST_F(AnimatedObjectTest, AnimationsWithoutFramesOrFrameTimeStayBounded) {
  Add("empty", 0, 240.0f);
  EXPECT_EQ(FillAt(5.0), -1) << "no frames: nothing is shown";
  EXPECT_EQ(object->GetVertexCount(), 0);

  Add("frozen", 4, 0.0f);
  Start("frozen", 0, -1, 1.0f, true);
  // A frame time of 0 gives a loop of no length; the fill must still return, on frame 0.
  EXPECT_EQ(FillAt(1e9), 0) << "no frame time: the first frame, without looping forever";

  Add("walk", 4, 240.0f);
  Start("walk", 0, -1, 1.0f, true);
  // 1e12 s is far past any loop; two fills at it must return and agree.
  EXPECT_EQ(FillAt(1e12), FillAt(1e12)) << "a huge time is answered at once";
}

TEST_F(AnimatedObjectTest, CopiesShareTheAnimationsAndPlayState) {
  Add("walk", 4, 240.0f);
  Start("walk", 3, 2, 2.0f);
  object->AddVertexEffect(CreateTexAnim("fade", {"1"}));
  object->hasVertexEffects = true;
  CPRef<CPGameObject> copy(new CPGameObject("copy"));
  // CopyFrom clones the render object; the clone shares the same animation object and play
  // settings, and is owned by the new node.
  copy->CopyFrom(CPRef<CPGameObject>(node.Get()));
  auto* copied = dynamic_cast<CPAnimatedObject*>(copy->renderObject.Get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->owner, copy.Get()) << "the copy is placed by its own node";
  EXPECT_EQ(copied->currentAnimation.Get(), object->currentAnimation.Get());
  EXPECT_EQ(copied->loopLimit, 3);
  EXPECT_EQ(copied->reportFrame1, 2);
  EXPECT_FLOAT_EQ(copied->speed, 2.0f);
  EXPECT_EQ(copied->vertexEffects.size(), 1u);
}

}  // namespace
