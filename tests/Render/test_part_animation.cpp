// Part animations: which key intervals a run plays, when the end is
// reported, looping against stopping, the matrix handed to the node, and the
// degenerate key lists that must stay bounded.
#include <gtest/gtest.h>

#include <vector>

#include "Core/GlobalTimer.h"
#include "Game/World/PGameObject.h"
#include "Render/PMaterialManager.h"
#include "Render/PPartAnimation.h"
#include "Script/LuaScript.h"

namespace {

// A node that counts the ends of runs it hears of.
class CountingNode : public CPGameObject {
 public:
  CountingNode() : CPGameObject("lid") {}
  void OnAnimationEnd() override { ++ends; }
  int ends = 0;
};

class PartAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    node = new CountingNode();
    node->renderKind = RENDER_KIND_GROUP;
    animation = new CPPartAnimation();
  }
  void TearDown() override {
    deltaTime = 0.0f;
    animation = nullptr;
    node = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Keys that raise the node to z = i at key i, one second each.
  void SetRisingKeys(int count, float duration = 1.0f) {
    std::vector<Mat4> keys;
    std::vector<float> durations;
    for (int i = 0; i < count; ++i) {
      keys.push_back(MatrixTranslation(0.0f, 0.0f, static_cast<float>(i)));
      durations.push_back(duration);
    }
    animation->SetKeys(keys, durations);
    animation->target = node.Get();
  }

  void Step(float seconds) {
    deltaTime = seconds;
    animation->Update();
  }

  float NodeZ() const { return node->worldMatrix.m[3][2]; }

  CPRef<CountingNode> node;
  CPRef<CPPartAnimation> animation;
};

TEST_F(PartAnimationTest, ALoopingRunPlaysUpToTheThirdLastKeyThenStartsOverAndReportsTheEnd) {
  SetRisingKeys(5);
  animation->looping = true;
  ASSERT_TRUE(animation->Start());
  const struct {
    float step;
    int keyIndex;
    float z;
    int ends;
  } cases[] = {
      {0.5f, 0, 0.5f, 0},  // half way from key 0 to key 1
      {1.0f, 1, 1.5f, 0},
      {1.0f, 2, 2.5f, 0},  // the interval 2-3 is the last one played
      {1.0f, 0, 0.5f, 1},  // entering key 3 ends the run: back to key 0
  };
  for (const auto& c : cases) {
    Step(c.step);
    EXPECT_EQ(animation->keyIndex, c.keyIndex);
    EXPECT_NEAR(NodeZ(), c.z, 1e-5f) << "the blended key places the node inside its own frame";
    EXPECT_EQ(node->ends, c.ends) << "the end of a run is reported once, as it happens";
  }
  EXPECT_TRUE(animation->IsStarted()) << "a looping animation keeps running";
}

TEST_F(PartAnimationTest, AOneShotRunReportsTheEndAndStopsWhileEnteringTheThirdKey) {
  SetRisingKeys(5);
  ASSERT_TRUE(animation->Start());
  Step(2.5f);
  EXPECT_EQ(node->ends, 0);
  Step(1.0f);
  EXPECT_EQ(node->ends, 1);
  EXPECT_FALSE(animation->IsStarted()) << "a one-shot animation stops itself at its end";
}

TEST_F(PartAnimationTest, DegenerateKeyListsStayBoundedAndNeverHang) {
  struct Case {
    const char* what;
    int keys;
    float duration;
    bool looping;
    int ends;
  };
  const Case cases[] = {
      {"no keys, looping", 0, 1.0f, true, 0},
      {"two keys, looping", 2, 1.0f, true, 0},
      {"two keys, one shot", 2, 1.0f, false, 1},
      {"zero durations, looping", 5, 0.0f, true, 0},
      {"zero durations, one shot", 5, 0.0f, false, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    SetRisingKeys(c.keys, c.duration);
    animation->looping = c.looping;
    animation->Start();
    Step(1000.0f);
    EXPECT_LE(node->ends, 1) << c.what;
    EXPECT_EQ(node->ends, c.ends) << c.what;
    EXPECT_GE(animation->keyIndex, 0) << c.what;
    EXPECT_LE(animation->keyIndex, c.keys > 0 ? c.keys - 1 : 0) << c.what;
    TearDown();
  }
}

TEST_F(PartAnimationTest, WithoutATargetNothingMovesAndNothingIsReported) {
  SetRisingKeys(5);
  animation->target = nullptr;
  animation->Start();
  Step(10.0f);
  EXPECT_EQ(node->ends, 0);
  EXPECT_EQ(animation->keyIndex, 0) << "an unbound animation's clock does not run";
}

TEST_F(PartAnimationTest, CopiesTakeTheKeysAndLoopFlagButNotTheTargetOrClock) {
  SetRisingKeys(5);
  animation->looping = true;
  animation->Start();
  Step(1.5f);
  CPRef<CPPartAnimation> copy(new CPPartAnimation());
  copy->CopyFrom(animation);
  EXPECT_EQ(copy->keys.size(), 5u);
  EXPECT_TRUE(copy->looping);
  EXPECT_EQ(copy->target, nullptr);
  EXPECT_EQ(copy->keyIndex, 0);
}

TEST_F(PartAnimationTest, TheNodeFilesIdleAsItsCurrentLoopingAnimationAndRunsItWhileActive) {
  SetRisingKeys(5);
  node->AddAnimation("open", animation);
  EXPECT_FALSE(node->currentAnimation) << "only \"idle\" becomes current";
  EXPECT_FALSE(node->isStatic);
  CPRef<CPPartAnimation> idle(new CPPartAnimation());
  node->AddAnimation("idle", idle);
  EXPECT_EQ(node->currentAnimation.Get(), idle.Get());
  EXPECT_TRUE(idle->looping);

  // Without a kernel, activation only flips the flags; deactivation stops
  // the running animation.
  idle->Start();
  node->Activate(200);
  EXPECT_TRUE(node->IsActive());
  node->Deactivate();
  EXPECT_FALSE(node->IsActive());
  EXPECT_FALSE(idle->IsStarted()) << "deactivating a node stops its part animation";
}

}  // namespace
