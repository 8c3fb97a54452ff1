// The screen functions of the game tables and the engine's LockButton and
// UnlockButton, called from scripts with good and bad arguments.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../Interface/InterfaceTestSupport.h"
#include "Core/Kernel.h"
#include "Game/Data/PGameData.h"
#include "Render/PRenderObject.h"
#include "Script/GameFunctionTables.h"
#include "Script/ObjectRegistry.h"

namespace {

// Each test gets a screen loaded from "panel", with one window w, a button go, a text t and two
// cursors, arrow and hand, that share one file. The render and screenScript members come from
// InterfaceFixture.
class InterfaceFunctionsTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    // The button's numbers put it under the point (110, 105) that the locking test moves the mouse
    // to.
    WriteScreen("panel", {WindowBlock(WindowLine("w", 10, 20, 30, 40)), ButtonBlock("go", 100, 100, 50, 20),
                          TextBlock("t", "test", 5, 5, "A"), CursorBlock("arrow", "arrow.rdf"),
                          CursorBlock("hand", "arrow.rdf")});
    screen = LoadScreen("panel");
  }
  void TearDown() override {
    // The screen reference is dropped before the base fixture tears down.
    screen = nullptr;
    InterfaceFixture::TearDown();
  }

  // Runs one step of a script in which `s` is the screen; false when the
  // script ended with an error.
  bool Run(const std::string& body, CPRef<CPLuaScript>* kept = nullptr) {
    // The screen goes into Lua as the text of its pointer. StringToPointer turns it back into the
    // screen, bound to the local s before the body runs.
    CPRef<CPLuaScript> script =
        MakeScript("probe", "local s = StringToPointer(\"" + PointerToString(screen.Get()) + "\")\n" + body);
    // Runs a single step. CanKill afterwards reports a script that ended with an error, so Run
    // returns its negation.
    script->Update();
    if (kept != nullptr) {
      *kept = script;
    }
    return !script->CanKill();
  }

  size_t TextQuads() {
    // Counts the quads of text t, at four vertices per quad. In the tests "A" gives one quad and
    // "ABAB" gives four, so there is one quad per character.
    return dynamic_cast<CPRenderObject*>(screen->FindText("t")->textObject->renderObject.Get())->modelVertices.size() /
           4;
  }

  CPRef<CPInterface> screen;
};

TEST_F(InterfaceFunctionsTest, EveryScreenFunctionIsAGlobalInItsTablesOrder) {
  const char* const names[] = {"CreateInterface", "ActivateInterface", "DeactivateInterface", "UpdateInterface",
                               "UpdateInterfaceBuffers", "SetWindowVisible", "SetWindowPosition",
                               "SetWindowPositionShop", "GetWindowPosition", "SetText", "SetTextString",
                               "SetCursor", "GetCursor", "LockButton", "UnlockButton"};
  CPRef<CPLuaScript> script = MakeScript("probe", "");
  for (const char* name : names) {
    EXPECT_EQ(GlobalType(script, name), LUA_TFUNCTION) << name;
  }
  // An empty result means that no name was registered twice.
  EXPECT_EQ(FindRepeatedScriptFunctionName(), "") << "no name is registered twice";
  // Each table's rows keep the table's order, and only its names.
  const std::pair<const LuaFunctionRow*, const char* const*> tables[] = {{GameLuaFunctions, GameTableOrder},
                                                                           {PlayLuaFunctions, PlayTableOrder}};
  // Walks each table's rows with one forward cursor into its order list. Each row must be found at
  // or after the previous match. With order A, B, C and rows B then A, the cursor stops at B and
  // then runs past C to the nullptr looking for A, so the test fails.
  for (const auto& [rows, order] : tables) {
    const char* const* next = order;
    for (const LuaFunctionRow* row = rows; row->name != nullptr; ++row) {
      while (*next != nullptr && std::string(*next) != row->name) {
        ++next;
      }
      ASSERT_NE(*next, nullptr) << row->name << " is out of its table's order, or not in the table";
    }
  }
  size_t count = 0;
  // Counts each order list up to its nullptr terminator.
  for (const char* const* name = GameTableOrder; *name != nullptr; ++name) {
    ++count;
  }
  EXPECT_EQ(count, 93u);
  count = 0;
  for (const char* const* name = PlayTableOrder; *name != nullptr; ++name) {
    ++count;
  }
  EXPECT_EQ(count, 37u);
}

TEST_F(InterfaceFunctionsTest, CreateInterfaceHandsOutAScreenWithOneReference) {
  CPRef<CPLuaScript> script;
  // The second argument, 3, gives the screen's material layer 203. CreateInterface(nil, nil) still
  // returns a screen.
  ASSERT_TRUE(Run("made = CreateInterface(\"panel\", 3)\n"
                  "id = PointerToString(made)\n"
                  "empty = PointerToString(CreateInterface(nil, nil))\n",
                  &script));
  CPInterface* made = StringToPointer<CPInterface>(GlobalText(script, "id"));
  ASSERT_NE(made, nullptr);
  // Each screen handed out carries exactly one script reference. Once Release gives it back and
  // CollectGarbage runs, the pointer text no longer resolves.
  EXPECT_EQ(CPObjectRegistry::GetInstance().GetScriptReferences(made), 1);
  EXPECT_EQ(made->quadObject->material->GetLayer(), 203) << "the number is the layer base";
  EXPECT_EQ(made->windowList.size(), 2u);
  CPInterface* empty = StringToPointer<CPInterface>(GlobalText(script, "empty"));
  ASSERT_NE(empty, nullptr) << "a screen whose file cannot be read is handed out all the same";
  EXPECT_TRUE(empty->windowList.empty());
  ASSERT_TRUE(Run("Release(StringToPointer(\"" + GlobalText(script, "id") + "\"))"));
  IPMMObject::CollectGarbage();
  EXPECT_EQ(StringToPointer<CPInterface>(GlobalText(script, "id")), nullptr) << "the script gave it back";
  // The empty screen is released too, so the test leaves no script reference behind.
  ASSERT_TRUE(Run("Release(StringToPointer(\"" + GlobalText(script, "empty") + "\"))"));
}

TEST_F(InterfaceFunctionsTest, ActivatingShowsTheScreenAndRunsItsScript) {
  CPKernel kernel;
  // A nil argument and a number are both passed over without ending the script, and the screen
  // script takes priority 450.
  ASSERT_TRUE(Run("ActivateInterface(s) ActivateInterface(nil) ActivateInterface(5)"));
  EXPECT_TRUE(screen->IsScreenActive());
  EXPECT_EQ(screenScript->GetPriority(), 450);
  ASSERT_TRUE(Run("DeactivateInterface(s) DeactivateInterface(nil)"));
  EXPECT_FALSE(screen->IsScreenActive());
}

TEST_F(InterfaceFunctionsTest, UpdateInterfaceQueuesTheScreenAndItsLight) {
  // With lightOn set, UpdateInterface adds the screen's light to the frame's lights.
  screen->lightOn = true;
  ASSERT_TRUE(Run("UpdateInterface(s) UpdateInterface(nil)"));
  EXPECT_EQ(render->GetLightCount(), 1) << "the screen's light joins this frame's lights";
  EXPECT_NE(render->GetRenderBlock()->FindFrameBatch(screen->quadObject->material.Get()), nullptr)
      << "the window quads are queued";
  // Fills the light list past its limit. The following UpdateInterface leaves the count at
  // GFX_MAX_LIGHTS rather than above it.
  for (int i = 0; i < 40; ++i) {
    render->AddLight(GfxLight());
  }
  ASSERT_TRUE(Run("UpdateInterface(s)"));
  EXPECT_EQ(render->GetLightCount(), GFX_MAX_LIGHTS);
}

TEST_F(InterfaceFunctionsTest, WindowsAreShownMovedAndReadByName) {
  struct Case {
    const char* call;
    bool visible;
    float x;
    float y;
  };
  // Visibility follows Lua truth: false and a missing argument (nil) hide the window, while 0
  // shows it. A numeric string is read as a number and nil as 0. An unknown window name or a nil
  // screen changes nothing.
  const Case cases[] = {
      {"SetWindowVisible(s, \"w\", false)", false, 9.5f, 19.5f},
      {"SetWindowVisible(s, \"w\", 0)", true, 9.5f, 19.5f},
      {"SetWindowVisible(s, \"w\")", false, 9.5f, 19.5f},
      {"SetWindowPosition(s, \"w\", 0.5, 0.5)", true, 0.5f, 0.5f},
      {"SetWindowPositionShop(s, \"w\", 0.5, 0.5)", true, 0.0f, 0.0f},
      {"SetWindowPosition(s, \"w\", \"12\", nil)", true, 12.0f, 0.0f},
      {"SetWindowPosition(s, \"nothing\", 7, 7) SetWindowVisible(s, \"nothing\", false)", true, 9.5f, 19.5f},
      {"SetWindowPosition(nil, \"w\", 7, 7) SetWindowVisible(nil, \"w\", false)", true, 9.5f, 19.5f},
  };
  for (const Case& c : cases) {
    // The window is reset before every case, so each case starts visible at (9.5, 19.5).
    CPWindow* window = screen->FindWindow("w");
    window->visible = true;
    window->x = 9.5f;
    window->y = 19.5f;
    ASSERT_TRUE(Run(c.call)) << c.call;
    EXPECT_EQ(window->visible, c.visible) << c.call;
    EXPECT_FLOAT_EQ(window->x, c.x) << c.call;
    EXPECT_FLOAT_EQ(window->y, c.y) << c.call;
  }
  CPRef<CPLuaScript> script;
  // select("#", ...) counts the returned values, so 0 means the call returned nothing at all, not
  // nil.
  ASSERT_TRUE(Run("x, y = GetWindowPosition(s, \"w\")\n"
                  "unknown = select(\"#\", GetWindowPosition(s, \"nothing\"))\n"
                  "none = select(\"#\", GetWindowPosition(nil, \"w\"))\n",
                  &script));
  EXPECT_DOUBLE_EQ(GlobalNumber(script, "x"), 9.5);
  EXPECT_DOUBLE_EQ(GlobalNumber(script, "y"), 19.5);
  EXPECT_EQ(GlobalNumber(script, "unknown"), 0) << "an unknown name gives nothing";
  EXPECT_EQ(GlobalNumber(script, "none"), 0) << "a null screen gives nothing";
}

TEST_F(InterfaceFunctionsTest, UpdateInterfaceBuffersRebuildsTheQuads) {
  // Eight vertices are two quads built at load time.
  ASSERT_EQ(screen->quadObject->modelVertices.size(), 8u);
  ASSERT_TRUE(Run("SetWindowVisible(s, \"w\", false)"));
  // Only UpdateInterfaceBuffers rebuilds the quads, and the rebuild leaves out the hidden window,
  // bringing the count down to one quad.
  EXPECT_EQ(screen->quadObject->modelVertices.size(), 8u) << "showing and hiding does not rebuild";
  ASSERT_TRUE(Run("UpdateInterfaceBuffers(s) UpdateInterfaceBuffers(nil)"));
  EXPECT_EQ(screen->quadObject->modelVertices.size(), 4u);
}

TEST_F(InterfaceFunctionsTest, TextsAreRewrittenByName) {
  // SetTextString reads its key from this CPGameData, so "greeting" gives three quads for "ABC".
  // The object must exist while the scripts run.
  CPGameData data;
  data.texts["greeting"] = "ABC";
  struct Case {
    const char* call;
    size_t quads;
  };
  const Case cases[] = {
      {"SetText(s, \"t\", \"ABAB\")", 4},
      {"SetText(s, \"t\", 12)", 2},
      {"SetText(s, \"t\")", 0},
      {"SetTextString(s, \"t\", \"greeting\")", 3},
      {"SetTextString(s, \"t\", \"no such key\")", 0},
      {"SetText(s, \"nothing\", \"AAAAAAA\") SetText(nil, \"t\", \"AAAAAAA\")", 1},
      {"SetTextString(nil, \"t\", \"greeting\")", 1},
  };
  for (const Case& c : cases) {
    // Each case first sets the text to "A", one quad, so a case that changes nothing shows 1. A
    // missing text argument or an unknown key leaves an empty text with no quads.
    ASSERT_TRUE(Run(std::string("SetText(s, \"t\", \"A\") ") + c.call)) << c.call;
    EXPECT_EQ(TextQuads(), c.quads) << c.call;
  }
}

TEST_F(InterfaceFunctionsTest, CursorsAreSelectedByName) {
  // The mouse position at the time SetCursor switches cursors is where the new cursor is placed.
  screen->mouseX = 30.0f;
  screen->mouseY = 40.0f;
  CPRef<CPLuaScript> script;
  ASSERT_TRUE(Run("first = GetCursor(s)\n"
                  "SetCursor(s, \"hand\") second = GetCursor(s)\n"
                  "none = select(\"#\", GetCursor(nil))\n"
                  "SetCursor(nil, \"arrow\")\n",
                  &script));
  EXPECT_EQ(GlobalText(script, "first"), "arrow");
  EXPECT_EQ(GlobalText(script, "second"), "hand");
  EXPECT_EQ(GlobalNumber(script, "none"), 0);
  EXPECT_FALSE(screen->cursorMap["arrow"]->visible) << "the old cursor is hidden";
  EXPECT_TRUE(screen->currentCursor->visible);
  EXPECT_FLOAT_EQ(screen->currentCursor->position.x, 30.0f) << "the new one goes to the mouse";

  // With an unknown name, GetCursor still returns that name, but no cursor remains current and
  // hand is hidden too.
  ASSERT_TRUE(Run("SetCursor(s, \"nothing\") name = GetCursor(s)", &script));
  EXPECT_EQ(GlobalText(script, "name"), "nothing") << "the name is kept";
  EXPECT_FALSE(screen->currentCursor) << "but the screen has no cursor now";
  EXPECT_FALSE(screen->cursorMap["hand"]->visible);

  // A second running script shows that an argument error ends only the script that made the call.
  CPRef<CPLuaScript> other = MakeScript("other", "while true do Update() end");
  EXPECT_FALSE(Run("SetCursor(s, nil)")) << "the cursor name is strict: nil ends the script";
  EXPECT_FALSE(Run("SetCursor(s, {})"));
  other->Update();
  EXPECT_FALSE(other->CanKill()) << "only the calling script ends";
  // A number is converted to the text "5", so the call raises no error.
  EXPECT_TRUE(Run("SetCursor(s, 5)")) << "a number is text enough";
}

TEST_F(InterfaceFunctionsTest, LockingAButtonTakesItsFocusAway) {
  // The screen is activated so that mouse moves reach it. The point (110, 105) lies on the button.
  screen->Activate(450);
  CPInterface::OnMouseMove(110.0f, 105.0f);
  ASSERT_EQ(screen->focusedWindow->name, "go");
  // The calls with an unknown name, a nil screen and a missing name all return without ending the
  // script.
  ASSERT_TRUE(Run("LockButton(s, \"go\") LockButton(s, \"nothing\") LockButton(nil, \"go\") LockButton(s)"));
  CPButton* button = static_cast<CPButton*>(screen->FindWindow("go"));
  EXPECT_FALSE(button->enabled);
  EXPECT_FALSE(screen->focusedWindow) << "the locked button had the focus: it is dropped";
  EXPECT_EQ(button->GetState(), 0) << "and shows its normal picture";
  // The mouse is still over the button, but a disabled button is not given focus.
  CPInterface::OnMouseMove(111.0f, 105.0f);
  EXPECT_FALSE(screen->focusedWindow) << "a locked button takes no focus";
  ASSERT_TRUE(Run("UnlockButton(s, \"go\") UnlockButton(nil, \"go\") UnlockButton(s, \"nothing\")"));
  EXPECT_TRUE(button->enabled);
  CPInterface::OnMouseMove(112.0f, 105.0f);
  EXPECT_EQ(screen->focusedWindow.Get(), button);
  // w is a plain window, not a button, yet LockButton still disables it.
  ASSERT_TRUE(Run("LockButton(s, \"w\")"));
  EXPECT_FALSE(screen->FindWindow("w")->enabled) << "any window can be locked";
  EXPECT_EQ(screen->focusedWindow.Get(), button) << "locking another window leaves the focus alone";
}

}  // namespace
