// The game object as a tree: child lookups, activation and deactivation of a
// subtree with its scripts, part animation and particle system, and the
// transform rebuild with its collision and render boxes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "GameObjectTestHelpers.h"
#include "MathsMatchers.h"
#include "Render/PPartAnimation.h"
#include "Render/PParticleSystem.h"
#include "Script/ObjectRegistry.h"
#include "Script/ScriptManager.h"
#include "../Script/ScriptTestHelpers.h"

namespace {

// Base fixture that the activation and transform fixtures below build on and chain their TearDown
// into.
class GameObjectTreeTest : public ::testing::Test {
 protected:
  // CPGameObject::shadowMatrix is static, and the shadow test points it at a local matrix, so it
  // is cleared before that local is gone. CollectGarbage then runs once each test has dropped its
  // references.
  void TearDown() override {
    CPGameObject::shadowMatrix = nullptr;
    IPMMObject::CollectGarbage();
  }
};

// A tree written as (label, name, parent label) rows, the root first; the
// label tells apart nodes of the same name.
struct TreeRow {
  // Key into the map that BuildTree returns. It must be unique across rows, because a repeated
  // label overwrites the earlier map entry.
  const char* label;
  const char* name;
  // Label of an earlier row, or nullptr for the root. BuildTree looks it up with map::at, so a
  // parent listed after its child throws std::out_of_range.
  const char* parent;
};

// Builds nodes in row order and attaches each to its already built parent, so child order under a
// parent follows row order. For example, rows root, a, x(root) give root the children a then x.
// The returned map holds one reference to every node, which keeps the whole tree alive.
std::map<std::string, CPRef<CPGameObject>> BuildTree(const std::vector<TreeRow>& rows) {
  std::map<std::string, CPRef<CPGameObject>> nodes;
  for (const TreeRow& row : rows) {
    CPRef<CPGameObject> node(new CPGameObject(row.name));
    if (row.parent != nullptr) {
      nodes.at(row.parent)->AddChild(node);
    }
    nodes[row.label] = node;
  }
  return nodes;
}

// Reverse lookup by pointer identity, used to make failure messages readable. It returns the
// node's label, "null" for an empty reference, or "?" for a node that BuildTree did not build.
std::string LabelOf(const std::map<std::string, CPRef<CPGameObject>>& nodes, const CPRef<CPGameObject>& node) {
  for (const auto& entry : nodes) {
    if (entry.second.Get() == node.Get()) {
      return entry.first;
    }
  }
  return node ? "?" : "null";
}

TEST_F(GameObjectTreeTest, FindChildAndGetChildOverSmallTrees) {
  struct Case {
    const char* what;
    std::vector<TreeRow> tree;
    const char* asked;
    const char* found;  // by FindChild on the root
    const char* got;    // by GetChild on the root
  };
  // Together the cases show that FindChild prefers a direct child and otherwise searches deeper in
  // child order, while GetChild sees only direct children. With two direct children of one name,
  // both lookups return the later one.
  const Case cases[] = {
      {"a direct child wins over a deeper one met earlier",
       {{"root", "root", nullptr}, {"a", "a", "root"}, {"deep x", "x", "a"}, {"x", "x", "root"}},
       "x", "x", "x"},
      {"a grandchild is found only by the search",
       {{"root", "root", nullptr}, {"a", "a", "root"}, {"b", "b", "a"}, {"c", "c", "b"}},
       "c", "c", "null"},
      {"of two deeper nodes the first in child order",
       {{"root", "root", nullptr}, {"a", "a", "root"}, {"x under a", "x", "a"}, {"b", "b", "root"},
        {"x under b", "x", "b"}},
       "x", "x under a", "null"},
      {"two children of one name: the later one is filed",
       {{"root", "root", nullptr}, {"first x", "x", "root"}, {"second x", "x", "root"}},
       "x", "second x", "second x"},
      {"an absent name", {{"root", "root", nullptr}, {"a", "a", "root"}}, "z", "null", "null"},
      {"the root's own name is not a child", {{"root", "root", nullptr}, {"a", "a", "root"}}, "root", "null",
       "null"},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh tree, so lookups in one case leave nothing filed for the next.
    auto nodes = BuildTree(c.tree);
    const CPRef<CPGameObject>& root = nodes.at("root");
    EXPECT_EQ(LabelOf(nodes, root->FindChild(c.asked)), c.found) << c.what << ": FindChild";
    EXPECT_EQ(LabelOf(nodes, root->GetChild(c.asked)), c.got) << c.what << ": GetChild";
    // GetChild files nothing for a name it lacks, so the search still runs.
    EXPECT_EQ(LabelOf(nodes, root->FindChild(c.asked)), c.found) << c.what << ": FindChild after GetChild";
  }
  // cases[3] is the tree with two children named x. Lookups return only the second x, yet children
  // still holds both, so filing by name replaces nothing in the tree.
  auto twins = BuildTree(cases[3].tree);
  EXPECT_EQ(twins.at("root")->children.size(), 2u) << "both children of one name stay in the tree";
}

// The root has one child carrying a scripted listener. The kernel and manager members are
// constructed before SetUp and destroyed after TearDown, so they outlive every reference the test
// drops.
class ActivationTest : public GameObjectTreeTest {
 protected:
  void SetUp() override {
    root = new CPGameObject("root");
    child = new CPGameObject("child");
    root->AddChild(child);
    // The listener loops on Update forever. It therefore keeps running across activations and
    // collects the add_object and delete_object commands that TakeCommands reads.
    script = MakeScript("listener", "while true do Update() end", false);
    child->SetScript(script.Get());
  }
  // Drops the fixture's references before the base TearDown runs CollectGarbage, so the nodes and
  // the script can be collected there.
  void TearDown() override {
    child = nullptr;
    root = nullptr;
    script = nullptr;
    GameObjectTreeTest::TearDown();
  }

  CPKernel kernel;
  CPScriptManager manager;
  CPRef<CPGameObject> root;
  CPRef<CPGameObject> child;
  CPRef<CPLuaScript> script;
};

TEST_F(ActivationTest, OneAddAndOneDeletePerActivationWhileTheScriptRuns) {
  // Commands carry the child's pointer in this text form after "add_object:" or "delete_object:".
  const std::string id = PointerToString(child.Get());
  // Count taken before activation. It is compared after two Activate calls to show that activation
  // adds no reference.
  const int references = child->GetRefCount();
  root->Activate(300);
  EXPECT_TRUE(root->IsActive() && child->IsActive());
  EXPECT_TRUE(kernel.IsRunning(script.Get())) << "the script joins the kernel";
  // The script takes the priority passed to Activate.
  EXPECT_EQ(script->GetPriority(), 300);
  root->Activate(300);
  EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"add_object:" + id})
      << "a second activation of an active tree sends nothing";
  EXPECT_EQ(child->GetRefCount(), references) << "activation takes no reference on the node: it could never be collected";

  root->Deactivate();
  root->Deactivate();
  EXPECT_FALSE(child->IsActive());
  EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"delete_object:" + id})
      << "one \"delete_object\"; deactivating again sends nothing";
  EXPECT_TRUE(script->IsStarted()) << "the script keeps running";

  // A script whose task has stopped hears nothing.
  root->Activate(300);
  // Drains the add_object from this re-activation, so the next check sees only what Deactivate
  // sends after Stop.
  TakeCommands(*script);
  script->Stop();
  root->Deactivate();
  EXPECT_TRUE(TakeCommands(*script).empty()) << "a stopped script gets no \"delete_object\"";
}

// Activation holds no reference, so the last owner can let an active tree
// go: its scripted node still hears "delete_object" after its "add_object".
TEST_F(ActivationTest, AnActiveTreeThatGoesSaysDeleteObject) {
  const std::string id = PointerToString(child.Get());
  root->Activate(300);
  EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"add_object:" + id});
  // With both fixture references gone, nothing holds the tree. The test expects CollectGarbage
  // itself to deliver delete_object to the still-running script.
  root = nullptr;
  child = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"delete_object:" + id});
}

TEST_F(ActivationTest, AlreadyRunningTasksStayAsTheyAreButTheScriptStillHears) {
  CPRef<CPPartAnimation> idle(new CPPartAnimation());
  // Three identity keys with times of 1.0. Any part animation targeting the child is enough here.
  idle->SetKeys({Mat4(), Mat4(), Mat4()}, {1.0f, 1.0f, 1.0f});
  idle->target = child.Get();
  child->AddAnimation("idle", idle);
  // Both tasks are already in the kernel before Activate. The test expects them to stay running,
  // and the script still gets its add_object.
  kernel.AddTask(CPRef<IPTask>(script.Get()));
  kernel.AddTask(CPRef<IPTask>(idle.Get()));
  child->Activate(250);
  EXPECT_TRUE(kernel.IsRunning(idle.Get()) && kernel.IsRunning(script.Get()));
  EXPECT_EQ(TakeCommands(*script).size(), 1u) << "\"add_object\" even though the script ran already";
  child->Deactivate();
  EXPECT_FALSE(idle->IsStarted()) << "deactivation stops the part animation";
}

TEST_F(ActivationTest, AnInvisibleParticleNodeIsNotStartedButIsStopped) {
  CPRef<CPGameObject> smoke(new CPGameObject("smoke"));
  CPRef<CPParticleSystem> system(new CPParticleSystem(smoke.Get(), std::vector<std::string>{}));
  smoke->renderKind = RENDER_KIND_PARTICLES;
  // renderKind marks the node as particles, and its render object is the system itself, so
  // activation and deactivation reach the system through the node.
  smoke->renderObject = CPRef<IPMMObject>(system.Get());
  root->AddChild(smoke);

  smoke->visible = false;
  root->Activate(200);
  EXPECT_FALSE(system->IsStarted()) << "an invisible particle node stays quiet";
  // The system is started by hand so that Deactivate has a running system to stop.
  kernel.AddTask(CPRef<IPTask>(system.Get()));
  root->Deactivate();
  EXPECT_FALSE(system->IsStarted()) << "but deactivation stops its system all the same";

  smoke->visible = true;
  // Now visible, the system starts with the activation priority of 210.
  root->Activate(210);
  EXPECT_TRUE(system->IsStarted()) << "a visible one starts";
  EXPECT_EQ(system->GetPriority(), 210);
}

// A three-level tree: root (part box at its origin), middle one unit up with
// a part box, leaf one more unit up with a part box and a model box.
class TransformTest : public GameObjectTreeTest {
 protected:
  void SetUp() override {
    // Judging by the expected boxes, the last argument is a half extent: root spans -1..1, and
    // middle and leaf span ±0.5 around their origins.
    root = MakeBoxNode("root", Vec3(), Vec3(1, 1, 1));
    middle = MakeBoxNode("middle", Vec3(), Vec3(0.5f, 0.5f, 0.5f));
    leaf = MakeBoxNode("leaf", Vec3(), Vec3(0.5f, 0.5f, 0.5f));
    // The leaf's model box has half extent 2. At the leaf's world origin (10, 0, 2) it spans (8,
    // -2, 0) to (12, 2, 4).
    leaf->SetBoundingData(CPObb(Vec4(0, 0, 0, 1), Vec4(2, 2, 2, 0)));
    middle->SetPosition(Vec3(10, 0, 1));
    // Positions are relative to the parent: middle sits at (10, 0, 1) in root, and the leaf at (0,
    // 0, 1) in middle, giving world (10, 0, 2).
    leaf->SetPosition(Vec3(0, 0, 1));
    root->AddChild(middle);
    middle->AddChild(leaf);
    // Shadows are off everywhere, so render boxes hold only model boxes. The shadow test turns
    // them on one node at a time.
    for (CPGameObject* node : {root.Get(), middle.Get(), leaf.Get()}) {
      node->castsShadow = false;
    }
  }

  CPRef<CPGameObject> root;
  CPRef<CPGameObject> middle;
  CPRef<CPGameObject> leaf;
};

TEST_F(TransformTest, TheCollisionBoxIsTheUnionOfThePartBoxesOfTheSubtree) {
  root->UpdateTransform();
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(), leaf->worldMatrix), Vec3(10, 0, 2))) << "the leaf sits on the middle node";
  // Part boxes in world space are root (-1..1 on each axis), middle (9.5..10.5, -0.5..0.5,
  // 0.5..1.5) and leaf (9.5..10.5, -0.5..0.5, 1.5..2.5). Their union runs from (-1, -1, -1) to
  // (10.5, 1, 2.5), with centre (4.75, 0, 0.75).
  EXPECT_TRUE(Near(root->collisionBox.minimum, Vec3(-1, -1, -1)));
  EXPECT_TRUE(Near(root->collisionBox.maximum, Vec3(10.5f, 1, 2.5f))) << "every part box of the tree";
  EXPECT_TRUE(Near(root->collisionBox.centre, Vec3(4.75f, 0, 0.75f))) << "with its centre recomputed";
  EXPECT_TRUE(Near(middle->collisionBox.minimum, Vec3(9.5f, -0.5f, 0.5f))) << "the middle node: its own and the leaf's";
  // The model boxes: only the leaf has a real one; the others are points.
  EXPECT_TRUE(Near(root->renderBox.maximum, Vec3(12, 2, 4))) << "the render box takes the leaf's model box";
  // The leaf's model box starts at x = 8 and z = 0. So the -0.001 values in x and z come from the
  // point-sized boxes of the other nodes, and the y value of -2 comes from the leaf.
  EXPECT_TRUE(Near(root->renderBox.minimum, Vec3(-0.001f, -2, -0.001f), 1e-4f))
      << "and not the part boxes";
  // The local matrix is just the SetPosition translation. The world matrix composes it with the
  // parents' matrices.
  EXPECT_TRUE(Near(middle->localMatrix, MatrixTranslation(10, 0, 1))) << "the local matrix is the node's own placement";
}

TEST_F(TransformTest, TheRenderBoxTakesItsShadowAfterTheChildren) {
  // A light from up and -x onto the ground: (x, y, z) falls on (x + z, y, 0),
  // so the leaf's top far corner (12, y, 4) casts as far as x = 16.
  const Mat4 shadow = MatrixShadow(Vec4(-1, 0, 1, 0), Plane(0, 0, 1, 0));
  // Points at a local variable. The base fixture's TearDown clears the pointer before the local
  // goes away.
  CPGameObject::shadowMatrix = &shadow;
  root->castsShadow = true;
  root->UpdateTransform();
  EXPECT_NEAR(leaf->renderBox.maximum.x, 12.0f, 1e-4f) << "the leaf casts no shadow of its own";
  EXPECT_NEAR(root->renderBox.maximum.x, 16.0f, 1e-3f) << "the root's shadow covers its children's boxes";
  // The centre is (maximum + minimum) / 2, using the shadow-widened maximum of 16 and the minimum
  // of -0.001. This shows the centre is computed after the shadow is added.
  EXPECT_NEAR(root->renderBox.centre.x, (16.0f - 0.001f) * 0.5f, 1e-3f) << "the centre comes after the shadow";
  EXPECT_NEAR(root->collisionBox.maximum.x, 10.5f, 1e-4f) << "shadows never reach the collision box";

  root->castsShadow = false;
  leaf->castsShadow = true;
  // The position is unchanged, but setting it again marks the root dirty. The
  // ACleanRootSkipsAMovedChild test shows that a clean root rebuilds nothing.
  root->SetPosition(Vec3());
  root->UpdateTransform();
  // The leaf's own box now includes its shadow: its corner (12, y, 4) falls at x = 12 + 4 = 16.
  EXPECT_NEAR(leaf->renderBox.maximum.x, 16.0f, 1e-3f);
  EXPECT_NEAR(root->renderBox.maximum.x, 16.0f, 1e-3f) << "a child's shadow reaches its parents";
}

TEST_F(TransformTest, ACleanRootSkipsAMovedChild) {
  // The first rebuild clears the dirty flags. The leaf then moves to z = 3 inside middle, which
  // puts its world z at 1 + 3 = 4.
  root->UpdateTransform();
  leaf->SetPosition(Vec3(0, 0, 3));
  root->UpdateTransform();
  // The test reads this entry as world z. It stays at the old value of 1 + 1 = 2 because the
  // rebuild started from a clean root.
  EXPECT_NEAR(leaf->worldMatrix.m[3][2], 2.0f, 1e-5f) << "the root was not dirty: nothing is rebuilt";
  EXPECT_TRUE(leaf->dirty);
  leaf->UpdateTransform();
  EXPECT_NEAR(leaf->worldMatrix.m[3][2], 4.0f, 1e-5f) << "the mover updates the moved node itself";
  // The root's box still uses the leaf's old top of 2.5.
  EXPECT_NEAR(root->collisionBox.maximum.z, 2.5f, 1e-5f) << "the root's box waits for the root's next rebuild";
}

TEST_F(TransformTest, ANodeWithoutPartBoxesHasAnEmptyCollisionBox) {
  CPRef<CPGameObject> bare(new CPGameObject("bare"));
  // A node with no part boxes keeps the starting box, whose minimum of 1e6 lies above its maximum.
  // That inversion is how an empty box can be recognised.
  bare->UpdateTransform();
  EXPECT_GT(bare->collisionBox.minimum.x, bare->collisionBox.maximum.x) << "minimum above maximum";
  EXPECT_EQ(bare->collisionBox.minimum, Vec3(1e6f, 1e6f, 1e6f));
}

}  // namespace
