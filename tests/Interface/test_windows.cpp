// Windows and buttons: the window line, hit tests, and what the mouse does
// to them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/LineReader.h"
#include "InterfaceTestSupport.h"

namespace {

// Fixture whose SetUp writes an empty "host" screen and loads it, so every window built in a test
// belongs to that screen; TearDown drops the fixture's reference to the screen before the base
// fixture's own teardown runs.
class WindowTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    WriteScreen("host", {});
    screen = LoadScreen("host");
  }
  void TearDown() override {
    screen = nullptr;
    InterfaceFixture::TearDown();
  }

  // A window of the screen read from lines of text.
  CPRef<CPWindow> Read(const std::string& text, bool button = false, float textureSize = 256.0f) {
    CPLineReader reader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    CPRef<CPWindow> window(button ? new CPButton(screen.Get()) : new CPWindow(screen.Get()));
    window->SetVisible(true);
    EXPECT_TRUE(window->Load(reader, textureSize, textureSize));
    return window;
  }

  CPRef<CPInterface> screen;
};

// The window line is the name, then x, y, w, h, then the texture's u, v, w, h. The place is
// shifted by half a pixel (10,20 becomes 9.5,19.5). The quad's corners are in the window's own
// pixels, its texture coordinates are divided by the texture size, and its indices form the two
// triangles 0,1,2 and 0,2,3.
TEST_F(WindowTest, AWindowLineGivesPlaceSizeAndTexture) {
  CPRef<CPWindow> window = Read("ok 10,20,100,30,0,0,100,30\n");
  EXPECT_EQ(window->name, "ok");
  EXPECT_FLOAT_EQ(window->x, 9.5f) << "half a pixel to the left";
  EXPECT_FLOAT_EQ(window->y, 19.5f) << "and up";
  EXPECT_FLOAT_EQ(window->w, 100.0f);
  EXPECT_FLOAT_EQ(window->h, 30.0f);
  const std::array<Vertex48, 4>& quad = window->GetVertices();
  EXPECT_FLOAT_EQ(quad[2].position.x, 100.0f) << "corners in the window's own pixels";
  EXPECT_FLOAT_EQ(quad[2].position.y, 30.0f);
  EXPECT_FLOAT_EQ(quad[0].tex0.x, 0.0f);
  EXPECT_FLOAT_EQ(quad[2].tex0.x, 100.0f / 256.0f);
  EXPECT_FLOAT_EQ(quad[2].tex0.y, 30.0f / 256.0f);
  EXPECT_EQ(window->GetIndices(), (std::array<uint16_t, 6>{0, 1, 2, 0, 2, 3}));

  struct Hit {
    float x;
    float y;
    bool hits;
  };
  // The hit box spans 9.5..109.5 in x and 19.5..49.5 in y, and both edges count; 109.6, 9.4, 49.6
  // and 19.4 lie just outside it.
  const Hit hits[] = {{9.5f, 19.5f, true}, {109.5f, 49.5f, true}, {109.6f, 40.0f, false},
                      {9.4f, 30.0f, false}, {50.0f, 49.6f, false}, {50.0f, 19.4f, false}};
  for (const Hit& hit : hits) {
    EXPECT_EQ(window->HitTest(hit.x, hit.y), hit.hits) << "(" << hit.x << ", " << hit.y << ")";
  }
  window->visible = false;
  window->enabled = false;
  window->angle = 1.0f;
  EXPECT_TRUE(window->HitTest(9.5f, 19.5f)) << "the flags and the turn do not matter";
}

// The ninth field "false" clears the visible flag, while "true" or "yes" sets it. Without that
// field the flag keeps whatever it held before Load, as the last two cases show.
TEST_F(WindowTest, TheNinthFieldSetsTheVisibleFlag) {
  struct Case {
    const char* line;
    bool visibleBefore;
    bool visibleAfter;
  };
  const Case cases[] = {
      {"w 1,2,3,4,0,0,3,4,false", true, false},
      {"w 1,2,3,4,0,0,3,4,true", false, true},
      {"w 1,2,3,4,0,0,3,4,yes", false, true},
      {"w 1,2,3,4,0,0,3,4", false, false},
      {"w 1,2,3,4,0,0,3,4", true, true},
  };
  for (const Case& c : cases) {
    // Read is not used here because it forces visible to true before Load, which would hide the
    // "keeps its earlier value" cases.
    CPLineReader reader(reinterpret_cast<const uint8_t*>(c.line), std::strlen(c.line));
    CPRef<CPWindow> window(new CPWindow(screen.Get()));
    window->visible = c.visibleBefore;
    window->Load(reader, 256.0f, 256.0f);
    EXPECT_EQ(window->visible, c.visibleAfter) << c.line;
  }
}

// The width "x" is not a number and the height is missing, so both read as 0 while x and y still
// load. A texture size of 0 or -64 gives texture coordinates of 0 instead of dividing by it.
TEST_F(WindowTest, MissingNumbersAndTexturesWithoutSizeReadAsZero) {
  CPRef<CPWindow> window = Read("short 10,20,x\n");
  EXPECT_FLOAT_EQ(window->x, 9.5f);
  EXPECT_FLOAT_EQ(window->w, 0.0f) << "text that is not a number";
  EXPECT_FLOAT_EQ(window->h, 0.0f) << "a missing number";
  for (float size : {0.0f, -64.0f}) {
    CPRef<CPWindow> flat = Read("flat 0,0,8,8,4,4,8,8\n", false, size);
    for (const Vertex48& vertex : flat->GetVertices()) {
      EXPECT_FLOAT_EQ(vertex.tex0.x, 0.0f) << "texture size " << size;
      EXPECT_FLOAT_EQ(vertex.tex0.y, 0.0f) << "texture size " << size;
    }
  }
}

TEST_F(WindowTest, AButtonCutShortReadsItsMissingLinesAsEmpty) {
  // A button reads three lines in turn: normal, hover and pressed. Here only two are given, so the
  // pressed image still exists but comes out empty, with no name and a width of 0, while the hover
  // image keeps its own v of 20.
  CPRef<CPWindow> read = Read("play 10,10,50,20,0,0,50,20\nplay 0,0,50,20,0,20,50,20\n", true);
  const CPButton& button = static_cast<const CPButton&>(*read);
  EXPECT_EQ(button.name, "play");
  ASSERT_TRUE(button.images[2]);
  EXPECT_EQ(button.images[2]->name, "") << "the pressed line is missing: not the hover line again";
  EXPECT_FLOAT_EQ(button.images[2]->w, 0.0f);
  EXPECT_FLOAT_EQ(button.images[1]->GetVertices()[0].tex0.y, 20.0f / 256.0f) << "the hover line is its own";
}

// OnMouseUp over the window sends one "window" command with the name and the coordinates printed
// to six decimals. The same release outside the window sends nothing. Every mouse handler on a
// plain window returns false.
TEST_F(WindowTest, ReleasesOverAWindowTellTheScript) {
  CPRef<CPWindow> window = Read("panel 10,10,100,100,0,0,100,100\n");
  EXPECT_FALSE(window->OnMouseUp(1, 50.0f, 60.0f)) << "a window never asks for a rebuild";
  EXPECT_FALSE(window->OnMouseUp(0, 500.0f, 60.0f));
  EXPECT_EQ(TakeCommands(), (std::vector<std::string>{"window panel|50.000000|60.000000"}))
      << "any button over the window, the mouse in screen pixels; nothing beside it";
  EXPECT_FALSE(window->OnMouseDown(0, 50.0f, 60.0f));
  EXPECT_FALSE(window->OnMouseEnter(50.0f, 60.0f));
  EXPECT_FALSE(window->OnMouseLeave(50.0f, 60.0f));
}

// A button's states are 0 normal, 1 hover and 2 pressed. Each handler returns true when the screen
// must be rebuilt. The right button changes nothing and returns false. Releasing the left button
// over the button sends "button go" and goes back to hover; releasing it beside the button drops
// to 0 with no command.
TEST_F(WindowTest, ButtonStatesFollowTheLeftButton) {
  CPRef<CPWindow> read = Read("go 0,0,100,40,0,0,100,40\ngo 0,0,100,40,0,40,100,40\ngo 0,0,100,40,0,80,100,40\n", true);
  CPButton& button = static_cast<CPButton&>(*read);
  struct Step {
    const char* what;
    std::function<bool()> act;
    bool rebuild;
    int state;
    std::vector<std::string> commands;
  };
  const Step steps[] = {
      {"enter", [&] { return button.OnMouseEnter(5, 5); }, true, 1, {}},
      {"left press", [&] { return button.OnMouseDown(0, 5, 5); }, true, 2, {}},
      {"left release over it", [&] { return button.OnMouseUp(0, 5, 5); }, true, 1, {"button go"}},
      {"right press", [&] { return button.OnMouseDown(1, 5, 5); }, false, 1, {}},
      {"right release", [&] { return button.OnMouseUp(1, 5, 5); }, false, 1, {}},
      {"left press again", [&] { return button.OnMouseDown(0, 5, 5); }, true, 2, {}},
      {"left release beside it", [&] { return button.OnMouseUp(0, 500, 5); }, true, 0, {}},
      {"leave", [&] { return button.OnMouseLeave(500, 5); }, true, 0, {}},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.act(), step.rebuild) << step.what;
    EXPECT_EQ(button.GetState(), step.state) << step.what;
    EXPECT_EQ(TakeCommands(), step.commands) << step.what;
  }
  // The picture follows the state: the pressed line's v of 80 gives 80 / 256 in state 2.
  EXPECT_FLOAT_EQ(button.GetVertices()[0].tex0.y, 0.0f) << "the normal picture in state 0";
  button.state = CPButton::STATE_PRESSED;
  EXPECT_FLOAT_EQ(button.GetVertices()[0].tex0.y, 80.0f / 256.0f) << "the pressed picture in state 2";
  button.SetVisible(true);
  EXPECT_EQ(button.GetState(), 0) << "showing resets the state";
}

// Each call forces the pressed picture and then rebuilds the buffers, so the first vertex's v is
// 80 / 256. SetEnabled, with true or false and even when the value does not change, resets the
// state to 0 and rebuilds the host's quads itself, since no UpdateBuffers call follows it.
TEST_F(WindowTest, EnablingAButtonResetsItAndRebuildsTheScreen) {
  WriteScreen("one", {ButtonBlock("go", 10, 10, 100, 40)});
  CPRef<CPInterface> host = LoadScreen("one");
  CPButton* button = static_cast<CPButton*>(host->FindWindow("go"));
  ASSERT_NE(button, nullptr);
  for (bool value : {true, false, false}) {
    button->state = CPButton::STATE_PRESSED;
    host->UpdateBuffers();
    ASSERT_FLOAT_EQ(host->quadObject->modelVertices[0].tex0.y, 80.0f / 256.0f);
    button->SetEnabled(value);
    EXPECT_EQ(button->GetState(), 0) << "SetEnabled(" << value << ")";
    EXPECT_FLOAT_EQ(host->quadObject->modelVertices[0].tex0.y, 0.0f) << "the screen's quads were rebuilt";
    EXPECT_EQ(button->enabled, value);
  }
}

// After moving to (300, 200) and calling UpdateBuffers, the drawn quad starts at x 300 and its
// bottom lies at 200 + 40 = 240. HitTest still uses the area from load time, so (20, 20) hits and
// (310, 210) misses.
TEST_F(WindowTest, AMovedButtonIsDrawnThereButHitWhereItWasLoaded) {
  WriteScreen("one", {ButtonBlock("go", 10, 10, 100, 40)});
  CPRef<CPInterface> host = LoadScreen("one");
  CPWindow* button = host->FindWindow("go");
  button->x = 300.0f;
  button->y = 200.0f;
  host->UpdateBuffers();
  EXPECT_FLOAT_EQ(host->quadObject->modelVertices[0].position.x, 300.0f);
  EXPECT_FLOAT_EQ(host->quadObject->modelVertices[2].position.y, 240.0f);
  EXPECT_TRUE(button->HitTest(20.0f, 20.0f)) << "the hit area stays the normal picture's";
  EXPECT_FALSE(button->HitTest(310.0f, 210.0f));
}

}  // namespace
