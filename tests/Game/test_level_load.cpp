// Loading a level from its file: the sun and its shadow, the objects by
// their names, the fog border and terrain tiles, the grid, the car, and the
// refusal of damaged files before anything is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "Game/World/PCamera.h"
#include "Game/World/PLevelBranch.h"
#include "LevelLoadTestHelpers.h"
#include "MathsMatchers.h"
#include "Physics/PPhysicData.h"
#include "Render/PCamera.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderObject.h"

namespace {

std::vector<CPRef<CPGameObject>> Named(const CPLevel& level, const std::string& name) {
  std::vector<CPRef<CPGameObject>> found;
  for (const CPRef<CPGameObject>& object : level.root->objects) {
    if (object->name == name) {
      found.push_back(object);
    }
  }
  return found;
}

// Counts the objects filed in all grid cells together. This is the number of waiting objects, not
// the number of cells, which is grid.size().
size_t GridCount(const CPLevel& level) {
  size_t count = 0;
  for (const auto& cell : level.grid) {
    count += cell.size();
  }
  return count;
}

}  // namespace

class LevelLoadTest : public LevelFixture {};

// A 200 x 200 level has cells of ten units, so 200 x 0.1 = 20 per side and 20 x 20 = 400 cells and
// 400 ground tiles. The border has 4 "fogu" pieces and 64 "fog" pieces.
TEST_F(LevelLoadTest, ALevelOfTwoHundredHasItsTilesFogBorderAndGrid) {
  WriteLevel("square", LevelOfSize(200, 200));
  CPLevel* level = LoadLevel("square");
  ASSERT_TRUE(level->root);
  EXPECT_EQ(level->gridWidth, 20);
  EXPECT_EQ(level->gridDepth, 20);
  EXPECT_EQ(level->grid.size(), 400u);
  EXPECT_EQ(Named(*level, "land").size(), 400u);
  EXPECT_EQ(Named(*level, "fogu").size(), 4u);
  const std::vector<CPRef<CPGameObject>> fog = Named(*level, "fog");
  ASSERT_EQ(fog.size(), 64u) << "16 pieces along each of the four sides";
  // Keyed by (which border, which half): the first value is 0 for pieces on the y = ±95 lines and
  // 1 for pieces on the x = ±95 lines. The second value is 1 on the positive side. The four keys
  // should each count 16.
  std::map<std::pair<int, int>, int> sides;
  float lowest = 1e9f;
  float highest = -1e9f;
  for (const CPRef<CPGameObject>& piece : fog) {
    const Vec3& p = piece->position;
    EXPECT_FLOAT_EQ(p.z, 0.2f);
    // A piece is on a north or south border when |y| is 95, which is the half size 100 less the 5
    // inset. Its place along that border is then its x.
    const bool alongX = std::fabs(std::fabs(p.y) - 95.0f) < 1e-4f;
    const bool alongY = std::fabs(std::fabs(p.x) - 95.0f) < 1e-4f;
    ASSERT_TRUE(alongX || alongY) << "a fog piece stands 5 in from an edge";
    // Across all four borders, the places along the border must run from -75 to 75. With 16 pieces
    // per border, that fixes both ends of each row.
    const float along = alongX ? p.x : p.y;
    lowest = std::min(lowest, along);
    highest = std::max(highest, along);
    ++sides[{alongX ? 0 : 1, (alongX ? p.y : p.x) > 0.0f ? 1 : 0}];
  }
  EXPECT_FLOAT_EQ(lowest, -75.0f);
  EXPECT_FLOAT_EQ(highest, 75.0f);
  for (const auto& side : sides) {
    EXPECT_EQ(side.second, 16);
  }
}

// A 95 x 40 level gives 95 x 0.1 = 9.5, cut to 9 columns, and 40 x 0.1 = 4 rows, so 36 tiles.
TEST_F(LevelLoadTest, TilesRunRowByRowAndTheColourMapSpansTheLevel) {
  WriteLevel("narrow", LevelOfSize(95, 40));
  CPLevel* level = LoadLevel("narrow");
  EXPECT_EQ(level->gridWidth, 9) << "95 x 0.1 cut to a whole number";
  EXPECT_EQ(level->gridDepth, 4);
  const std::vector<CPRef<CPGameObject>> tiles = Named(*level, "land");
  ASSERT_EQ(tiles.size(), 36u);
  std::vector<float> firstRow;
  for (const CPRef<CPGameObject>& tile : tiles) {
    // The tile's translation sits in row 3 of its world matrix. The first row of tiles is centred
    // at y = -20 + 5 = -15.
    if (std::fabs(tile->worldMatrix.m[3][1] - (-15.0f)) < 1e-4f) {
      firstRow.push_back(tile->worldMatrix.m[3][0]);
    }
  }
  std::sort(firstRow.begin(), firstRow.end());
  ASSERT_EQ(firstRow.size(), 9u);
  // Columns start at the west edge -47.5. The first centre is -47.5 + 5 = -42.5 and the ninth is
  // -42.5 + 8 x 10 = 37.5.
  EXPECT_FLOAT_EQ(firstRow.front(), -42.5f);
  EXPECT_FLOAT_EQ(firstRow.back(), 37.5f);

  // The first tile's corners map onto the colour map's corner: the level's
  // west edge is u 0 and its south edge v 1.
  auto* mesh = dynamic_cast<CPRenderObject*>(tiles.front()->renderObject.Get());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetBuffered(), SCENE_BATCHED) << "tiles go through the shared buffer";
  EXPECT_EQ(mesh->worldVertices.size(), mesh->modelVertices.size());
  EXPECT_FALSE(tiles.front()->physics) << "a tile has no body: the flat quad is the ground";
  float minU = 1e9f;
  float maxV = -1e9f;
  // tex0 is the colour-map coordinate and tex1 the detail layer. The loop finds the smallest u and
  // the largest v over the first tile's corners.
  for (const Vertex48& vertex : mesh->modelVertices) {
    minU = std::min(minU, vertex.tex0.x);
    maxV = std::max(maxV, vertex.tex0.y);
    const float du = vertex.tex1.x - std::floor(vertex.tex1.x);
    EXPECT_TRUE(du == 0.0f || du == 0.5f) << "the detail layer moves by half a texture or not at all";
  }
  // The written form traces u: the corner x -47.5 plus the half width 47.5, over the width 95,
  // gives u 0.
  EXPECT_NEAR(minU, (47.5f - 47.5f) / 95.0f, 1e-5f);
  EXPECT_NEAR(maxV, 1.0f, 1e-5f);
}

// A tile is culled by the box of its whole square, not by its centre: seen
// from straight above through a narrow lens, a point of a tile 4 units from
// its centre (and 1 from the next tile) shows that tile, and only it.
TEST_F(LevelLoadTest, AGroundTileSeenNearItsEdgeIsDrawn) {
  // Every tile's render box spans its centre ±5 in x and y, so culling sees the whole square.
  WriteLevel("square", LevelOfSize(200, 200));
  CPLevel* level = LoadLevel("square");
  const std::vector<CPRef<CPGameObject>> tiles = Named(*level, "land");
  ASSERT_EQ(tiles.size(), 400u);
  for (const CPRef<CPGameObject>& tile : tiles) {
    const Vec3 centre(tile->worldMatrix.m[3][0], tile->worldMatrix.m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(tile->renderBox.minimum.x, centre.x - 5.0f);
    EXPECT_FLOAT_EQ(tile->renderBox.maximum.y, centre.y + 5.0f);
  }
  // The camera looks straight down at (9, 5). That point lies on the tile centred at (5, 5), which
  // spans x 0..10, 4 units from that tile's centre and 1 unit short of the next tile at x 10.
  CPRef<CPPerspectiveCamera> camera(new CPPerspectiveCamera());
  camera->fieldOfView = 0.1f;
  camera->nearDistance = 1.0f;
  camera->farDistance = 100.0f;
  camera->eye = Vec3(9.0f, 5.0f, 10.0f);
  camera->lookAt = Vec3(9.0f, 5.0f, 0.0f);
  camera->up = Vec3(0, 1, 0);
  // Both dirty flags are raised so that UpdateMatrices rebuilds the projection and the view from
  // the fields just set.
  camera->projectionDirty = camera->viewDirty = true;
  camera->UpdateMatrices();
  level->root->Render(*camera);

  auto* mesh = dynamic_cast<CPRenderObject*>(tiles.front()->renderObject.Get());
  ASSERT_NE(mesh, nullptr);
  // Render files the objects that pass culling into per-material batches for the frame. Exactly
  // one entry under the tiles' material means exactly one tile was kept.
  CPIVBlock* batch = render->GetRenderBlock()->FindFrameBatch(mesh->GetMaterial().Get());
  ASSERT_NE(batch, nullptr) << "the tile under the view is drawn";
  ASSERT_EQ(batch->objects.size(), 1u);
  const CPGameObject* shown = nullptr;
  // The batch holds scene objects, so each tile's scene object is compared to find which tile was
  // drawn.
  for (const CPRef<CPGameObject>& tile : tiles) {
    if (tile->GetSceneObject() == batch->objects.front().Get()) {
      shown = tile.Get();
    }
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_FLOAT_EQ(shown->worldMatrix.m[3][0], 5.0f);
  EXPECT_FLOAT_EQ(shown->worldMatrix.m[3][1], 5.0f);
  // Empties the frame batches that Render filled.
  render->GetRenderBlock()->ClearFrame();
}

// Values are position x, y, z, then rotation x, y, z, w, then three more values.
TEST_F(LevelLoadTest, ObjectsAreSortedByTheirNames) {
  LevelFileData file = LevelOfSize(200, 200);
  AddObject(file, "rock", Vec3(1, 2, 0));
  AddObject(file, "rock27", Vec3(3, 4, 0));
  file.objects.push_back({"chk05_gate", {12.5f, -3, 0, 0.1f, 0.2f, 0.3f, 0.9f, 0, 0, 0}});
  AddObject(file, "chk05", Vec3(20, 20, 0));
  AddObject(file, "src_north12", Vec3(7, 8, 9));
  AddObject(file, "srcA", Vec3(1, 1, 1));
  file.objects.push_back({"player", {10, 10, 99, 0, 0, 0, 1, 0, 0, 0}});
  file.objects.push_back({"player2", {-30, 40, 99, 0, 0, 0.7071068f, 0.7071068f, 0, 0, 0}});
  AddObject(file, "1234", Vec3(50, 50, 0));
  AddObject(file, "chk99999999999_gate", Vec3(0, 0, 0));
  WriteLevel("named", file);
  CPLevel* level = LoadLevel("named");

  // Records are read in file order, so checkpoint 0 comes from chk05_gate and checkpoint 1 from
  // plain chk05. The chk99999999999_gate record is dropped.
  ASSERT_EQ(level->checkpoints.size(), 2u) << "the checkpoint whose number no integer holds is left out";
  EXPECT_EQ(level->checkpoints[0].text, "05");
  EXPECT_EQ(level->checkpoints[0].number, 5);
  EXPECT_FALSE(level->checkpoints[0].object->visible) << "checkpoints wait hidden";
  // The file stores (0.1, 0.2, 0.3, 0.9), and the checkpoint is expected to hold the conjugate.
  EXPECT_TRUE(Near(level->checkpoints[0].object->orientation, Quat(-0.1f, -0.2f, -0.3f, 0.9f)))
      << "stored rotations have their vector part negated";
  EXPECT_EQ(level->checkpoints[1].text, "");
  EXPECT_EQ(level->checkpoints[1].number, 0);

  // src_north12 is keyed "north", with the digits after the name dropped. srcA gives the empty
  // key.
  ASSERT_EQ(level->enemySources.count("north"), 1u);
  EXPECT_TRUE(Near(level->enemySources["north"], Vec3(7, 8, 9)));
  EXPECT_EQ(level->enemySources.count(""), 1u) << "srcA has the empty key";

  EXPECT_EQ(Named(*level, "rock").size(), 2u) << "rock and rock27 both load rock.rdf";
  EXPECT_EQ(Named(*level, "stand-in").size(), 1u) << "a name of digits only loads the substitute";

  ASSERT_TRUE(level->player);
  // player2 comes after player in the file and replaces it. The stored z of 99 becomes the fixed
  // height 2.5.
  EXPECT_TRUE(Near(level->player->position, Vec3(-30, 40, 2.5f))) << "the last player wins, at height 2.5";
  EXPECT_TRUE(Near(level->player->orientation, Quat(0, 0, 0.7071068f, 0.7071068f)))
      << "the player's rotation is taken as stored";
}

// With no player record, the start depends on the level's name. level7, 300 wide, starts at (100,
// -100).
TEST_F(LevelLoadTest, DefaultStartsGoByNameAndStayInsideSmallLevels) {
  WriteLevel("level7", LevelOfSize(300, 300));
  EXPECT_TRUE(Near(LoadLevel("level7")->player->position, Vec3(100, -100, 2.5f)));
  // The loaded level is deleted and garbage collected before the second load, so the second
  // LoadLevel builds a new current level.
  delete CPLevel::GetInstance();
  IPMMObject::CollectGarbage();
  WriteLevel("level1", LevelOfSize(100, 300));
  EXPECT_TRUE(Near(LoadLevel("level1")->player->position, Vec3(0, 0, 2.5f)))
      << "(100, 100) lies outside a level 100 wide: the car starts at the centre";
}

// A damaged "player" record: a start outside the level or no number at all
// starts the car at the centre, where the ground is; a rotation that is no
// rotation leaves it facing as the level's axes do.
TEST_F(LevelLoadTest, AGivenStartOffTheLevelStartsTheCarAtItsCentre) {
  // A 60 x 60 level spans -30..30, so x 45 and (200, 200) lie off it. Every bad rotation, whether
  // all zero, NaN or 1e20 in each part, is expected to give the identity orientation and a finite
  // camera yaw.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* what;
    float x, y;
    Quat rotation;
    Vec3 position;
  } cases[] = {
      {"beside the level", 45.0f, 0.0f, Quat(0, 0, 0, 1), Vec3(0, 0, 2.5f)},
      {"far off", 200.0f, 200.0f, Quat(0, 0, 0, 1), Vec3(0, 0, 2.5f)},
      {"no number", nan, 0.0f, Quat(0, 0, 0, 1), Vec3(0, 0, 2.5f)},
      {"inside, no rotation", 10.0f, -5.0f, Quat(0, 0, 0, 0), Vec3(10, -5, 2.5f)},
      {"inside, a rotation of no numbers", 10.0f, -5.0f, Quat(nan, 0, 0, 1), Vec3(10, -5, 2.5f)},
      {"inside, a rotation too large to measure", 10.0f, -5.0f, Quat(1e20f, 1e20f, 1e20f, 1e20f), Vec3(10, -5, 2.5f)},
  };
  for (const auto& c : cases) {
    LevelFileData file = LevelOfSize(60, 60);
    file.objects.push_back({"player", {c.x, c.y, 0, c.rotation.x, c.rotation.y, c.rotation.z, c.rotation.w, 0, 0, 0}});
    WriteLevel("start", file);
    CPLevel* level = LoadLevel("start");
    ASSERT_TRUE(level->player) << c.what;
    EXPECT_TRUE(Near(level->player->position, c.position)) << c.what;
    EXPECT_TRUE(Near(level->player->orientation, Quat(0, 0, 0, 1))) << c.what;
    EXPECT_TRUE(std::isfinite(level->camera->yaw)) << c.what;
    // Each case rewrites the same "start" file, so the previous level is deleted and collected
    // first.
    delete level;
    IPMMObject::CollectGarbage();
  }
}

// A record placed or turned by a value that is no number (a damaged file) is
// left out with a log line: the tree around the rest keeps a box, and the
// rest of the level is built.
TEST_F(LevelLoadTest, ARecordPlacedByNoNumberIsLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The damaged value index is 0 (x), 1 (y, set to infinity), 3 (rotation x) or 6 (rotation w).
  // Each pass damages one value in three records: a tree object, a checkpoint and a grid object.
  for (const size_t value : {0u, 1u, 3u, 6u}) {
    LogRecorder log;
    LevelFileData file = LevelOfSize(200, 200);
    for (const char* name : {"rock", "chk01", "crate"}) {
      LevelFileObject bad{name, {40, 40, 0, 0, 0, 0, 1, 0, 0, 0}};
      // Index 1 gets infinity and the others NaN, so both kinds of non-number are covered.
      bad.values[value] = value == 1 ? inf : nan;
      file.objects.push_back(bad);
    }
    AddObject(file, "rock", Vec3(10, 10, 0));
    AddObject(file, "chk01", Vec3(-20, 0, 0));
    WriteLevel("damaged", file);
    bool loaded = false;
    CPLevel* level = LoadLevel("damaged", &loaded);
    ASSERT_TRUE(loaded) << value;
    ASSERT_EQ(Named(*level, "rock").size(), 1u) << value;
    EXPECT_TRUE(Near(Named(*level, "rock")[0]->position, Vec3(10, 10, 0))) << value;
    EXPECT_EQ(level->checkpoints.size(), 1u) << value;
    // The only grid object is the damaged crate, so a grid count of zero shows it was dropped.
    EXPECT_EQ(GridCount(*level), 0u) << value << ": the crate is left out";
    ASSERT_TRUE(level->root) << value;
    EXPECT_TRUE(std::isfinite(level->root->box.minimum.x) && std::isfinite(level->root->box.maximum.y)) << value;
    // At least one line with the "Level: " prefix is expected for each of the three dropped
    // records.
    EXPECT_EQ(log.WithPrefix("Level: ").size() >= 3, true) << value << ": each is logged";
    delete level;
    IPMMObject::CollectGarbage();
  }
}

// Crates are filed in the grid. (-95, -95) gives (5/10, 5/10) and falls in cell (0, 0). (99.9, 0)
// gives (199.9/10, 100/10) and falls in cell (19, 10).
TEST_F(LevelLoadTest, ObjectsWithMassWaitInTheGridAndTheRestJoinTheTree) {
  LevelFileData file = LevelOfSize(200, 200);
  AddObject(file, "crate", Vec3(-95, -95, 1));
  AddObject(file, "crate", Vec3(99.9f, 0, 1));
  AddObject(file, "rock", Vec3(5, 5, 0));
  WriteLevel("mass", file);
  CPLevel* level = LoadLevel("mass");
  EXPECT_TRUE(Named(*level, "box").empty()) << "crates never join the tree";
  EXPECT_EQ(Named(*level, "rock").size(), 1u);
  EXPECT_EQ(GridCount(*level), 2u);
  EXPECT_EQ(level->GridCell(0, 0)->size(), 1u);
  EXPECT_EQ(level->GridCell(19, 10)->size(), 1u);
  EXPECT_TRUE(level->activeObjects.empty()) << "nothing is in play before the frame runs";
  for (const auto& cell : level->grid) {
    for (const CPRef<CPGameObject>& crate : cell) {
      // A crate waiting in a grid cell has a physics record but no simulated body.
      EXPECT_FALSE(crate->physics->HasBody()) << "a waiting crate has no body";
    }
  }
}

// The file holds two lights, so one entry is added to furtherLights beyond the first.
TEST_F(LevelLoadTest, TheSunComesFromTheFileOrStraightDown) {
  LevelFileData file = LevelOfSize(100, 100);
  file.lightCount = 2;
  // The three low bytes 0xFF, 0x80 and 0x40 become 255, 128 and 64 over 256. The top byte is not
  // used, since diffuse.w is 1.
  file.lightColour = 0x12FF8040u;
  file.lightMatrix = LevelLightMatrixFor(Vec3(0.6f, 0.0f, -0.8f));
  file.furtherLights.resize(1);
  WriteLevel("sunny", file);
  CPLevel* level = LoadLevel("sunny");
  EXPECT_EQ(level->sunLight.type, GFX_LIGHT_DIRECTIONAL);
  EXPECT_TRUE(Near(level->sunLight.direction, Vec3(0.6f, 0.0f, -0.8f), 1e-5f));
  EXPECT_FLOAT_EQ(level->sunLight.diffuse.x, 255.0f / 256.0f) << "colours are divided by 256";
  EXPECT_FLOAT_EQ(level->sunLight.diffuse.y, 128.0f / 256.0f);
  EXPECT_FLOAT_EQ(level->sunLight.diffuse.z, 64.0f / 256.0f);
  EXPECT_FLOAT_EQ(level->sunLight.diffuse.w, 1.0f);
  EXPECT_EQ(CPGameObject::shadowMatrix, &level->shadowMatrix) << "boxes grow by the level's shadow";
  // A point above the ground falls along the sun onto it.
  const Vec4 shadow = Vec4Transform(Vec4(0, 0, 8, 1), level->shadowMatrix);
  EXPECT_NEAR(shadow.z / shadow.w, 0.0f, 1e-4f);
  EXPECT_NEAR(shadow.x / shadow.w, 6.0f, 1e-3f);
  delete level;
  // Deleting the level resets the global shadow-matrix pointer that the load set.
  EXPECT_EQ(CPGameObject::shadowMatrix, nullptr);

  WriteLevel("dark", LevelOfSize(100, 100));
  level = LoadLevel("dark");
  EXPECT_TRUE(Near(level->sunLight.direction, Vec3(0, 0, -1))) << "without a light the sun stands overhead";
}

// Three ways a load fails: a file cut 2 bytes short, a level of zero width even though it has a
// rock, and a missing file.
TEST_F(LevelLoadTest, ADamagedOrMissingFileBuildsNothing) {
  std::vector<uint8_t> bytes = WriteLevelFile(LevelOfSize(200, 200));
  bytes.resize(bytes.size() - 2);
  folder->WriteBytes("Data/Levels/cut.lvl", bytes);
  LevelFileData zero = LevelOfSize(0, 200);
  AddObject(zero, "rock", Vec3());
  WriteLevel("flat", zero);
  for (const char* name : {"cut", "flat", "missing"}) {
    // loaded starts true, so a false value can only come from LoadLevel.
    bool loaded = true;
    CPLevel* level = LoadLevel(name, &loaded);
    EXPECT_FALSE(loaded) << name;
    EXPECT_FALSE(level->player) << name;
    EXPECT_FALSE(level->camera) << name;
    EXPECT_FALSE(level->root) << name;
    EXPECT_TRUE(level->grid.empty()) << name;
    EXPECT_EQ(physics->GetWorld(), nullptr) << name << ": no simulator was made";
    delete level;
    IPMMObject::CollectGarbage();
  }
}

TEST_F(LevelLoadTest, TheCarStandsOnItsWheelsWithTheFirstWeaponInHand) {
  data->committedCar.weapons = {"", "lgun", "hmgun"};
  LevelFileData file = LevelOfSize(200, 200);
  // The rotation (0, 0, 1, 0) is a valid unit quaternion, a half turn about z, unlike the all-zero
  // case that is expected to fall back to the identity.
  file.objects.push_back({"player", {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}});
  WriteLevel("car", file);
  CPLevel* level = LoadLevel("car");
  CPPlayer& player = *level->player;
  // Slot 0 names no weapon, so the first weapon in hand is slot 1, "lgun".
  EXPECT_EQ(player.weaponSlot, 1) << "the first slot that names a weapon";
  ASSERT_TRUE(player.weaponModel);
  EXPECT_EQ(player.weaponModel->name, "lgun");
  EXPECT_TRUE(player.weaponModel->visible);
  // SelectWeapon reads weaponSlot, so the slot is set first. It is expected to hide the previous
  // model and show "hmgun".
  player.weaponSlot = 2;
  player.SelectWeapon();
  EXPECT_FALSE(player.FindChild("lgun")->visible) << "the weapon put away is hidden";
  EXPECT_EQ(player.weaponModel->name, "hmgun");
  EXPECT_TRUE(player.car) << "the car has its vehicle";
  ASSERT_TRUE(player.physics);
  EXPECT_NE(player.physics->rigidBody, NO_PHYSICS_HANDLE);
  EXPECT_EQ(player.physics->sensors.size(), 1u) << "the probe is the level's one sensor of its own";
  EXPECT_TRUE(physics->IsMoving(&player));
  // Turned half round, the car faces +y: the camera looks that way.
  EXPECT_NEAR(level->camera->yaw, 1.5707964f, 1e-4f);
  EXPECT_FLOAT_EQ(player.armour, 100.0f) << "the equipment was fitted";
}
