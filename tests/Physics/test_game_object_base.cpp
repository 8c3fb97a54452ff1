// The game-object base the physics writes poses into: the dirty flags, the
// world matrix chain and the child lookups.
#include <gtest/gtest.h>

#include "Game/World/PGameObject.h"

namespace {

// Collects garbage after every test, so the nodes the tests let go of are freed before the next
// one starts.
class GameObjectTest : public ::testing::Test {
 protected:
  void TearDown() override { IPMMObject::CollectGarbage(); }
};

// A new node sits at the origin with the identity quaternion, which is written with w last. It is
// visible, collidable and static, has both dirty and transformChanged set, has no physics data,
// and carries a nonzero handle.
TEST_F(GameObjectTest, NewNodeStartsAtTheOriginWithBothFlagsSet) {
  CPRef<CPGameObject> node(new CPGameObject("hull"));
  EXPECT_EQ(node->GetClassName(), "CPGameObject - hull");
  EXPECT_EQ(node->position, Vec3());
  EXPECT_EQ(node->orientation, Quat(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(node->visible && node->collidable && node->isStatic);
  EXPECT_TRUE(node->dirty && node->transformChanged);
  EXPECT_FALSE(node->physics);
  EXPECT_NE(node->handle.GetId(), 0u) << "scripts can name the node";
}

// SetRotation and SetPosition set dirty. UpdateTransform then clears dirty, sets transformChanged
// and rebuilds the children's world matrices. The child's (1,0,0) is turned a quarter about z to
// (0,1,0) and raised by 2 to (0,1,2).
TEST_F(GameObjectTest, PoseChangesFlagTheTransformAndUpdateRebuildsTheSubtree) {
  CPRef<CPGameObject> root(new CPGameObject("root"));
  CPRef<CPGameObject> child(new CPGameObject("child"));
  root->AddChild(child);
  child->SetPosition(Vec3(1.0f, 0.0f, 0.0f));
  EXPECT_FALSE(child->transformChanged) << "assigning the pose clears the stale-vertices flag";
  root->UpdateTransform();
  // A quarter turn about z (x towards y), then up by 2.
  root->SetRotation(QuaternionRotationAxis(Vec3(0.0f, 0.0f, 1.0f), MATHS_PI / 2.0f));
  root->SetPosition(Vec3(0.0f, 0.0f, 2.0f));
  EXPECT_TRUE(root->dirty);
  root->UpdateTransform();
  EXPECT_FALSE(root->dirty);
  EXPECT_TRUE(root->transformChanged);
  const Vec3 childOrigin = Vec3TransformCoord(Vec3(), child->worldMatrix);
  EXPECT_NEAR(childOrigin.x, 0.0f, 1e-5f);
  EXPECT_NEAR(childOrigin.y, 1.0f, 1e-5f) << "the child turned with its parent";
  EXPECT_NEAR(childOrigin.z, 2.0f, 1e-5f);
  EXPECT_FALSE(child->dirty);

  const Mat4 before = root->worldMatrix;
  root->position = Vec3(5.0f, 5.0f, 5.0f);  // without the setter nothing is flagged
  root->UpdateTransform();
  EXPECT_EQ(root->worldMatrix, before);
}

// GetChild searches only the direct children. FindChild searches the whole tree below the node,
// and a lookup that fails leaves childMap as it was.
TEST_F(GameObjectTest, ChildLookups) {
  CPRef<CPGameObject> car(new CPGameObject("car"));
  CPRef<CPGameObject> body(new CPGameObject("body"));
  CPRef<CPGameObject> wheel(new CPGameObject("fr"));
  car->AddChild(body);
  body->AddChild(wheel);
  EXPECT_EQ(wheel->GetParent(), body);
  EXPECT_FALSE(car->GetParent());
  EXPECT_EQ(car->GetChild("body"), body);
  EXPECT_FALSE(car->GetChild("fr")) << "GetChild looks at direct children only";
  EXPECT_EQ(car->FindChild("fr"), wheel) << "FindChild searches the whole tree";
  EXPECT_FALSE(car->FindChild("lr"));
  EXPECT_EQ(car->childMap.size(), 1u) << "a failed lookup adds nothing";

  // When two children share a name, the children list keeps both in the order added, but the name
  // map points at the one added last.
  CPRef<CPGameObject> other(new CPGameObject("body"));
  car->AddChild(other);
  EXPECT_EQ(car->children.size(), 2u) << "both children stay, in the order added";
  EXPECT_EQ(car->GetChild("body"), other) << "the map holds the last of a name";
}

}  // namespace
