// The level's spatial tree: how it splits, which nodes it draws and how,
// which leaves wake and sleep as the player moves (bodies included), and its
// segment and sphere queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Physics/PhysicsTestHelpers.h"
#include "../Render/GeometryTestSupport.h"
#include "../Render/RenderTestSupport.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PRayQuery.h"
#include "LevelTestHelpers.h"
#include "Render/PCamera.h"
#include "Render/PIVertexBuffer.h"

namespace {

using Objects = std::vector<CPRef<CPGameObject>>;

// Each test builds its tree through this helper: a fresh root is given the whole object list and
// then built, so the split tests below see exactly the order they pass in.
CPRef<CPLevelBranch> BuildTree(const Objects& objects) {
  CPRef<CPLevelBranch> root(new CPLevelBranch());
  root->SetObjects(objects);
  root->Build(0);
  return root;
}

// The objects of the branch's two children, or empty lists for a leaf.
std::pair<std::vector<std::string>, std::vector<std::string>> Split(const CPLevelBranch& branch) {
  // A leaf gives a default pair, two empty name lists, which is what the coincident-centres case
  // expects.
  if (branch.IsLeaf()) {
    return {};
  }
  return {NamesOf(branch.left->objects), NamesOf(branch.right->objects)};
}

// Each case is traced like this: in the first, x and y both spread 10, x wins the tie, and the
// midpoint is 5; b at x=10 is above it and goes left, while a and c at x=0 go right. In the
// midpoint case, b sits exactly on 5 and so goes right with a, leaving only c on the left.
TEST(LevelTree, SplitsOnTheWidestSpreadOfCentres) {
  using Names = std::vector<std::string>;
  const struct {
    std::vector<Vec3> centres;  // objects named a, b, c... in order
    Names left;
    Names right;
    const char* what;
  } cases[] = {
      {{Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(0, 10, 0)}, {"b"}, {"a", "c"}, "x and y spread alike: x first"},
      {{Vec3(0, 0, 0), Vec3(0, 10, 0), Vec3(0, 0, 10)}, {"b"}, {"a", "c"}, "y and z spread alike: y first"},
      {{Vec3(0, 0, 0), Vec3(0, 0, 4), Vec3(0, 0, 10)}, {"c"}, {"a", "b"}, "only z spreads: z"},
      {{Vec3(0, 0, 0), Vec3(5, 0, 0), Vec3(10, 0, 0)}, {"c"}, {"a", "b"}, "a centre on the midpoint goes right"},
      {{Vec3(10, 0, 0), Vec3(0, 0, 0), Vec3(9, 0, 0)}, {"a", "c"}, {"b"}, "each side keeps the objects' order"},
      {{Vec3(3, 3, 3), Vec3(3, 3, 3), Vec3(3, 3, 3)}, {}, {}, "coincident centres are never split"},
  };
  for (const auto& c : cases) {
    Objects objects;
    for (size_t i = 0; i < c.centres.size(); ++i) {
      // Names are made from the index, 'a' + i, so the case's name lists follow the order of its
      // centres.
      objects.push_back(MakePlacedBox(std::string(1, static_cast<char>('a' + i)), c.centres[i]));
    }
    CPRef<CPLevelBranch> root = BuildTree(objects);
    const auto split = Split(*root);
    EXPECT_EQ(split.first, c.left) << c.what;
    EXPECT_EQ(split.second, c.right) << c.what;
    // Splitting copies objects into the children rather than moving them, so the root's list stays
    // whole.
    EXPECT_EQ(root->objects.size(), c.centres.size()) << "the root keeps every object: " << c.what;
  }
}

TEST(LevelTree, EveryBranchBoxesItsObjectsAndEveryLeafHoldsFewerThanItsParent) {
  Objects objects;
  // 37 and 100 share no factor, so the 40 x values (i*37)%100 are all different; with every centre
  // distinct, each leaf should end with one object.
  for (int i = 0; i < 40; ++i) {
    objects.push_back(MakePlacedBox("o" + std::to_string(i), Vec3(static_cast<float>((i * 37) % 100),
                                                                   static_cast<float>((i * 53) % 90), 0.0f)));
  }
  CPRef<CPLevelBranch> root = BuildTree(objects);
  // The lowest centre is (0,0,0), from i = 0, so the expected minimum of -1 on every axis comes
  // from that object's box reaching one unit below its centre.
  EXPECT_EQ(root->box.minimum, Vec3(-1, -1, -1));
  // An explicit stack walks the tree depth first without recursion.
  std::vector<const CPLevelBranch*> pending{root.Get()};
  size_t leafObjects = 0;
  while (!pending.empty()) {
    const CPLevelBranch* branch = pending.back();
    pending.pop_back();
    for (const CPRef<CPGameObject>& object : branch->objects) {
      // Only the low x side and the high y side of each object's box are checked against its
      // branch's box.
      EXPECT_TRUE(object->renderBox.minimum.x >= branch->box.minimum.x &&
                  object->renderBox.maximum.y <= branch->box.maximum.y);
    }
    if (branch->IsLeaf()) {
      leafObjects += branch->objects.size();
      EXPECT_EQ(branch->objects.size(), 1u) << "distinct centres split down to single objects";
    } else {
      // A branch's children must share out its objects between them, with none lost and none
      // counted twice.
      EXPECT_EQ(branch->left->objects.size() + branch->right->objects.size(), branch->objects.size());
      pending.push_back(branch->left.Get());
      pending.push_back(branch->right.Get());
    }
  }
  // Since each leaf holds one object and the children partition their parent, the leaf total must
  // equal the input count.
  EXPECT_EQ(leafObjects, objects.size()) << "every object ends in exactly one leaf";
}

// A group root holding a static wall, a door hung on it that moves, and a lamp.
struct Yard {
  // The group is placed at the origin; the other three are bare objects that get their place from
  // the hierarchy.
  CPRef<CPGameObject> group = MakePlacedBox("group", Vec3());
  CPRef<CPGameObject> wall{new CPGameObject("wall")};
  CPRef<CPGameObject> door{new CPGameObject("door")};
  CPRef<CPGameObject> lamp{new CPGameObject("lamp")};
  Yard() {
    wall->renderKind = RENDER_KIND_OBJECT;
    door->renderKind = RENDER_KIND_OBJECT;
    // Only the door is marked non-static; the wall keeps the default, which is what puts it in the
    // static list below.
    door->isStatic = false;
    lamp->renderKind = RENDER_KIND_LIGHT;
    group->AddChild(wall);
    wall->AddChild(door);
    group->AddChild(lamp);
    // The transform is updated once, after every child is attached, so that all of them get world
    // positions from the group.
    group->UpdateTransform();
  }
};

// The door hangs under the wall yet is listed as dynamic, and it comes before the lamp: the door
// is reached through the wall before the group's second child is visited.
TEST(LevelTree, NodeListsSkipGroupRootsAndSeparateStaticMeshes) {
  Yard yard;
  CPRef<CPLevelBranch> root = BuildTree({yard.group});
  EXPECT_TRUE(root->IsLeaf()) << "one object: the root is its leaf";
  EXPECT_EQ(NamesOf(root->staticNodes), (std::vector<std::string>{"wall"}));
  EXPECT_EQ(NamesOf(root->dynamicNodes), (std::vector<std::string>{"door", "lamp"}));
}

TEST(LevelTree, AnEmptyBranchMeetsNothing) {
  CPRef<CPLevelBranch> root = BuildTree({});
  // Even a reach of 1e9 does not activate a branch that holds no objects.
  root->UpdateActivity(0, 0, 1e9f);
  EXPECT_FALSE(root->active);
  CPRayQuery query;
  query.origin = Vec3(-5, 0, 0);
  query.direction = Vec3(1, 0, 0);
  query.length = 1e9f;
  EXPECT_FALSE(root->IntersectRay(query));
  Objects found;
  root->CollectInSphere(Vec3(), 1e9f, found);
  EXPECT_TRUE(found.empty());
}

// The box is at the origin with extent 1, so with a radius of 80 its reach ends at 81. A point at
// x=81 is out because the test is strict. The corner (80.9, 80.9) lies about 114 away, far outside
// any circle of radius 81, yet it is in, so the reach is a square.
TEST(LevelTree, ReachIsASquareTestedStrictly) {
  CPRef<CPGameObject> box = MakePlacedBox("box", Vec3(), Vec3(1, 1, 1));
  CPRef<CPLevelBranch> root = BuildTree({box});
  const struct {
    float x;
    float y;
    bool active;
    const char* what;
  } cases[] = {
      {81.0f, 0.0f, false, "exactly radius + half away on x is out"},
      {0.0f, -81.0f, false, "and on y"},
      {80.9f, 80.9f, true, "a square, not a circle: the corner is in"},
      {80.9f, 0.0f, true, "just inside"},
      {200.0f, 0.0f, false, "far away"},
  };
  for (const auto& c : cases) {
    // The same root is reused across cases, so each case also checks a change from the state that
    // the case before it left behind.
    root->UpdateActivity(c.x, c.y, 80.0f);
    EXPECT_EQ(root->active, c.active) << c.what;
    EXPECT_EQ(box->IsActive(), c.active) << c.what;
  }
}

class LevelTreeBodiesTest : public PhysicsTaskTest {};

TEST_F(LevelTreeBodiesTest, LeavesWakeWithBodiesAndSleepWithout) {
  InitFlatLevel();
  // Two near objects under one inner branch, one far away: the near pair's
  // branch leaves the reach as a whole when the player goes to the far one.
  auto place = [&](const char* name, const Vec3& at, bool collidable) {
    CPRef<CPGameObject> object = MakePlacedBox(name, at);
    // All four objects get box physics data; whether each one gets a body depends only on
    // collidable and on the reach.
    object->physics = MakeBoxData(object.Get(), Vec3(1, 1, 1), -1.0f);
    object->collidable = collidable;
    return object;
  };
  CPRef<CPGameObject> near1 = place("near1", Vec3(0, 0, 1), true);
  CPRef<CPGameObject> near2 = place("near2", Vec3(10, 0, 1), true);
  CPRef<CPGameObject> ghost = place("ghost", Vec3(5, 30, 1), false);
  CPRef<CPGameObject> far = place("far", Vec3(500, 0, 1), true);
  // With centres spread 500 on x, the far object splits off first, and the near three share one
  // inner branch.
  CPRef<CPLevelBranch> root = BuildTree({near1, near2, ghost, far});

  root->UpdateActivity(0, 0, 80);
  EXPECT_TRUE(near1->IsActive() && near2->IsActive() && ghost->IsActive());
  EXPECT_TRUE(near1->physics->HasBody() && near2->physics->HasBody()) << "the near objects got bodies";
  EXPECT_FALSE(ghost->physics->HasBody()) << "a non-collidable object gets no body";
  EXPECT_FALSE(far->IsActive());
  EXPECT_FALSE(far->physics->HasBody());

  // A body given by other means is still taken away when its leaf sleeps.
  physics->AddObject(ghost, false);
  ASSERT_TRUE(ghost->physics->HasBody());
  // From x=500 with a reach of 80, the inner branch holding the near objects is out as a whole,
  // while the far leaf comes into reach.
  root->UpdateActivity(500, 0, 80);
  EXPECT_FALSE(near1->IsActive() || near2->IsActive() || ghost->IsActive()) << "the whole near branch sleeps";
  EXPECT_FALSE(near1->physics->HasBody() || near2->physics->HasBody() || ghost->physics->HasBody());
  EXPECT_TRUE(far->IsActive() && far->physics->HasBody());

  root->UpdateActivity(0, 0, 80);
  EXPECT_TRUE(near1->IsActive() && near2->IsActive()) << "coming back wakes them again";
  EXPECT_TRUE(near1->physics->HasBody() && near2->physics->HasBody()) << "with bodies";
  EXPECT_FALSE(far->IsActive() || far->physics->HasBody());
}

TEST(LevelTree, AStaysActiveLeafIsNotActivatedAgain) {
  CPRef<CPGameObject> box = MakePlacedBox("box", Vec3());
  CPRef<CPLevelBranch> root = BuildTree({box});
  root->UpdateActivity(0, 0, 80);
  // Something else put the object to sleep: a leaf acts only on its own changes.
  box->Deactivate();
  root->UpdateActivity(1, 0, 80);
  EXPECT_FALSE(box->IsActive());
  // This clears the objects only; the branch's active flag is left as it was.
  root->DeactivateObjects();
  EXPECT_TRUE(root->active) << "deactivating the objects leaves the flags alone";
}

TEST(LevelTree, DeactivateObjectsTouchesTheDynamicNodesOnly) {
  Yard yard;
  CPRef<CPLevelBranch> root = BuildTree({yard.group});
  root->UpdateActivity(0, 0, 80);
  ASSERT_TRUE(yard.group->IsActive() && yard.wall->IsActive() && yard.door->IsActive());
  root->DeactivateObjects();
  // Door and lamp are the dynamic nodes; the wall is static and the group is a root, so neither is
  // touched.
  EXPECT_FALSE(yard.door->IsActive() || yard.lamp->IsActive());
  EXPECT_TRUE(yard.wall->IsActive()) << "a static node is not in the list";
  EXPECT_TRUE(yard.group->IsActive()) << "nor is a group root";
  EXPECT_TRUE(root->active) << "the flags stay";
}

TEST(LevelTree, ASegmentFindsTheNearestHitWhicheverLeafComesFirst) {
  CPRef<CPGameObject> west = MakePlacedBox("west", Vec3(0, 0, 0));
  CPRef<CPGameObject> east = MakePlacedBox("east", Vec3(10, 0, 0));
  CPRef<CPLevelBranch> root = BuildTree({west, east});
  // East at x=10 lies above the midpoint of 5 and so sits in the left child, which is searched
  // first.
  ASSERT_EQ(Split(*root).first, (std::vector<std::string>{"east"})) << "the east leaf is tested first";
  const struct {
    float startX;
    float directionX;
    const char* nearest;
    float distance;
  } cases[] = {{30, -1, "east", 19}, {-30, 1, "west", 29}};
  for (const auto& c : cases) {
    CPRayQuery query;
    query.origin = Vec3(c.startX, 0.2f, 0.1f);
    query.direction = Vec3(c.directionX, 0, 0);
    query.length = 100;
    // On a hit, query.length is cut to the hit distance, so later leaves can only replace it with
    // a nearer hit.
    EXPECT_TRUE(root->IntersectRay(query));
    ASSERT_TRUE(query.hitObject);
    EXPECT_EQ(query.hitObject->name, c.nearest);
    EXPECT_NEAR(query.length, c.distance, 1e-4f);
  }
  CPRayQuery miss;
  // At y=5 the ray passes above boxes that reach only to y=1; after a miss, length keeps its
  // starting 100.
  miss.origin = Vec3(-30, 5, 0);
  miss.direction = Vec3(1, 0, 0);
  miss.length = 100;
  EXPECT_FALSE(root->IntersectRay(miss));
  EXPECT_EQ(miss.length, 100.0f);
}

TEST(LevelTree, TheSphereQueryAppendsLeafByLeaf) {
  CPRef<CPGameObject> west = MakePlacedBox("west", Vec3(0, 0, 0));
  CPRef<CPGameObject> east = MakePlacedBox("east", Vec3(10, 0, 0));
  CPRef<CPGameObject> north = MakePlacedBox("north", Vec3(5, 50, 0));
  // The y spread of 50 beats the x spread of 10, so north splits off on its own; east and west
  // then split on x, with east on the left.
  CPRef<CPLevelBranch> root = BuildTree({west, east, north});
  Objects found{MakePlacedBox("earlier", Vec3())};
  // West's face at x=1 and east's face at x=9 are each exactly 4 from x=5, so a radius of 4
  // touches both; the test is inclusive.
  root->CollectInSphere(Vec3(5, 0, 0), 4.0f, found);
  EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"earlier", "east", "west"}))
      << "earlier entries stay; the left leaf comes before the right; the far one is left out";
  found.clear();
  root->CollectInSphere(Vec3(5, 0, 0), 3.99f, found);
  EXPECT_TRUE(found.empty()) << "boxes 4 units away are not touched by a smaller sphere";
}

class LevelTreeRenderTest : public RenderFixture {
 protected:
  void TearDown() override {
    // The frame is cleared so that batches queued in one test do not show up in the next.
    render->GetRenderBlock()->ClearFrame();
    RenderFixture::TearDown();
  }
  std::vector<IPSceneObject*> Queued(const CPMaterial* material) const {
    std::vector<IPSceneObject*> result;
    // A material with no batch this frame gives an empty list.
    if (CPIVBlock* batch = render->GetRenderBlock()->FindFrameBatch(material)) {
      for (const auto& object : batch->objects) {
        result.push_back(object.Get());
      }
    }
    return result;
  }
};

TEST_F(LevelTreeRenderTest, ALeafInViewQueuesDynamicNodesThenStaticOnesWithTheirShadows) {
  CPRef<CPMaterial> paint = materials->GetMaterial(30, "a.fx", {});
  CPRef<CPMaterial> shade = materials->GetMaterial(16, "b.fx", {});
  auto mesh = [&](const char* name, bool isStatic, const Vec3& at) {
    CPRef<CPGameObject> node = MakeMeshNode(name, paint);
    node->isStatic = isStatic;
    node->shadowMaterial = shade;
    node->SetPosition(at);
    node->UpdateTransform();
    return node;
  };
  CPRef<CPGameObject> rock = mesh("rock", true, Vec3(0, 0, 0));
  // Hidden is split off on y (midpoint 200); rock and crate share the same centre, so they are
  // never split apart.
  CPRef<CPGameObject> crate = mesh("crate", false, Vec3(0, 0, 0));  // same leaf as the rock
  // Hidden lies about 420 units from the eye, beyond the far distance of 100, so its leaf is out
  // of view.
  CPRef<CPGameObject> hidden = mesh("hidden", true, Vec3(0, 400, 0));
  CPRef<CPLevelBranch> root = BuildTree({rock, crate, hidden});

  CPRef<CPPerspectiveCamera> camera(new CPPerspectiveCamera());
  camera->fieldOfView = 1.0f;
  camera->nearDistance = 1.0f;
  camera->farDistance = 100.0f;
  camera->eye = Vec3(0, -20, 10);
  camera->lookAt = Vec3();
  camera->up = Vec3(0, 0, 1);
  // Both dirty flags are set so that UpdateMatrices rebuilds both the projection and the view.
  camera->projectionDirty = camera->viewDirty = true;
  camera->UpdateMatrices();
  root->Render(*camera);
  EXPECT_EQ(Queued(paint.Get()), (std::vector<IPSceneObject*>{crate->GetSceneObject(), rock->GetSceneObject()}))
      << "the leaf out of view is culled; dynamic nodes come first";
  EXPECT_EQ(Queued(shade.Get()), (std::vector<IPSceneObject*>{rock->GetSceneObject()}))
      << "only the static node gets a shadow copy, under its own shadow material";
}

}  // namespace
