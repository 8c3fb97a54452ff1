// The in-game display's functions on a screen with the display's windows,
// texts and cursors: the counters and the clock as they are written, the
// weapon and mine windows, the prompt and the blinking arrow toward the
// checkpoint, the weapon's cursor and the engine warning.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../Interface/InterfaceTestSupport.h"
#include "Core/GlobalTimer.h"
#include "Game/Data/PGameData.h"
#include "Game/Script/DisplayFunctions.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Render/PCamera.h"
#include "Script/ObjectRegistry.h"
#include "SourceTree.h"

namespace {

const char kFontCharacters[] = " 0123456789:-!ACEGHIKNOPT";

class DisplayFunctionsTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    FontMetrics metrics = TestFontMetrics();
    metrics.glyphs.clear();
    for (const char* c = kFontCharacters; *c != 0; ++c) {
      metrics.glyphs.push_back(FontGlyph{static_cast<uint8_t>(*c), 8.0f});
    }
    folder->WriteFile("Data/Fonts/fonts.dat", WriteFontList({FontListEntry{"digits", 2.0f, 0, 0}}));
    folder->WriteFile("Data/Fonts/digits.fnt", WriteFontMetrics(metrics));
    WriteTexture("digits.tga", 4, 4);
    delete fonts;
    fonts = new CPFontManager();
    fonts->LoadFonts();

    std::vector<InterfaceBlock> blocks;
    for (const char* name : {"slot2", "no_mina", "lgun", "mgun", "hmgun", "mine", "bigmine", "engine1", "engine2",
                             "checkpoint", "arrow", "mines", "super1", "contact"}) {
      blocks.push_back(WindowBlock(WindowLine(name, 10, 10, 20, 20)));
    }
    for (const char* name : {"score", "time", "life", "bombs", "mines", "checkpoint", "engine_hot"}) {
      blocks.push_back(TextBlock(name, "digits", 0, 0, ""));
    }
    for (const char* name : {"bullet", "rocket", "plazma", "shotgun"}) {
      blocks.push_back(CursorBlock(name, "arrow.rdf"));
    }
    WriteScreen("gamemenu", blocks);
    screen = LoadScreen("gamemenu");
    Window("slot2").x = 100;
    Window("slot2").y = 200;
    Window("no_mina").x = 300;
    Window("no_mina").y = 200;
    data.committedCar.weapons = {"lgun", "mgun", ""};
    data.committedCar.engine = "engine1";
    data.committedCar.superWeaponCount = 3;
    data.weaponList = {{"lgun", WeaponRecord()}, {"mgun", WeaponRecord()}, {"hmgun", WeaponRecord()}};
    data.mineList = {{"mine", MineRecord()}, {"bigmine", MineRecord()}};
    ResetGameInterfaceTimers();
  }
  void TearDown() override {
    level.reset();
    screen = nullptr;
    deltaTime = 0.0f;
    ResetGameInterfaceTimers();
    InterfaceFixture::TearDown();
  }

  CPWindow& Window(const std::string& name) { return *screen->FindWindow(name); }

  // Where the screen draws the window: the corners of its quad, shown alone.
  std::vector<Vec2> DrawnCorners(const std::string& name) {
    std::vector<bool> shown;
    for (const CPRef<CPWindow>& window : screen->windowList) {
      shown.push_back(window->visible);
      window->visible = window.Get() == &Window(name);
    }
    screen->UpdateBuffers();
    std::vector<Vec2> corners;
    for (const Vertex48& vertex : screen->quadObject->modelVertices) {
      corners.push_back(Vec2(vertex.position.x, vertex.position.y));
    }
    for (size_t i = 0; i < shown.size(); ++i) {
      screen->windowList[i]->visible = shown[i];
    }
    return corners;
  }

  // The display's bars as the game's screen places them at 640x480: the top
  // one over y 6 to 36, the bottom one over 418 to 474.
  void AddBars() {
    for (const char* bar : {"topbar", "bottombar"}) {
      screen->windowMap[bar] = new CPWindow(screen.Get());
    }
    Window("topbar").y = 6;
    Window("topbar").h = 30;
    Window("bottombar").y = 418;
    Window("bottombar").h = 56;
  }

  // The text an element shows, read back from its glyphs.
  std::string Drawn(const std::string& name) {
    const SPFont* font = fonts->GetFont("digits");
    const auto* mesh = dynamic_cast<CPRenderObject*>(screen->FindText(name)->textObject->renderObject.Get());
    std::string text;
    for (size_t v = 0; v < mesh->modelVertices.size(); v += 4) {
      const Vec2 uv = mesh->modelVertices[v].tex0;
      char found = '?';
      for (const char* c = kFontCharacters; *c != 0; ++c) {
        const SPFont::Glyph& glyph = font->glyphs[static_cast<uint8_t>(*c)];
        if (glyph.uLeft == uv.x && glyph.vTop == uv.y) {
          found = *c;
          break;
        }
      }
      text += found;
    }
    return text;
  }

  // Starts the display's own script, which makes its screen: that screen
  // becomes `screen`. Null when the script fails.
  CPRef<CPLuaScript> StartDisplayScript() {
    std::ifstream in(SourceTree() / "content" / "data" / "Scripts" / "gamemenu.lua", std::ios::binary);
    CPRef<CPLuaScript> display = MakeScript("gamemenu", std::string(std::istreambuf_iterator<char>(in), {}));
    scripts.FileScript("gamemenu", display, {"interface"});
    display->Update();
    if (display->CanKill() || LiveInterfaces.empty() || LiveInterfaces.back()->name != "gamemenu") {
      return CPRef<CPLuaScript>();
    }
    screen = LiveInterfaces.back();
    return display;
  }

  // Runs the statements in a script that names the screen `s`.
  void Run(const std::string& body) {
    CPRef<CPLuaScript> script =
        MakeScript("probe", "local s = StringToPointer(\"" + PointerToString(screen.Get()) + "\")\n" + body);
    script->Update();
    ASSERT_FALSE(script->CanKill()) << body;
  }

  // A level with the car at the origin, a checkpoint to reach at target,
  // and the camera looking down on the car from above.
  CPPlayer& MakeLevel(const Vec3& target) {
    level = std::make_unique<CPLevel>();
    level->player = new CPPlayer();
    level->player->maxArmour = 100.0f;
    level->player->armour = 100.0f;
    CPRef<CPGameObject> gate(new CPGameObject("chk1_gate"));
    gate->SetPosition(target);
    level->checkpoints.push_back(LevelCheckpoint{"1", 1, gate});
    level->currentCheckpoint = gate;
    level->camera = new CPCamera();
    CPPerspectiveCamera& lens = *level->camera->GetPerspectiveCamera();
    lens.eye = Vec3(0, 0, 40);
    lens.lookAt = Vec3(0, 0, 0);
    lens.up = Vec3(0, -1, 0);
    lens.fieldOfView = 1.0f;
    lens.nearDistance = 1.0f;
    lens.farDistance = 500.0f;
    lens.projectionDirty = lens.viewDirty = true;
    lens.UpdateMatrices();
    return *level->player;
  }

  CPGameData data;
  CPRef<CPInterface> screen;
  std::unique_ptr<CPLevel> level;
};

TEST_F(DisplayFunctionsTest, TheClockAndTheScoreAreWrittenAsTheyStand) {
  MakeLevel(Vec3(0, 0, 0));
  const struct {
    float seconds;
    const char* shows;
  } clocks[] = {{125.0f, "02:05"}, {59.5f, "00:59"}, {0.0f, "00:00"}, {-3.5f, "00:-3"}, {-65.0f, "-1:-5"}};
  for (const auto& c : clocks) {
    level->levelTime = c.seconds;
    Run("UpdateTime(s)");
    EXPECT_EQ(Drawn("time"), c.shows) << c.seconds << " seconds left";
  }
  const struct {
    const char* score;
    const char* shows;
  } scores[] = {{"42.9", "00042"}, {"'17'", "00017"}, {"123456", "123456"}, {"nil", "00000"}};
  for (const auto& c : scores) {
    Run(std::string("UpdateScore(s, ") + c.score + ")");
    EXPECT_EQ(Drawn("score"), c.shows) << c.score;
  }
  level.reset();
  Run("UpdateTime(s)");
  EXPECT_EQ(Drawn("time"), "-1:-5") << "without a level the clock is left as it was";
}

TEST_F(DisplayFunctionsTest, CountersShowArmourBombsAndMines) {
  CPPlayer& player = MakeLevel(Vec3(0, 0, 0));
  const struct {
    float armour;
    float maxArmour;
    bool mineMounted;
    int magazine;
    float mineAmmo;
    const char* life;
    const char* mines;
    bool noMineShown;
  } cases[] = {
      {37.5f, 100.0f, true, 10, 0.55f, "037", "05", false},
      {100.0f, 100.0f, true, 3, 1.0f, "100", "03", false},
      // A load of three after one and two drops: 3 x 0.6666666 is a hair
      // under 2, and 3 x 0.33333326 a hair under 1.
      {100.0f, 100.0f, true, 3, 1.0f - 1.0f / 3.0f, "100", "02", false},
      {100.0f, 100.0f, true, 3, 1.0f - 1.0f / 3.0f - 1.0f / 3.0f, "100", "01", false},
      {50.0f, 0.0f, false, 10, 1.0f, "000", "00", true},
      {0.0f, 150.0f, false, 0, 0.0f, "000", "00", true},
  };
  for (const auto& c : cases) {
    player.armour = c.armour;
    player.maxArmour = c.maxArmour;
    player.mineMounted = c.mineMounted;
    player.mineRecord.ammoCapacity = c.magazine;
    player.mineAmmo = c.mineAmmo;
    player.mineShotName = "mine";
    Run("UpdateGameInterface(s)");
    EXPECT_EQ(Drawn("life"), c.life) << c.armour << " of " << c.maxArmour;
    EXPECT_EQ(Drawn("mines"), c.mines);
    EXPECT_EQ(Drawn("bombs"), "03");
    EXPECT_EQ(Window("no_mina").visible, c.noMineShown);
    EXPECT_EQ(Window("mine").visible, c.mineMounted) << "the mine's window stands in for no_mina";
  }
  player.mineMounted = true;
  Run("UpdateGameInterface(s)");
  EXPECT_EQ(Window("mine").x, 300.0f);
  EXPECT_EQ(Window("mine").y, 200.0f);
  // A screen without the place leaves the mine's window where it stands.
  screen->windowMap.erase("no_mina");
  Window("mine").x = 7;
  Run("UpdateGameInterface(s)");
  EXPECT_TRUE(Window("mine").visible);
  EXPECT_EQ(Window("mine").x, 7.0f);
}

TEST_F(DisplayFunctionsTest, OnlyTheSelectedWeaponsWindowShowsInThePlaceOfSlot2) {
  CPPlayer& player = MakeLevel(Vec3(0, 0, 0));
  Window("hmgun").SetVisible(true);
  Window("bigmine").SetVisible(true);
  player.weaponSlot = 0;
  Run("UpdateGameInterface(s)");
  EXPECT_TRUE(Window("lgun").visible);
  EXPECT_EQ(Window("lgun").x, 100.0f);
  EXPECT_EQ(Window("lgun").y, 200.0f);
  EXPECT_FALSE(Window("slot2").visible) << "the place's own window stays hidden";
  EXPECT_FALSE(Window("hmgun").visible);
  EXPECT_FALSE(Window("bigmine").visible) << "every mine item's window is hidden first";
  EXPECT_TRUE(Window("super1").visible);

  player.weaponSlot = 1;
  Run("UpdateGameInterface(s)");
  EXPECT_FALSE(Window("lgun").visible) << "the window of the weapon left goes";
  EXPECT_TRUE(Window("mgun").visible);

  for (int slot : {2, -1}) {
    player.weaponSlot = slot;
    Run("UpdateGameInterface(s)");
    EXPECT_FALSE(Window("lgun").visible || Window("mgun").visible) << "no weapon in slot " << slot;
  }

  // A screen without the place leaves the window where it stands.
  screen->windowMap.erase("slot2");
  Window("mgun").x = 7;
  player.weaponSlot = 1;
  Run("UpdateGameInterface(s)");
  EXPECT_TRUE(Window("mgun").visible);
  EXPECT_EQ(Window("mgun").x, 7.0f);
}

TEST_F(DisplayFunctionsTest, WithoutALevelTheListedWindowsHideAndTheBombsAreWritten) {
  Window("super1").SetVisible(false);
  Window("checkpoint").SetVisible(true);
  Run("UpdateGameInterface(s)");
  EXPECT_TRUE(Window("super1").visible);
  EXPECT_FALSE(Window("checkpoint").visible);
  EXPECT_FALSE(Window("arrow").visible);
  EXPECT_FALSE(Window("contact").visible);
  EXPECT_EQ(Drawn("bombs"), "03");
  EXPECT_EQ(Drawn("life"), "") << "no car, no armour";
}

TEST_F(DisplayFunctionsTest, ThePromptShowsForFourSecondsOfATarget) {
  MakeLevel(Vec3(0, 0, 0));
  deltaTime = 1.0f;
  std::vector<std::string> seen;
  for (int call = 1; call <= 5; ++call) {
    Run("UpdateGameInterface(s)");
    seen.push_back(std::string(Window("checkpoint").visible ? "shown " : "hidden ") + Drawn("checkpoint"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"shown GO TO CHECKPOINT!", "shown GO TO CHECKPOINT!",
                                            "shown GO TO CHECKPOINT!", "hidden ", "hidden "}));
  // A call without a target starts it again.
  level->currentCheckpoint = nullptr;
  Run("UpdateGameInterface(s)");
  EXPECT_FALSE(Window("checkpoint").visible);
  level->currentCheckpoint = level->checkpoints[0].object;
  Run("UpdateGameInterface(s)");
  EXPECT_TRUE(Window("checkpoint").visible);
  // Past the last checkpoint there is no target.
  level->nextCheckpoint = 1;
  Run("UpdateGameInterface(s)");
  EXPECT_FALSE(Window("checkpoint").visible);
}

TEST_F(DisplayFunctionsTest, AnUnseenCheckpointGetsABlinkingArrowAtTheScreensEdge) {
  // Seen: no arrow.
  MakeLevel(Vec3(5, 5, 0));
  Window("arrow").SetVisible(true);
  deltaTime = 0.1f;
  Run("UpdateGameInterface(s)");
  EXPECT_FALSE(Window("arrow").visible);

  // Far off along +x: the arrow stands at the right edge, turned a quarter
  // round, and changes its visibility every 0.25 seconds.
  level->checkpoints[0].object->SetPosition(Vec3(1000, 0, 0));
  std::string blinks;
  for (int call = 0; call < 9; ++call) {
    Run("UpdateGameInterface(s)");
    blinks += Window("arrow").visible ? '+' : '-';
  }
  EXPECT_EQ(blinks, "--+++---+");
  // The arrow (20 x 20), turned, is drawn about its place: centred on the
  // screen's middle row, whole and 15 pixels in from the right edge.
  EXPECT_NEAR(Window("arrow").x, static_cast<float>(screenWidth) - 15.0f - 10.0f, 1e-3f);
  EXPECT_NEAR(Window("arrow").y, static_cast<float>(screenHeight / 2), 1e-3f);
  EXPECT_NEAR(Window("arrow").angle, 1.5707964f, 1e-5f);
  level->checkpoints[0].object->SetPosition(Vec3(-1000, 0, 0));
  Run("UpdateGameInterface(s)");
  EXPECT_NEAR(Window("arrow").angle, -1.5707964f, 1e-5f) << "toward -x the angle is negative";
  // A screen file may give the arrow any size: one past all numbers still
  // gets a place on the screen.
  for (float CPWindow::*side : {&CPWindow::w, &CPWindow::h}) {
    Window("arrow").w = 20.0f;
    Window("arrow").h = 20.0f;
    Window("arrow").*side = std::numeric_limits<float>::infinity();
    Run("UpdateGameInterface(s)");
    EXPECT_TRUE(Window("arrow").x >= 0.0f && Window("arrow").x <= static_cast<float>(screenWidth));
    EXPECT_TRUE(Window("arrow").y >= 0.0f && Window("arrow").y <= static_cast<float>(screenHeight));
  }
}

// A checkpoint the camera sees but the top bar covers is as hidden as one
// off the screen: it gets the arrow. Seen in the view between the bars, none.
TEST_F(DisplayFunctionsTest, ACheckpointUnderTheTopBarGetsTheArrow) {
  AddBars();
  // The camera 40 above the car sees about 21.8 units up and down the
  // screen (-y is up): 20 up is under the top bar, 19 down under the bottom
  // one, 0 and 10 up between the bars.
  MakeLevel(Vec3(0, -20, 0));
  deltaTime = 0.3f;
  const struct {
    float y;
    bool arrow;
    const char* what;
  } cases[] = {
      {-20.0f, true, "under the top bar"},
      {0.0f, false, "in the middle of the view"},
      {-10.0f, false, "between the bars, near the top"},
      {19.0f, true, "under the bottom bar"},
  };
  for (const auto& c : cases) {
    level->checkpoints[0].object->SetPosition(Vec3(0, c.y, 0));
    Window("arrow").SetVisible(false);
    Run("UpdateGameInterface(s)");
    EXPECT_EQ(Window("arrow").visible, c.arrow) << c.what;
  }
}

// The camera swings round behind the car: the arrow points the way the
// checkpoint lies on the screen, not in the world, and keeps off the
// display's bars at the top and the bottom. What counts is where the arrow
// is drawn: a turned window turns about its centre.
TEST_F(DisplayFunctionsTest, TheArrowPointsTheWayTheScreenShowsAndKeepsOffTheBars) {
  AddBars();
  MakeLevel(Vec3(1000, 0, 0));
  // The camera above the car turned so that the world's +x runs up the
  // screen and its +y to the right.
  CPPerspectiveCamera& lens = *level->camera->GetPerspectiveCamera();
  lens.up = Vec3(1, 0, 0);
  lens.viewDirty = true;
  lens.UpdateMatrices();
  // The view between the bars runs from y 36 to 418 and its middle is
  // (320, 227). The arrow is 20 x 20: turned a quarter round its reach is
  // 10 each way, turned an eighth 14.1. Its centre stands 15 pixels back
  // along the way from where the line from the middle would carry that
  // reach out of the view; within 2 pixels, as the view is halved in
  // whole pixels.
  const struct {
    Vec3 target;
    float angle;
    Vec2 centre;
    const char* what;
  } cases[] = {
      {Vec3(1000, 0, 0), 0.0f, Vec2(320.0f, 36.0f + 15.0f + 10.0f), "+x: up the screen"},
      {Vec3(0, 1000, 0), 1.5707964f, Vec2(640.0f - 15.0f - 10.0f, 227.0f), "+y: to the right"},
      {Vec3(-1000, 0, 0), 3.1415927f, Vec2(320.0f, 418.0f - 15.0f - 10.0f), "-x: down the screen"},
      {Vec3(0, -1000, 0), -1.5707964f, Vec2(15.0f + 10.0f, 227.0f), "-y: to the left"},
      // On a slant the reach leaves the view through its top, 176.9 above
      // the middle and as far to the side; 15 back along the slant is 10.6
      // down and across.
      {Vec3(1000, -1000, 0), -0.7853982f, Vec2(320.0f - 176.9f + 10.6f, 36.0f + 14.1f + 10.6f), "up at a slant, left"},
      {Vec3(1000, 1000, 0), 0.7853982f, Vec2(320.0f + 176.9f - 10.6f, 36.0f + 14.1f + 10.6f), "up at a slant, right"},
      {Vec3(-1000, 1000, 0), 2.3561945f, Vec2(320.0f + 176.9f - 10.6f, 418.0f - 14.1f - 10.6f), "down at a slant"},
  };
  deltaTime = 0.1f;
  for (const auto& c : cases) {
    level->checkpoints[0].object->SetPosition(c.target);
    Run("UpdateGameInterface(s)");
    const CPWindow& arrow = Window("arrow");
    EXPECT_NEAR(std::fabs(arrow.angle), std::fabs(c.angle), 1e-3f) << c.what;
    EXPECT_EQ(arrow.angle < 0.0f, c.angle < 0.0f) << c.what;
    const std::vector<Vec2> corners = DrawnCorners("arrow");
    ASSERT_EQ(corners.size(), 4u) << c.what;
    Vec2 centre;
    for (const Vec2& corner : corners) {
      centre = Vec2(centre.x + corner.x / 4.0f, centre.y + corner.y / 4.0f);
      // Fifteen pixels back along the way from where it would leave the
      // view: at least ten from any edge, even on a slant.
      EXPECT_GE(corner.y, 36.0f + 10.0f) << "below the top bar: " << c.what;
      EXPECT_LE(corner.y, 418.0f - 10.0f) << "above the bottom bar: " << c.what;
      EXPECT_GE(corner.x, 10.0f) << c.what;
      EXPECT_LE(corner.x, 640.0f - 10.0f) << c.what;
    }
    EXPECT_NEAR(centre.x, c.centre.x, 2.0f) << "the drawn arrow's centre: " << c.what;
    EXPECT_NEAR(centre.y, c.centre.y, 2.0f) << "the drawn arrow's centre: " << c.what;
  }
}

// The strip of keys over a mission stands just above the bottom bar, on a
// screen of its own: an arrow pointing down stands clear of it as it stands
// clear of the bars, 15 pixels off and further in along its way. Without the
// strip it stands at the bar again.
TEST_F(DisplayFunctionsTest, TheArrowKeepsClearOfTheStripOfKeysOverTheView) {
  AddBars();
  WriteScreen("drivehint", {WindowBlock(WindowLine("strip", 12, 386, 616, 28))});
  CPRef<CPInterface> strip = LoadScreen("drivehint");
  MakeLevel(Vec3(-1000, 0, 0));
  // As above: the world's +x up the screen, +y to the right.
  CPPerspectiveCamera& lens = *level->camera->GetPerspectiveCamera();
  lens.up = Vec3(1, 0, 0);
  lens.viewDirty = true;
  lens.UpdateMatrices();
  // The display shows what the game's shows over the view: its bars.
  for (const CPRef<CPWindow>& window : screen->windowList) {
    window->visible = window.Get() == &Window("arrow");
  }
  screen->Activate(450);
  strip->Activate(450);
  const Vec2 middle(320.0f, 227.0f);
  const struct {
    Vec3 target;
    Vec2 way;
    const char* what;
  } cases[] = {
      {Vec3(-1000, 0, 0), Vec2(0.0f, 1.0f), "straight down"},
      {Vec3(-1000, 1000, 0), Vec2(0.7071068f, 0.7071068f), "down at a slant, right"},
      {Vec3(-1000, -1000, 0), Vec2(-0.7071068f, 0.7071068f), "down at a slant, left"},
      {Vec3(-1000, 200, 0), Vec2(0.1961161f, 0.9805807f), "nearly straight down"},
  };
  deltaTime = 0.1f;
  for (const auto& c : cases) {
    level->checkpoints[0].object->SetPosition(c.target);
    Run("UpdateGameInterface(s)");
    const std::vector<Vec2> corners = DrawnCorners("arrow");
    ASSERT_EQ(corners.size(), 4u) << c.what;
    Vec2 centre;
    for (const Vec2& corner : corners) {
      centre = Vec2(centre.x + corner.x / 4.0f, centre.y + corner.y / 4.0f);
      EXPECT_LE(corner.y, 386.0f - 15.0f + 0.5f) << "15 pixels above the strip: " << c.what;
    }
    // Still on the line from the middle of the view along the way.
    const Vec2 off(centre.x - middle.x, centre.y - middle.y);
    EXPECT_NEAR(off.x * c.way.y - off.y * c.way.x, 0.0f, 1.5f) << c.what;
    EXPECT_GT(off.x * c.way.x + off.y * c.way.y, 100.0f) << "toward the edge: " << c.what;
  }
  strip->Deactivate();
  level->checkpoints[0].object->SetPosition(Vec3(-1000, 0, 0));
  Run("UpdateGameInterface(s)");
  const std::vector<Vec2> corners = DrawnCorners("arrow");
  ASSERT_EQ(corners.size(), 4u);
  float lowest = 0.0f;
  for (const Vec2& corner : corners) {
    lowest = std::fmax(lowest, corner.y);
  }
  EXPECT_NEAR(lowest, 418.0f - 15.0f, 0.5f) << "without the strip the arrow stands 15 pixels above the bottom bar";
  screen->Deactivate();
}

// Straight up the arrow is not turned at all, and an unturned window is
// drawn from its corner: it stands where a turned one a hair off straight
// up stands, not half its size up and to the left.
TEST_F(DisplayFunctionsTest, TheArrowStraightUpIsDrawnWhereOneAHairOffIs) {
  AddBars();
  // The camera looks down with the world's -y up the screen.
  MakeLevel(Vec3(0, -1000, 0));
  deltaTime = 0.1f;
  Run("UpdateGameInterface(s)");
  ASSERT_EQ(Window("arrow").angle, 0.0f) << "straight up";
  const std::vector<Vec2> straight = DrawnCorners("arrow");
  level->checkpoints[0].object->SetPosition(Vec3(1, -1000, 0));
  Run("UpdateGameInterface(s)");
  ASSERT_NE(Window("arrow").angle, 0.0f) << "a hair off straight up";
  const std::vector<Vec2> turned = DrawnCorners("arrow");
  ASSERT_EQ(straight.size(), 4u);
  ASSERT_EQ(turned.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(straight[i].x, turned[i].x, 0.5f) << "corner " << i;
    EXPECT_NEAR(straight[i].y, turned[i].y, 0.5f) << "corner " << i;
  }
  EXPECT_NEAR(straight[0].y, 36.0f + 15.0f, 0.5f) << "the arrow's top 15 pixels below the top bar";
}

TEST_F(DisplayFunctionsTest, TheArrowStandsFifteenPixelsInsideWhereTheLineLeavesTheScreen) {
  const struct {
    Vec2 q;
    Vec2 place;
    const char* what;
  } cases[] = {
      {Vec2(1320, 240), Vec2(625, 240), "right edge"},
      {Vec2(320, -760), Vec2(320, 15), "top edge"},
      {Vec2(320, 1240), Vec2(320, 465), "bottom edge"},
      {Vec2(-680, 240), Vec2(15, 240), "left edge"},
      {Vec2(1120, 840), Vec2(628, 471), "through the corner"},
      {Vec2(320, 240), Vec2(0, 0), "no direction: the corner of the screen"},
  };
  for (const auto& c : cases) {
    const Vec2 place = ScreenBorderPoint(c.q, 640, 480);
    EXPECT_NEAR(place.x, c.place.x, 1e-3f) << c.what;
    EXPECT_NEAR(place.y, c.place.y, 1e-3f) << c.what;
  }
}

TEST_F(DisplayFunctionsTest, TheCursorFollowsTheWeaponKindOnceTheScreenHasOne) {
  CPPlayer& player = MakeLevel(Vec3(0, 0, 0));
  EXPECT_EQ(screen->currentCursorName, "bullet") << "the first cursor of the file is the screen's own";
  const struct {
    int kind;
    const char* cursor;
  } cases[] = {{0, "bullet"}, {3, "rocket"}, {4, "rocket"}, {5, "plazma"}, {7, "plazma"},
               {8, "shotgun"}, {6, "bullet"}, {9, "bullet"}, {-1, "bullet"}};
  for (const auto& c : cases) {
    player.weaponKind = c.kind;
    Run("UpdateGameInterface(s)");
    EXPECT_EQ(screen->currentCursorName, c.cursor) << "weapon kind " << c.kind;
  }
  screen->currentCursor = nullptr;
  screen->currentCursorName.clear();
  player.weaponKind = 3;
  Run("UpdateGameInterface(s)");
  EXPECT_EQ(screen->currentCursorName, "") << "a screen without a cursor gets none";
}

TEST_F(DisplayFunctionsTest, TheEngineWarningIsTheEnginesWindow) {
  Run("EngineState(s, true)");
  EXPECT_TRUE(Window("engine1").visible);
  Run("EngineState(s, 0)");
  EXPECT_TRUE(Window("engine1").visible) << "0 is true";
  Run("EngineState(s)");
  EXPECT_FALSE(Window("engine1").visible);
  data.committedCar.engine.clear();
  Run("EngineState(s, true)");
  EXPECT_FALSE(Window("engine1").visible) << "a car without an engine shows nothing";
  Run("InitGameInterface(s)");
}

// The display's own script: a mission quit while its prompt showed leaves
// the prompt's text drawn (a level without a target only hides the strip
// behind it), so the script empties it whenever the display comes up again;
// the range, which has no checkpoint, would otherwise show it for good.
TEST_F(DisplayFunctionsTest, TheDisplayComesUpAgainWithoutThePromptOfTheLastMission) {
  CPRef<CPLuaScript> display = StartDisplayScript();
  ASSERT_TRUE(display);

  MakeLevel(Vec3(0, 0, 0));
  deltaTime = 0.1f;
  scripts.SendCommandByName("gamemenu", "show", "");
  display->Update();
  EXPECT_EQ(Drawn("checkpoint"), "GO TO CHECKPOINT!") << "a mission's first seconds";

  // Quit to the menu at once, then onto a level without a checkpoint.
  scripts.SendCommandByName("gamemenu", "hide", "");
  display->Update();
  level->checkpoints.clear();
  level->currentCheckpoint = nullptr;
  scripts.SendCommandByName("gamemenu", "show", "");
  display->Update();
  display->Update();
  ASSERT_FALSE(display->CanKill());
  EXPECT_FALSE(Window("checkpoint").visible);
  EXPECT_EQ(Drawn("checkpoint"), "");
  display = nullptr;
}

// The engine's red plate says what it means while it shows.
TEST_F(DisplayFunctionsTest, TheEngineWarningSaysTheEngineIsHot) {
  data.texts["engine_hot"] = "ENGINE HOT";
  CPRef<CPLuaScript> display = StartDisplayScript();
  ASSERT_TRUE(display);
  scripts.SendCommandByName("gamemenu", "show", "");
  display->Update();
  EXPECT_EQ(Drawn("engine_hot"), "");
  const struct {
    const char* temperature;
    bool shown;
    const char* words;
  } steps[] = {{"1", true, "ENGINE HOT"}, {"0", false, ""}, {"1", true, "ENGINE HOT"}};
  for (const auto& step : steps) {
    scripts.SendCommandByName("gamemenu", "engine_temp", step.temperature);
    display->Update();
    EXPECT_EQ(Window("engine1").visible, step.shown) << step.temperature;
    EXPECT_EQ(Drawn("engine_hot"), step.words) << step.temperature;
  }
  display = nullptr;
}

// A mission can end while the plate shows, and the next car can have another
// engine: the plate that went up comes down, whichever engine the car has now.
TEST_F(DisplayFunctionsTest, TheEnginePlateThatWentUpComesDown) {
  CPRef<CPLuaScript> display = StartDisplayScript();
  ASSERT_TRUE(display);
  const auto send = [&](const char* command, const char* params) {
    scripts.SendCommandByName("gamemenu", command, params);
    display->Update();
  };
  const struct {
    const char* next;
    bool hotAtTheEnd;
  } cases[] = {{"engine2", true}, {"engine1", true}, {"engine2", false}};
  for (const auto& c : cases) {
    data.committedCar.engine = "engine1";
    send("show", "");
    send("engine_temp", c.hotAtTheEnd ? "1" : "0");
    send("hide", "");
    data.committedCar.engine = c.next;
    send("show", "");
    EXPECT_FALSE(Window("engine1").visible) << c.next << " " << c.hotAtTheEnd;
    EXPECT_FALSE(Window("engine2").visible) << c.next << " " << c.hotAtTheEnd;
    send("engine_temp", "1");
    EXPECT_TRUE(Window(c.next).visible) << c.next;
    send("engine_temp", "0");
    EXPECT_FALSE(Window("engine1").visible) << c.next;
    EXPECT_FALSE(Window("engine2").visible) << c.next;
    send("hide", "");
  }
  ASSERT_FALSE(display->CanKill());
  display = nullptr;
}

// A level whose clock never runs out (the test range) turns the clock off:
// the display shows no time there instead of some thousand minutes, and
// shows the clock again when it next comes up for a mission.
TEST_F(DisplayFunctionsTest, ALevelWithoutAClockShowsNoTimeUntilTheDisplayComesUpAgain) {
  CPRef<CPLuaScript> display = StartDisplayScript();
  ASSERT_TRUE(display);
  MakeLevel(Vec3(0, 0, 0));
  level->levelTime = 125.0f;
  const auto send = [&](const char* command, const char* params) {
    scripts.SendCommandByName("gamemenu", command, params);
    display->Update();
  };
  send("show", "");
  EXPECT_EQ(Drawn("time"), "02:05");
  level->levelTime = 100000.0f;
  send("clock", "off");
  EXPECT_EQ(Drawn("time"), "--:--");
  send("hide", "");
  level->levelTime = 59.0f;
  send("show", "");
  EXPECT_EQ(Drawn("time"), "00:59");
  ASSERT_FALSE(display->CanKill());
  display = nullptr;
}

}  // namespace
