// The engine functions that work on game objects: flags, parent, placement.
#include <gtest/gtest.h>

#include <string>

#include "Core/Kernel.h"
#include "Game/World/PGameObject.h"
#include "MathsMatchers.h"
#include "Script/ObjectRegistry.h"
#include "Script/ScriptManager.h"
#include "ScriptTestHelpers.h"
#include "TestSupport.h"

namespace {

class ObjectFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = new CPGameObject("root");
    child = new CPGameObject("child");
    grandchild = new CPGameObject("grandchild");
    root->AddChild(child);
    child->AddChild(grandchild);
    grandchild->SetPosition(Vec3(1.0f, 0.0f, 0.0f));
  }
  void TearDown() override {
    grandchild = nullptr;
    child = nullptr;
    root = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Runs a one-step script in which `o` names the child object.
  CPRef<CPLuaScript> Run(const std::string& body) {
    CPRef<CPLuaScript> script =
        MakeScript("probe", "local o = StringToPointer(\"" + PointerToString(child.Get()) + "\")\n" + body);
    script->Update();
    EXPECT_FALSE(script->CanKill()) << "the script ran without an error";
    return script;
  }

  LogRecorder log;
  CPScriptManager manager;
  CPRef<CPGameObject> root;
  CPRef<CPGameObject> child;
  CPRef<CPGameObject> grandchild;
};

TEST_F(ObjectFunctionsTest, FlagsTakeTheScriptsTruth) {
  struct Case {
    const char* argument;
    bool expected;
  };
  const Case cases[] = {{"0", true}, {"1", true}, {"false", false}, {"nil", false}, {"true", true}};
  for (const Case& c : cases) {
    child->visible = !c.expected;
    child->collidable = !c.expected;
    Run(std::string("SetVisible(o, ") + c.argument + ") SetCollision(o, " + c.argument + ")");
    EXPECT_EQ(child->visible, c.expected) << "SetVisible(o, " << c.argument << ")";
    EXPECT_EQ(child->collidable, c.expected) << "SetCollision(o, " << c.argument << ")";
  }
  Run("SetVisible(nil, 0) SetCollision(StringToPointer(\"junk\"), 0)");  // a null object does nothing
}

TEST_F(ObjectFunctionsTest, GetParentObjectGivesTheParentOrNull) {
  CPRef<CPLuaScript> script = Run(
      "parent = PointerToString(GetParentObject(o))\n"
      "top = PointerToString(GetParentObject(GetParentObject(o)))\n"
      "none = PointerToString(GetParentObject(nil))\n");
  EXPECT_EQ(GlobalText(script, "parent"), PointerToString(root.Get()));
  // A null object crosses as the null handle, which names no object.
  EXPECT_EQ(GlobalText(script, "top"), PointerToString(nullptr)) << "a root has no parent";
  EXPECT_EQ(GlobalText(script, "none"), PointerToString(nullptr));
}

TEST_F(ObjectFunctionsTest, SetPTransformationPlacesTheObjectAndItsTree) {
  // A quarter turn of yaw, then a move: the child's own origin lands at the
  // move, and the grandchild one unit along x turns onto -z before moving.
  Run("SetPTransformation(o, 10, 20, 30, math.pi / 2, 0, 0)");
  const Mat4& world = child->worldMatrix;
  EXPECT_TRUE(Near(Vec3(world.m[3][0], world.m[3][1], world.m[3][2]), Vec3(10.0f, 20.0f, 30.0f)));
  const Mat4& below = grandchild->worldMatrix;
  EXPECT_TRUE(Near(Vec3(below.m[3][0], below.m[3][1], below.m[3][2]), Vec3(10.0f, 20.0f, 29.0f), 1e-4f))
      << "the descendants follow at once";
  Run("SetPTransformation(nil, 1, 2, 3, 0, 0, 0)");  // a null object does nothing
}

TEST_F(ObjectFunctionsTest, SendCommandByObjectReachesTheObjectsScript) {
  CPRef<CPLuaScript> listener = MakeScript("listener", "while true do Update() end");
  child->SetScript(listener.Get());
  Run("SendCommandByObject(o, \"damage\", \"12.5\")");
  EXPECT_EQ(listener->GetQueueSize(), 1u) << "the child's script got the command";
  Run("SendCommandByObject(nil)");  // a null object: the texts are not even read
  child->SetScript(nullptr);
  Run("SendCommandByObject(o, \"damage\", \"1\")");  // no script: nothing
  EXPECT_EQ(listener->GetQueueSize(), 1u);

  CPRef<CPLuaScript> strict = MakeScript(
      "strict", "SendCommandByObject(StringToPointer(\"" + PointerToString(child.Get()) + "\"), {}, \"x\")");
  strict->Update();
  EXPECT_TRUE(strict->CanKill()) << "with an object, both texts are strict";
}

TEST_F(ObjectFunctionsTest, ActivateObjectRunsTheObjectsScriptAtThePriority) {
  CPKernel kernel;
  CPRef<CPLuaScript> listener = MakeScript("listener", "while true do Update() end", false);
  child->SetScript(listener.Get());
  Run("ActivateObject(o, 450)");
  EXPECT_TRUE(kernel.IsRunning(listener.Get())) << "the object's script joined the kernel";
  EXPECT_EQ(listener->GetPriority(), 450);
  ASSERT_GE(listener->GetQueueSize(), 1u);
  Run("DeactivateObject(o)");
  EXPECT_GE(listener->GetQueueSize(), 2u) << "\"delete_object\" follows \"add_object\"; the script keeps running";
  child->SetScript(nullptr);
}

}  // namespace
