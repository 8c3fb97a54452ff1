// Starting frame animations through a tree: force, and the callback object
// that hears the animated object's events in place of the animated node.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/GlobalTimer.h"
#include "GameObjectTestHelpers.h"
#include "Render/PMaterialManager.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMeshFile.h"

namespace {

// An enemy-like model: a group root with an animated child "body" that has
// an animation "attack" of 10 frames of 0.1 s, and a second animated child.
class GameObjectAnimationTest : public ::testing::Test {
 protected:
  // The global clock is reset first because animation start times are read from it. The single
  // CPAnimation from the library is shared by every animated child under both the names "attack"
  // and "idle".
  void SetUp() override {
    totalTime = 0.0;
    library = std::make_unique<CPAnimationLibrary>();
    AnimationData data;
    data.frameTimeUnits = 240.0f;
    data.frames.resize(10);
    attack = library->GetAnimation("attack&test", data, 1.0f, 0xFFFFFFFFu);
    root = new CPGameObject("root");
    root->renderKind = RENDER_KIND_GROUP;
    body = AddAnimatedChild("body");
    arm = AddAnimatedChild("arm");
    // Only the root and "body" get recording entities; "arm" has none, so any events reaching it
    // go unrecorded.
    root->SetAIEntity(&rootEnemy);
    body->SetAIEntity(&bodyEnemy);
  }
  // The clock is reset for later tests. The node references are dropped before CollectGarbage so
  // the tree can be collected, and the library goes last, after the objects using its animation
  // are gone.
  void TearDown() override {
    totalTime = 0.0;
    body = arm = root = nullptr;
    IPMMObject::CollectGarbage();
    library.reset();
  }

  // The node holds the animated object through renderObject, and the animated object points back
  // at the node through owner. The node is attached to the root, so a request started on the root
  // can reach it.
  CPRef<CPGameObject> AddAnimatedChild(const char* name) {
    CPRef<CPGameObject> node(new CPGameObject(name));
    node->renderKind = RENDER_KIND_ANIMATED;
    CPRef<CPAnimatedObject> animated(new CPAnimatedObject());
    animated->owner = node.Get();
    animated->AddAnimation("attack", attack);
    animated->AddAnimation("idle", attack);
    node->renderObject = CPRef<IPMMObject>(animated.Get());
    root->AddChild(node);
    return node;
  }

  // Only for nodes made by AddAnimatedChild, whose render object is a CPAnimatedObject.
  static CPAnimatedObject& Animated(const CPRef<CPGameObject>& node) {
    return *dynamic_cast<CPAnimatedObject*>(node->renderObject.Get());
  }

  // One loop with reports at frames 3 and 5. The request is issued on the root, not on a child, so
  // it spreads through the whole tree. The offset is added to the current clock: at totalTime 2.0
  // an offset of 0.5 gives a start time of 2.5.
  void Start(const CPRef<CPGameObject>& callback, bool force, float offset = 0.0f) {
    AnimationRequest request;
    request.name = "attack";
    request.loopLimit = 1;
    request.firstReport = 3;
    request.secondReport = 5;
    request.callback = callback;
    request.startOffset = offset;
    root->StartAnimation(request, force);
  }

  // Plays the body's animation through one loop and its stop.
  void PlayBody() {
    // Each time is set before FillBuffers so the body reads it: 0.35 lies past frame 3 at 0.3 s,
    // 0.55 past frame 5 at 0.5 s, and 1.05 past the end of the single 1.0 s loop. Only the body is
    // advanced; the arm is never played.
    for (double t : {0.05, 0.35, 0.55, 0.95, 1.05}) {
      totalTime = t;
      Animated(body).FillBuffers(nullptr, nullptr, 0);
    }
  }

  std::unique_ptr<CPAnimationLibrary> library;
  CPRef<CPAnimation> attack;
  RecordingEntity rootEnemy;
  RecordingEntity bodyEnemy;
  CPRef<CPGameObject> root;
  CPRef<CPGameObject> body;
  CPRef<CPGameObject> arm;
};

TEST_F(GameObjectAnimationTest, EveryAnimatedNodeOfTheTreeStartsAndForceRestarts) {
  totalTime = 2.0;
  Start(CPRef<CPGameObject>(), false, 0.5f);
  for (const CPRef<CPGameObject>& node : {body, arm}) {
    EXPECT_EQ(Animated(node).animationName, "attack") << node->name;
    EXPECT_DOUBLE_EQ(Animated(node).startTime, 2.5) << node->name << ": now plus the offset";
  }
  totalTime = 3.0;
  // At 3.0, with no offset, a restart would give 3.0, so an unchanged 2.5 shows the request was
  // ignored.
  Start(CPRef<CPGameObject>(), false);
  EXPECT_DOUBLE_EQ(Animated(body).startTime, 2.5) << "without force the playing animation goes on";
  Start(CPRef<CPGameObject>(), true);
  EXPECT_DOUBLE_EQ(Animated(body).startTime, 3.0) << "with force it starts again";
}

TEST_F(GameObjectAnimationTest, TheCallbackObjectHearsTheEventsElseTheAnimatedNode) {
  Start(CPRef<CPGameObject>(), true);
  PlayBody();
  EXPECT_EQ(bodyEnemy.events, (std::vector<std::string>{"frame1", "frame2", "end"}))
      << "no callback named: the animated node's own handlers";
  EXPECT_TRUE(rootEnemy.events.empty());

  bodyEnemy.events.clear();
  // Rewinding the clock makes the forced restart begin at 0 again, so PlayBody's times cross the
  // same frames.
  totalTime = 0.0;
  Start(root, true);
  PlayBody();
  EXPECT_EQ(rootEnemy.events, (std::vector<std::string>{"frame1", "frame2", "end"}))
      << "the model's root hears its parts' attack frames";
  EXPECT_TRUE(bodyEnemy.events.empty());
  // The fixture's own reference is the only one left on the root.
  EXPECT_EQ(root->GetRefCount(), 1) << "the animated object keeps no reference on its callback";
}

TEST_F(GameObjectAnimationTest, ACallbackThatHasGoneHearsNothing) {
  CPRef<CPGameObject> listener(new CPGameObject("listener"));
  RecordingEntity listenerEnemy;
  listener->SetAIEntity(&listenerEnemy);
  Start(listener, true);
  // Dropping the only reference and collecting destroys the listener before any frame is played.
  listener = nullptr;
  IPMMObject::CollectGarbage();
  PlayBody();
  EXPECT_TRUE(bodyEnemy.events.empty()) << "the events named another node: the animated node hears none";
  EXPECT_EQ(Animated(body).animationName, "") << "the animation still stopped";
}

}  // namespace
