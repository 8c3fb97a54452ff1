// Interface screens: the screen file, the window quads, the focus, and the
// mouse as the input task hands it to every live screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/Kernel.h"
#include "Input/NInput.h"
#include "InterfaceTestSupport.h"
#include "Render/PEffect.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"
#include "Render/PTexture.h"

namespace {

// The fixture's helpers drive the mouse through the static handler that serves every live screen,
// and they build active screens that carry a cursor.
class ScreenTest : public InterfaceFixture {
 protected:
  // Moves the mouse over every live screen, as the input task does.
  static void Move(float x, float y) { CPInterface::OnMouseMove(x, y); }

  static int StateOf(CPInterface& screen, const std::string& name) {
    // The cast is unchecked, so the named window must exist and must be a button.
    return static_cast<CPButton*>(screen.FindWindow(name))->GetState();
  }

  // An active screen with a cursor: the mouse changes its focus.
  CPRef<CPInterface> ActiveScreen(std::vector<InterfaceBlock> blocks) {
    // A cursor is appended because a screen without a cursor keeps its focus when the mouse moves.
    blocks.push_back(CursorBlock("arrow", "arrow.rdf"));
    WriteScreen("active", blocks);
    CPRef<CPInterface> screen = LoadScreen("active");
    screen->Activate(450);
    // The commands queued by activation are drained, so each test sees only the commands its own
    // moves and clicks produce.
    TakeCommands();
    return screen;
  }
};

TEST_F(ScreenTest, AScreenFileBuildsItsWindowsTextsAndCursors) {
  folder->WriteFile("Data/Interface/menu1024.int",
                    "screen\n"
                    "ui.tga,256,256\n"
                    "light,on,0,0,1,0.5,0.25,1,smooth\n"
                    "Window\nback 0,0,640,480,0,0,64,48\n"
                    "BUTTON\ncursor 10,10,50,20,0,0,50,20\ncursor 10,10,50,20,0,20,50,20\ncursor 10,10,50,20,0,40,50,20\n"
                    "window\ncursor 0,0,8,8,0,0,8,8\n"
                    "not a keyword\n"
                    "cursor\narrow arrow.rdf\n"
                    "cursor\nhand arrow.rdf\n"
                    "text\ntitle \"test,20,30,AB C\"\n");
  // The layer base 10 passed here is the one checked against layer 210 below.
  CPRef<CPInterface> screen = LoadScreen("menu", 10);
  EXPECT_EQ(screen->name, "menu");
  EXPECT_EQ(screen->GetScript().Get(), screenScript.Get()) << "the first line names the script";
  // The plain window named "cursor" is dropped while the BUTTON of that name is kept, the line
  // "not a keyword" is skipped, and so "back" and the button remain.
  ASSERT_EQ(screen->windowList.size(), 2u) << "a window named cursor is dropped, a button of that name is kept";
  EXPECT_EQ(screen->windowList[1]->GetClassName(), "CPButton");
  EXPECT_TRUE(screen->lightOn);
  EXPECT_EQ(screen->light.type, GFX_LIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(screen->light.direction.z, 1.0f);
  EXPECT_FLOAT_EQ(screen->light.diffuse.y, 0.25f);
  // The file gives no range, and the light still gets a range of 10000.
  EXPECT_FLOAT_EQ(screen->light.range, 10000.0f);
  ASSERT_TRUE(screen->quadObject->material);
  EXPECT_EQ(screen->quadObject->material->GetLayer(), 210) << "layer base 10 + 200";
  // A script may pass any number: the layers above the base stay numbers.
  for (const int base : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    CPRef<CPInterface> far = LoadScreen("menu", base);
    ASSERT_TRUE(far->quadObject->material);
    EXPECT_EQ(far->quadObject->material->GetLayer(),
              (base > 0 ? CPInterface::MOST_LAYER_BASE : -CPInterface::MOST_LAYER_BASE) + 200);
  }
  EXPECT_EQ(screen->quadObject->material->GetEffect()->GetName(), "interface2.fx") << "smooth";
  // Eight vertices means four per window for the two windows.
  EXPECT_EQ(screen->quadObject->modelVertices.size(), 8u) << "the quads are built at once";

  EXPECT_EQ(screen->currentCursorName, "arrow") << "the first cursor is the current one";
  ASSERT_EQ(screen->cursorMap.size(), 2u);
  EXPECT_TRUE(screen->cursorMap["arrow"]->visible);
  EXPECT_FALSE(screen->cursorMap["hand"]->visible) << "later cursors start hidden";
  InterfaceText* title = screen->FindText("title");
  ASSERT_NE(title, nullptr);
  EXPECT_FLOAT_EQ(title->x, 20.5f) << "texts half a pixel down and to the right";
  EXPECT_FLOAT_EQ(title->y, 30.5f);
  const auto* text = dynamic_cast<CPRenderObject*>(title->textObject->renderObject.Get());
  ASSERT_NE(text, nullptr);
  // "AB C" has four characters, and the space also gets a quad: 4 × 4 = 16 vertices.
  EXPECT_EQ(text->modelVertices.size(), 16u) << "the text is drawn at once: four characters";
  // The three children are the two cursors and the one text.
  EXPECT_EQ(screen->children.size(), 3u) << "cursors and texts are the screen's children";
}

TEST_F(ScreenTest, TheLightAndEffectWordsAreExact) {
  struct Case {
    const char* line;
    bool lightOn;
    const char* effect;
  };
  // The words are compared exactly: "On" does not turn the light on, "Smooth" does not choose
  // interface2.fx, and a line of empty fields still honours a trailing "smooth".
  const Case cases[] = {
      {"light,On,0,0,1,1,1,1,smooth", false, "interface2.fx"},
      {"light,on,0,0,1,1,1,1,Smooth", true, "interface.fx"},
      {"light,off", false, "interface.fx"},
      {"light,,,,,,,,smooth", false, "interface2.fx"},
  };
  for (const Case& c : cases) {
    folder->WriteFile("Data/Interface/lit1024.int", std::string("screen\nui.tga,256,256\n") + c.line + "\n");
    CPRef<CPInterface> screen = LoadScreen("lit");
    EXPECT_EQ(screen->lightOn, c.lightOn) << c.line;
    EXPECT_EQ(screen->quadObject->material->GetEffect()->GetName(), c.effect) << c.line;
  }
}

TEST_F(ScreenTest, AMissingOrForbiddenFileGivesAnEmptyScreen) {
  // Four of these names climb out of the folder or are absolute, and each of those must be refused
  // and logged. "missing" simply has no file and is not required to log.
  const char* const names[] = {"missing", "..\\outside", "/etc/screen", "C:\\screen", "sub\\..\\..\\x"};
  // The file just outside Data/Interface exists, so the "..\\outside" name fails only because it
  // is refused, not because the file is missing.
  folder->WriteFile("outside1024.int", "screen\nui.tga,256,256\nlight\nwindow\nw 0,0,8,8,0,0,8,8\n");
  for (const char* name : names) {
    LogRecorder log;
    CPRef<CPInterface> screen(new CPInterface());
    EXPECT_FALSE(screen->Load(name, 0)) << name;
    EXPECT_EQ(screen->name, name);
    EXPECT_TRUE(screen->windowList.empty()) << name;
    EXPECT_FALSE(screen->GetScript()) << name;
    EXPECT_FALSE(screen->quadObject->material) << name;
    EXPECT_FALSE(screen->lightOn) << name;
    if (std::string(name) != "missing") {
      EXPECT_FALSE(log.Lines().empty()) << name << ": a name that leaves the folder is logged";
    }
  }
}

TEST_F(ScreenTest, AllScreensAreListedWhileTheyLive) {
  // The registry is compared against its size before the test, since other screens may already be
  // listed.
  const size_t before = LiveInterfaces.size();
  {
    CPRef<CPInterface> a(new CPInterface());
    CPRef<CPInterface> b(new CPInterface());
    ASSERT_EQ(LiveInterfaces.size(), before + 2);
    EXPECT_EQ(LiveInterfaces.back(), b.Get()) << "in creation order";
  }
  // The screens leave the list only once garbage is collected after their last references are
  // gone.
  IPMMObject::CollectGarbage();
  EXPECT_EQ(LiveInterfaces.size(), before);
}

// A hidden screen gives its picture back to the device unless a shown
// screen is cut from it too; the next draw reads the file again, and the
// device gets the same picture as before.
TEST_F(ScreenTest, AHiddenScreensPictureIsLetGoAndReadAgainWhenNextDrawn) {
  // Both screens are cut from the same 8 by 4 ui.tga, so they share one texture.
  WriteTexture("ui.tga", 8, 4);
  WriteScreen("a", {WindowBlock(WindowLine("w", 0.0f, 0.0f, 4.0f, 4.0f))});
  WriteScreen("b", {WindowBlock(WindowLine("w", 0.0f, 0.0f, 4.0f, 4.0f))});
  CPRef<CPInterface> a = LoadScreen("a");
  CPRef<CPInterface> b = LoadScreen("b");
  CPMaterial* material = a->quadObject->material.Get();
  ASSERT_NE(material, nullptr);
  CPTexture* picture = material->GetTextureBlock()->GetTexture(0);
  ASSERT_EQ(b->quadObject->material->GetTextureBlock()->GetTexture(0), picture) << "both are cut from ui.tga";
  EXPECT_TRUE(picture->IsEvictable());
  const GfxHandle first = picture->GetHandle();
  ASSERT_NE(first, 0u);
  // The device's image is copied now so the reloaded picture can be compared with it byte for
  // byte.
  const GfxImage before = device->textures[first].image;

  a->Activate(450);
  b->Activate(450);
  a->Deactivate();
  EXPECT_FALSE(picture->IsEvicted()) << "b is still shown";
  b->Deactivate();
  EXPECT_TRUE(picture->IsEvicted());
  EXPECT_EQ(picture->GetHandle(), 0u);
  EXPECT_EQ(device->textures.count(first), 0u) << "the device's copy is gone";
  EXPECT_EQ(picture->GetWidth(), 8) << "the size stays known";

  // Setting the textures for a draw is what reloads an evicted picture and binds it to stage 0.
  material->GetEffect()->SetTextures(*material->GetTextureBlock());
  const GfxHandle again = picture->GetHandle();
  ASSERT_NE(again, 0u) << "drawing reads the picture again";
  EXPECT_FALSE(picture->IsEvicted());
  EXPECT_EQ(device->stageTextures[0], again);
  ASSERT_EQ(device->textures[again].image.levels.size(), before.levels.size());
  EXPECT_EQ(device->textures[again].image.levels[0].bytes, before.levels[0].bytes) << "the same picture";

  // Textures that are not screen pictures never go.
  CPRef<CPTexture> other = CPTextureManager::GetInstance()->GetTexture("test.tga");
  const GfxHandle kept = other->GetHandle();
  other->Evict();
  EXPECT_EQ(other->GetHandle(), kept);
}

TEST_F(ScreenTest, TheQuadsFollowTheVisibleWindowsInOrder) {
  WriteScreen("quads", {WindowBlock(WindowLine("a", 10, 10, 20, 10)), WindowBlock(WindowLine("b", 40, 10, 20, 10)),
                        WindowBlock(WindowLine("c", 70, 10, 20, 10))});
  CPRef<CPInterface> screen = LoadScreen("quads");
  // A hidden window is skipped while a disabled one is still drawn, so c's quad takes the second
  // slot.
  screen->FindWindow("b")->visible = false;
  screen->FindWindow("c")->enabled = false;
  screen->UpdateBuffers();
  const CPRenderObject& quads = *screen->quadObject;
  ASSERT_EQ(quads.modelVertices.size(), 8u) << "a hidden window leaves no quad; a disabled one is drawn";
  // Window c at x = 70 begins at 69.5: quads are moved half a pixel left, the opposite way to
  // texts.
  EXPECT_FLOAT_EQ(quads.modelVertices[4].position.x, 69.5f) << "c comes second, at its place";
  // Each quad becomes two triangles over its four vertices, (0, 1, 2) and (0, 2, 3), offset by 4
  // for the next quad.
  EXPECT_EQ(quads.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
  EXPECT_EQ(quads.worldVertices.size(), 8u);
}

TEST_F(ScreenTest, ATurnedWindowIsCentredOnItsPlace) {
  WriteScreen("turn", {WindowBlock(WindowLine("arrow", 0, 0, 20, 10))});
  CPRef<CPInterface> screen = LoadScreen("turn");
  CPWindow* arrow = screen->FindWindow("arrow");
  arrow->x = 100.0f;
  arrow->y = 50.0f;
  arrow->angle = 0.5f;
  screen->UpdateBuffers();
  const std::vector<Vertex48>& v = screen->quadObject->modelVertices;
  ASSERT_EQ(v.size(), 4u);
  // The midpoint of the diagonal from v[0] to v[2] is the quad's centre, which must equal the
  // window's (100, 50).
  const float cx = (v[0].position.x + v[2].position.x) / 2.0f;
  const float cy = (v[0].position.y + v[2].position.y) / 2.0f;
  EXPECT_NEAR(cx, 100.0f, 1e-4f);
  EXPECT_NEAR(cy, 50.0f, 1e-4f);
  const float edgeAngle = std::atan2(v[1].position.y - v[0].position.y, v[1].position.x - v[0].position.x);
  EXPECT_NEAR(edgeAngle, 0.5f, 1e-4f) << "the top edge turned by the angle";
  // Turning keeps the top edge at the window's width of 20.
  EXPECT_NEAR(std::hypot(v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y), 20.0f, 1e-4f);
}

TEST_F(ScreenTest, TheFocusGoesToTheFirstWindowUnderTheMouse) {
  CPRef<CPInterface> screen =
      ActiveScreen({ButtonBlock("front", 0, 0, 100, 100), ButtonBlock("back", 50, 50, 100, 100)});
  // (75, 75) lies inside both buttons, and the one earlier in the file wins.
  Move(75.0f, 75.0f);
  EXPECT_EQ(screen->focusedWindow->name, "front") << "overlapping: the one earlier in the file";
  EXPECT_EQ(StateOf(*screen, "front"), 1);
  Move(120.0f, 120.0f);
  EXPECT_EQ(screen->focusedWindow->name, "back");
  EXPECT_EQ(StateOf(*screen, "front"), 0) << "the old button heard that the mouse left";
  // At (60, 60) both buttons still contain the mouse, so back is never told the mouse left and
  // stays in state 1.
  Move(60.0f, 60.0f);
  EXPECT_EQ(screen->focusedWindow->name, "front") << "the focus passes straight to the earlier window";
  EXPECT_EQ(StateOf(*screen, "back"), 1) << "the mouse is still inside back: no leave, it keeps its hover state";
  Move(500.0f, 500.0f);
  EXPECT_FALSE(screen->focusedWindow);
  EXPECT_EQ(StateOf(*screen, "front"), 0);
  EXPECT_FLOAT_EQ(screen->currentCursor->position.x, 500.0f) << "the cursor follows the mouse";
}

TEST_F(ScreenTest, LeavingRebuildsOnceAndMovingInsideKeepsEntering) {
  CPRef<CPInterface> screen = ActiveScreen({ButtonBlock("go", 0, 0, 100, 100)});
  Move(10.0f, 10.0f);
  // The button is forced back to normal and the quads are rebuilt, so the next move shows whether
  // moving inside calls enter again.
  static_cast<CPButton*>(screen->FindWindow("go"))->state = CPButton::STATE_NORMAL;
  screen->UpdateBuffers();
  Move(20.0f, 20.0f);
  EXPECT_EQ(StateOf(*screen, "go"), 1) << "every move inside calls enter again";
  // A texture coordinate of 100/256 means the quad now reads the hover row at texel 100 of 256.
  EXPECT_FLOAT_EQ(screen->quadObject->modelVertices[0].tex0.y, 100.0f / 256.0f) << "and rebuilds: hover picture";
  Move(300.0f, 300.0f);
  EXPECT_FLOAT_EQ(screen->quadObject->modelVertices[0].tex0.y, 0.0f) << "leaving rebuilt the quads";
}

TEST_F(ScreenTest, HiddenOrDisabledWindowsKeepButNeverTakeTheFocus) {
  CPRef<CPInterface> screen = ActiveScreen({ButtonBlock("a", 0, 0, 100, 100), ButtonBlock("b", 200, 0, 100, 100)});
  Move(10.0f, 10.0f);
  // The focus is taken first, and only then is a disabled and b hidden.
  screen->FindWindow("a")->enabled = false;
  screen->FindWindow("b")->visible = false;
  Move(20.0f, 20.0f);
  EXPECT_EQ(screen->focusedWindow->name, "a") << "a disabled window keeps the focus while the mouse is inside";
  Move(210.0f, 10.0f);
  EXPECT_FALSE(screen->focusedWindow) << "a hidden window does not take it";
  Move(20.0f, 20.0f);
  EXPECT_FALSE(screen->focusedWindow) << "nor does a disabled one";
}

TEST_F(ScreenTest, AScreenWithoutACursorKeepsItsFocus) {
  WriteScreen("bare", {ButtonBlock("go", 0, 0, 100, 100)});
  CPRef<CPInterface> screen = LoadScreen("bare");
  screen->Activate(450);
  // The focus is set by hand, because without a cursor moves never assign it.
  screen->focusedWindow = screen->windowList[0];
  Move(500.0f, 500.0f);
  EXPECT_EQ(screen->focusedWindow.Get(), screen->windowList[0].Get()) << "no cursor: the focus does not change";
  EXPECT_FLOAT_EQ(screen->mouseX, 500.0f) << "but the screen learns where the mouse is";
  // Button 0 pressed over the focused window puts the button in state 2.
  CPInterface::OnMouseDown(0, 500.0f, 500.0f);
  EXPECT_EQ(StateOf(*screen, "go"), 2) << "presses still reach the focused window";
}

TEST_F(ScreenTest, AHiddenScreensFocusedButtonStillHearsClicks) {
  CPRef<CPInterface> screen = ActiveScreen({ButtonBlock("go", 0, 0, 100, 100)});
  Move(10.0f, 10.0f);
  screen->Deactivate();
  EXPECT_EQ(screen->focusedWindow->name, "go") << "deactivating keeps the focus";
  // Deactivation's commands are drained, so only the click's command remains to be checked.
  TakeCommands();
  CPInterface::OnMouseDown(0, 10.0f, 10.0f);
  EXPECT_EQ(StateOf(*screen, "go"), 2);
  CPInterface::OnMouseUp(0, 10.0f, 10.0f);
  EXPECT_EQ(StateOf(*screen, "go"), 1);
  EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"button go"}));
}

TEST_F(ScreenTest, ActivatingTellsTheScreenWhereTheMouseIs) {
  CNInput input;
  // 320.7 and 240.2 are cut to whole pixels, 320 and 240, which are halves of the 640 by 480
  // screen, hence the 0.5 values below.
  input.SetCursorPosition(320.7f, 240.2f);
  WriteScreen("shown", {CursorBlock("arrow", "arrow.rdf")});
  CPRef<CPInterface> screen = LoadScreen("shown");
  TakeCommands();
  screen->Activate(450);
  const std::vector<std::string> commands = TakeCommands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands[0], "mouse_move 0.500000|0.500000") << "whole pixels over the screen size, without a move";
  EXPECT_FLOAT_EQ(screen->currentCursor->position.x, 320.0f);
  EXPECT_TRUE(screen->IsScreenActive());
  screen->Deactivate();
  EXPECT_FALSE(screen->IsScreenActive());
}

TEST_F(ScreenTest, NamesThatRepeatKeepTheLaterInTheMaps) {
  WriteScreen("twice", {WindowBlock(WindowLine("w", 0, 0, 10, 10)), WindowBlock(WindowLine("w", 20, 0, 10, 10)),
                        TextBlock("t", "test", 0, 0, "A"), TextBlock("t", "test", 0, 40, "B")});
  CPRef<CPInterface> screen = LoadScreen("twice");
  // Repeated names do not drop windows or texts; only the lookup by name returns the later entry.
  EXPECT_EQ(screen->windowList.size(), 2u) << "both windows are drawn and hit-tested";
  EXPECT_FLOAT_EQ(screen->FindWindow("w")->x, 19.5f) << "the later one is found by name";
  EXPECT_EQ(screen->children.size(), 2u) << "both texts are children";
  EXPECT_FLOAT_EQ(screen->FindText("t")->y, 40.5f);
}

// The whole road: mouse frames read by the input task, the screens' focus,
// and the button's command queued for the screen's script.
TEST_F(ScreenTest, MouseFramesThroughTheInputTaskClickAButton) {
  // The input task is given an actions file before it starts.
  folder->WriteFile("Actions.cfg", "fire;Fire;LCtrl\r\n");
  CPRef<CPInterface> screen = ActiveScreen({ButtonBlock("play", 100, 100, 120, 40)});
  CPRef<CNInput> input(new CNInput());
  auto made = std::make_unique<CPFakeInputDevice>();
  CPFakeInputDevice* device = made.get();
  input->SetDevice(std::move(made));
  ASSERT_TRUE(input->Start());

  // The test expects a mouse move of 150 by 110 to put the arrow inside the button, which spans
  // 100..220 by 100..140.
  device->mouse.dx = 150;
  device->mouse.dy = 110;
  input->Update();
  EXPECT_EQ(StateOf(*screen, "play"), 1) << "the arrow is over the button";
  device->mouse.buttons[0] = true;
  input->Update();
  EXPECT_EQ(StateOf(*screen, "play"), 2);
  device->mouse.buttons[0] = false;
  input->Update();
  EXPECT_EQ(TakeScreenCommands(), (std::vector<std::string>{"button play"}));
  // The input task is released before the fixture is torn down.
  input = nullptr;
}

}  // namespace
