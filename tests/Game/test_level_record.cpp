// The level record: one current level at a time, its grid of waiting
// objects, the enemies' list, its source points for the mission reader, and
// what it lets go of when it is deleted.
#include <gtest/gtest.h>

#include <memory>

#include "Core/MMObject.h"
#include "Core/Task.h"
#include "Game/Data/PGameData.h"
#include "Game/Script/ScriptWorld.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "../Render/RenderTestSupport.h"
#include "GameDataTestHelpers.h"
#include "LevelTestHelpers.h"
#include "Platform/Audio.h"
#include "Render/PCamera.h"
#include "Sound/NAudio.h"

namespace {

// A level of the given size with its grid made, as the load leaves it.
std::unique_ptr<CPLevel> MakeSizedLevel(float sizeX, float sizeY) {
  // The size must be set before MakeGrid, because the grid's width and depth come from sizeX and
  // sizeY.
  auto level = std::make_unique<CPLevel>();
  level->sizeX = sizeX;
  level->sizeY = sizeY;
  level->MakeGrid();
  return level;
}

TEST(LevelRecord, OneCurrentLevelFromConstructionToDeletion) {
  EXPECT_EQ(CPLevel::GetInstance(), nullptr);
  {
    // Constructing a level makes it the current instance, and destroying it clears that pointer.
    CPLevel level;
    EXPECT_EQ(CPLevel::GetInstance(), &level);
    EXPECT_EQ(level.GetClassName(), "CPLevel");
    EXPECT_EQ(level.sizeX, 10.0f) << "a new level is 10 x 10";
    EXPECT_FALSE(level.GetCamera()) << "no camera before the load";
    EXPECT_FALSE(level.GetPlayer());
  }
  EXPECT_EQ(CPLevel::GetInstance(), nullptr) << "deleting the level clears the current level";

  // A second level made before the first was deleted takes over, and keeps
  // its place when the first goes.
  auto first = std::make_unique<CPLevel>();
  auto second = std::make_unique<CPLevel>();
  // Deleting an older level leaves the current instance on the newer one.
  first.reset();
  EXPECT_EQ(CPLevel::GetInstance(), second.get());
}

TEST(LevelRecord, GridCellsAreTenUnitsFromTheLevelsCorner) {
  const struct {
    float sizeX;
    float sizeY;
    Vec3 position;
    bool inside;
    int cx;
    int cy;
    const char* what;
  } cases[] = {
      {200, 200, Vec3(-100, -100, 0), true, 0, 0, "the corner is cell (0, 0)"},
      {200, 200, Vec3(99.9f, 0, 0), true, 19, 10, "the far edge is the last column"},
      {200, 200, Vec3(-90, 5, 3), true, 1, 10, "heights do not matter"},
      {95, 95, Vec3(46, -47.5f, 0), true, 8, 0, "beyond the last whole cell: the last cell"},
      {200, 200, Vec3(100, 0, 0), false, 0, 0, "the far edge itself is outside"},
      {200, 200, Vec3(-100.5f, 0, 0), false, 0, 0, "just outside the near edge is outside, not cell 0"},
      {200, 200, Vec3(0, 250, 0), false, 0, 0, "beyond the level in y"},
      {200, 200, Vec3(1e30f, 0, 0), false, 0, 0, "far away"},
      {200, 200, Vec3(NAN, 0, 0), false, 0, 0, "not a number"},
  };
  for (const auto& c : cases) {
    auto level = MakeSizedLevel(c.sizeX, c.sizeY);
    // cx and cy start at -1 and are only compared when the position is inside.
    int cx = -1;
    int cy = -1;
    ASSERT_EQ(level->GridCellOf(c.position, cx, cy), c.inside) << c.what;
    if (c.inside) {
      EXPECT_EQ(cx, c.cx) << c.what;
      EXPECT_EQ(cy, c.cy) << c.what;
    }
  }
}

TEST(LevelRecord, TheGridHasWholeCellsOnly) {
  auto square = MakeSizedLevel(200, 200);
  EXPECT_EQ(square->gridWidth, 20);
  EXPECT_EQ(square->gridDepth, 20);
  EXPECT_EQ(square->grid.size(), 400u);
  auto narrow = MakeSizedLevel(95, 200);
  EXPECT_EQ(narrow->gridWidth, 9) << "95 units make nine whole cells";
  EXPECT_EQ(narrow->gridDepth, 20);
  // A negative or NaN size gives zero cells.
  auto broken = MakeSizedLevel(-20, NAN);
  EXPECT_EQ(broken->grid.size(), 0u) << "a size that is no size gives no cells";
}

TEST(LevelRecord, AddToGridFilesByCellColumnMajorAndLeavesOutsidersOut) {
  auto level = MakeSizedLevel(200, 200);
  auto corner = MakePlacedBox("corner", Vec3(-100, -100, 0));
  auto edge = MakePlacedBox("edge", Vec3(99.9f, 0, 0));
  auto outside = MakePlacedBox("outside", Vec3(150, 0, 0));
  EXPECT_TRUE(level->AddToGrid(corner));
  EXPECT_TRUE(level->AddToGrid(edge));
  LogRecorder log;
  EXPECT_FALSE(level->AddToGrid(outside)) << "an object outside the level has no cell";
  EXPECT_TRUE(log.Contains("outside the level")) << "and says so";
  EXPECT_EQ(level->grid[0].size(), 1u);
  EXPECT_EQ(level->grid[0].front().Get(), corner.Get());
  // Cell (19, 10) sits at index 19 x 20 + 10 = 390 in a grid 20 deep.
  ASSERT_EQ(level->grid[19 * 20 + 10].size(), 1u) << "cell (cx, cy) is element cx x gridDepth + cy";
  EXPECT_EQ(level->grid[19 * 20 + 10].front().Get(), edge.Get());
  size_t filed = 0;
  for (const auto& cell : level->grid) {
    filed += cell.size();
  }
  EXPECT_EQ(filed, 2u);
}

TEST(LevelRecord, EnemyObjectsAreListedOnceEachAddAndRemovedEveryEntry) {
  CPLevel level;
  auto a = MakePlacedBox("a", Vec3());
  auto b = MakePlacedBox("b", Vec3());
  level.AddEnemyObject(a);
  level.AddEnemyObject(b);
  // Adding a twice keeps both entries. The three references are the local plus one per entry.
  level.AddEnemyObject(a);
  EXPECT_EQ(NamesOf(level.enemyObjects), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(a->GetRefCount(), 3) << "the list holds a reference per entry";
  // Removal drops every entry of a, bringing its count back to 1. Removing an absent object
  // changes nothing.
  level.RemoveEnemyObject(a);
  EXPECT_EQ(NamesOf(level.enemyObjects), (std::vector<std::string>{"b"})) << "every entry of it goes";
  EXPECT_EQ(a->GetRefCount(), 1);
  level.RemoveEnemyObject(a);
  EXPECT_EQ(level.enemyObjects.size(), 1u) << "removing one that is not there changes nothing";
}

class LevelSourcesTest : public GameDataTest {};

TEST_F(LevelSourcesTest, TheMissionReaderFindsTheLevelsSourcePoints) {
  Write("Data/Levels/m1.mis",
        "1 1 1 1 a,100 0 b,100\n"
        "sources\n"
        "north 1 1 0 a,100\n"
        "nowhere 1 1 0 a,100\n");
  {
    CPLevel level;
    // Of the mission's source names, only "north" is a source point of the current level.
    // "nowhere" gives no point.
    level.enemySources["north"] = Vec3(10, 20, 3);
    data.LoadMissionSources("m1.mis");
    ASSERT_EQ(data.sources["1"].size(), 1u) << "the point the level has, and only it";
    EXPECT_EQ(data.sources["1"][0].x, 10.0f);
    EXPECT_EQ(data.sources["1"][0].y, 20.0f);
    EXPECT_EQ(data.sources["1"][0].z, 3.0f);
  }
  {
    auto older = std::make_unique<CPLevel>();
    CPLevel newer;
    newer.enemySources["north"] = Vec3(1, 2, 3);
    // The reader asks the current level, which stays on the newer level after the older is
    // deleted.
    older.reset();
    data.LoadMissionSources("m1.mis");
    EXPECT_EQ(data.sources["1"].size(), 1u) << "the newer level still answers when an older one goes";
  }
  LogRecorder log;
  // With no level at all, no source points are read.
  data.LoadMissionSources("m1.mis");
  EXPECT_TRUE(data.sources.empty()) << "with the level gone there are no source points";
}

TEST(LevelRecord, DeletingTheLevelLetsGoOfItsCameraAndCar) {
  CPPerspectiveCamera* drawn = nullptr;
  {
    CPLevel level;
    // The camera's perspective becomes CurrentGameCamera. Deleting the level resets that pointer
    // to null, even though the level also holds a car and an enemy.
    level.camera = new CPCamera();
    drawn = level.camera->perspective.Get();
    EXPECT_EQ(CurrentGameCamera, drawn) << "the level's camera is the game camera";
    level.player = new CPPlayer();
    level.enemyObjects.push_back(MakePlacedBox("enemy", Vec3()));
  }
  IPMMObject::CollectGarbage();
  EXPECT_EQ(CurrentGameCamera, nullptr) << "no pointer to the deleted camera is left behind";
}

TEST(LevelRecord, ScriptsFindThePlayersCarOnlyWhileALevelHoldsOne) {
  Vec3 found(7.0f, 7.0f, 7.0f);
  EXPECT_FALSE(GetScriptWorld().GetPlayerPosition(found)) << "no level";
  {
    CPLevel level;
    // GetPlayerPosition succeeds only while there is a current level and that level has a car.
    EXPECT_FALSE(GetScriptWorld().GetPlayerPosition(found)) << "a level without a car";
    level.player = new CPPlayer();
    level.player->position = Vec3(12.0f, -4.0f, 1.5f);
    ASSERT_TRUE(GetScriptWorld().GetPlayerPosition(found));
    EXPECT_EQ(found, Vec3(12.0f, -4.0f, 1.5f));
  }
  EXPECT_FALSE(GetScriptWorld().GetPlayerPosition(found)) << "the level is gone";
  IPMMObject::CollectGarbage();
}

TEST(LevelRecord, ALevelDeletedWithoutStoppingLeavesNoTaskOrShadowBehind) {
  CPRef<CPObjUpdater> frame;
  {
    CPLevel level;
    level.frameUpdater = new CPObjUpdater(&level, &CPLevel::AddSunLight);
    ASSERT_TRUE(level.frameUpdater->Start());
    // frame keeps the updater alive past the level, so that after the level is destroyed the test
    // can ask whether the kernel let go of its task.
    frame = level.frameUpdater;
    CPGameObject::shadowMatrix = &level.shadowMatrix;
  }
  EXPECT_TRUE(frame->CanKill()) << "the kernel drops the level's task before it can call into a deleted level";
  EXPECT_EQ(CPGameObject::shadowMatrix, nullptr) << "no box grows by the shadow of a deleted level";
}

class LevelDeviceTest : public RenderFixture {};

TEST_F(LevelDeviceTest, AResetDeviceGetsTheSunBackUnlessThirtyLightsAreQueued) {
  CPLevel level;
  level.sunLight.type = GFX_LIGHT_DIRECTIONAL;
  level.sunLight.direction = Vec3(0, 0, -1);
  // A device reset queues the level's sun again, giving one light.
  NotifyResetDevice();
  EXPECT_EQ(render->GetLightCount(), 1) << "the sun is queued again";
  GfxLight lamp;
  while (render->GetLightCount() < 30) {
    render->AddLight(lamp);
  }
  // With 30 lights already queued, OnResetDevice adds no sun.
  level.OnResetDevice();
  EXPECT_EQ(render->GetLightCount(), 30) << "a full table takes no sun";
  level.OnLostDevice();
}

TEST(LevelRecord, TheListenerIsPutBackAboveTheOrigin) {
  CNAudio audio;
  audio.InitWithDevice(nullptr, nullptr);
  // The listener is first moved away, so that ResetListener is seen to set (0, 0, 5) and zero
  // velocity.
  audio.SetListenerPosition(Vec3(40, 50, 60), Vec3(1, 1, 1));
  CPLevel level;
  level.ResetListener();
  EXPECT_EQ(audio.GetListener().position, Vec3(0, 0, 5));
  EXPECT_EQ(audio.GetListener().velocity, Vec3());
}

}  // namespace
