// Segment queries against a game-object tree: the nearest part box wins
// whatever the order, ignored and non-collidable subtrees are hidden, an
// empty collision box is never hit, and a segment that starts inside a box
// does not hit it.
#include <gtest/gtest.h>

#include <string>

#include "GameObjectTestHelpers.h"
#include "Script/LuaScript.h"

namespace {

// A root with two children on the x axis: "near" with a box around x = 5
// and "far" with a box around x = 10, each of half size 1; "near" carries a
// small child "pin" with a box around x = 3.
struct RayScene {
  // farFirst swaps the order the two children are added, so every result is checked against child
  // order. UpdateTransform builds the world boxes the queries test.
  explicit RayScene(bool farFirst) {
    root = new CPGameObject("root");
    root->renderKind = RENDER_KIND_GROUP;
    nearNode = MakeBoxNode("near", Vec3(5, 0, 0), Vec3(1, 1, 1));
    farNode = MakeBoxNode("far", Vec3(10, 0, 0), Vec3(1, 1, 1));
    pin = MakeBoxNode("pin", Vec3(3, 0, 0), Vec3(0.25f, 0.25f, 0.25f));
    nearNode->AddChild(pin);
    root->AddChild(farFirst ? farNode : nearNode);
    root->AddChild(farFirst ? nearNode : farNode);
    root->UpdateTransform();
  }

  CPRef<CPGameObject> root;
  CPRef<CPGameObject> nearNode;
  CPRef<CPGameObject> farNode;
  CPRef<CPGameObject> pin;
};

CPRayQuery Along(const Vec3& origin, const Vec3& direction, float length) {
  CPRayQuery query;
  query.origin = origin;
  query.direction = direction;
  query.length = length;
  return query;
}

class GameObjectRayTest : public ::testing::Test {
 protected:
  void TearDown() override { IPMMObject::CollectGarbage(); }
};

TEST_F(GameObjectRayTest, TheNearestHitWinsAndHiddenSubtreesAreSkipped) {
  enum Hide { NOTHING, IGNORE_NEAR, NEAR_NOT_COLLIDABLE, IGNORE_ROOT, PIN_NOT_COLLIDABLE };
  struct Case {
    const char* what;
    Hide hide;
    Vec3 origin;
    float length;
    const char* hit;  // "" for none
    float distance;
  };
  // Faces met along +x from the origin: the pin's at 3 − 0.25 = 2.75, near's at 4, far's at 9.
  // From 5, inside near, far's face is 4 away. From 7, far's face is exactly 2 away, so a length
  // of 2.0 misses and 2.01 hits at 2.0. On a hit the query's length becomes the distance; on a
  // miss it keeps the length it was given.
  const Case cases[] = {
      {"the pin is nearest", NOTHING, Vec3(0, 0, 0), 100.0f, "pin", 2.75f},
      {"an ignored node hides its child too", IGNORE_NEAR, Vec3(0, 0, 0), 100.0f, "far", 9.0f},
      {"so does a node that is not collidable", NEAR_NOT_COLLIDABLE, Vec3(0, 0, 0), 100.0f, "far", 9.0f},
      {"a hidden child leaves its parent", PIN_NOT_COLLIDABLE, Vec3(0, 0, 0), 100.0f, "near", 4.0f},
      {"ignoring the root hides everything", IGNORE_ROOT, Vec3(0, 0, 0), 100.0f, "", 100.0f},
      {"a segment too short for any box", NOTHING, Vec3(0, 0, 0), 2.5f, "", 2.5f},
      {"a segment that starts inside a box does not hit it", NOTHING, Vec3(5, 0, 0), 100.0f, "far", 4.0f},
      {"a hit must lie before the end", NOTHING, Vec3(7, 0, 0), 2.0f, "", 2.0f},
      {"just reaching the far box", NOTHING, Vec3(7, 0, 0), 2.01f, "far", 2.0f},
  };
  for (bool farFirst : {false, true}) {
    for (const Case& c : cases) {
      // Built anew for each case because some cases change collidable flags on the scene.
      RayScene scene(farFirst);
      CPRayQuery query = Along(c.origin, Vec3(1, 0, 0), c.length);
      // Marker values that a miss must leave untouched and a hit must overwrite.
      query.hitPlane = Plane(7, 7, 7, 7);
      switch (c.hide) {
        case IGNORE_NEAR: query.ignored = scene.nearNode; break;
        case NEAR_NOT_COLLIDABLE: scene.nearNode->collidable = false; break;
        case IGNORE_ROOT: query.ignored = scene.root; break;
        case PIN_NOT_COLLIDABLE: scene.pin->collidable = false; break;
        case NOTHING: break;
      }
      const std::string what = std::string(c.what) + (farFirst ? " (far child first)" : " (near child first)");
      const bool hit = scene.root->IntersectRay(query);
      EXPECT_EQ(hit, c.hit[0] != '\0') << what;
      EXPECT_EQ(query.hitObject ? query.hitObject->name : "", c.hit) << what;
      EXPECT_NEAR(query.length, c.distance, 1e-4f) << what;
      if (hit) {
        // Dividing a by its absolute value gives its sign; −1 means the hit plane faces −x, the
        // side the segment comes from.
        EXPECT_NEAR(query.hitPlane.a / std::fabs(query.hitPlane.a), -1.0f, 1e-6f) << what << ": the -x face was hit";
        EXPECT_EQ(query.hitOwner, scene.root) << what << ": without scripts the root speaks for the tree";
      } else {
        EXPECT_EQ(query.hitPlane.a, 7.0f) << what << ": a miss leaves the record alone";
      }
    }
  }
}

TEST_F(GameObjectRayTest, TwoBoxesOfOneNodeInEitherOrder) {
  for (bool farFirst : {false, true}) {
    CPRef<CPGameObject> node(new CPGameObject("pair"));
    const Vec4 nearCentre(5, 0, 0, 1);
    const Vec4 farCentre(10, 0, 0, 1);
    // Both boxes belong to the same node, added in either order, so the test checks the nearer box
    // decides within a single node.
    node->partBoxes.emplace_back(farFirst ? farCentre : nearCentre, Vec4(1, 1, 1, 0));
    node->partBoxes.emplace_back(farFirst ? nearCentre : farCentre, Vec4(1, 1, 1, 0));
    node->UpdateTransform();
    CPRayQuery query = Along(Vec3(0, 0, 0), Vec3(1, 0, 0), 100.0f);
    EXPECT_TRUE(node->IntersectRay(query));
    EXPECT_NEAR(query.length, 4.0f, 1e-4f) << "the nearer box decides, " << (farFirst ? "far box first" : "near first");
  }
}

TEST_F(GameObjectRayTest, EmptyCollisionBoxesAndScriptedOwners) {
  CPRef<CPGameObject> bare(new CPGameObject("bare"));
  // The transform is updated, but with no boxes the collision box stays empty.
  bare->UpdateTransform();
  CPRayQuery query = Along(Vec3(-5, 0, 0), Vec3(1, 0, 0), 10.0f);
  EXPECT_FALSE(bare->IntersectRay(query)) << "a node without boxes or children is never hit";
  EXPECT_FALSE(query.hitObject);

  // The hit node's owner is its nearest scripted ancestor.
  RayScene scene(false);
  CPRef<CPLuaScript> script(new CPLuaScript());
  // With a script on "near", a hit on its child "pin" is owned by "near" instead of the root.
  scene.nearNode->SetScript(script.Get());
  CPRayQuery hit = Along(Vec3(0, 0, 0), Vec3(1, 0, 0), 100.0f);
  ASSERT_TRUE(scene.root->IntersectRay(hit));
  EXPECT_EQ(hit.hitObject, scene.pin);
  EXPECT_EQ(hit.hitOwner, scene.nearNode) << "the pin's scripted parent owns the hit";
}

}  // namespace
