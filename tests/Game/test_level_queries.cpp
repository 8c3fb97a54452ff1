// The level's queries: segments against the tree, the car, the active
// objects and the enemies near the car; spheres against all of them and the
// grid round the car; and the enemies between two lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/World/PLevel.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PPlayer.h"
#include "Game/World/PRayQuery.h"
#include "LevelTestHelpers.h"
#include "MathsMatchers.h"

namespace {

using Objects = std::vector<CPRef<CPGameObject>>;

// Each test starts with a 200 x 200 level whose grid is made, with no tree and no car until a test
// sets them.
class LevelQueryTest : public ::testing::Test {
 protected:
  LevelQueryTest() {
    level = std::make_unique<CPLevel>();
    level->sizeX = level->sizeY = 200.0f;
    level->MakeGrid();
  }
  ~LevelQueryTest() override {
    // The level is reset before the garbage collection, so the objects it referenced can be
    // collected.
    level.reset();
    IPMMObject::CollectGarbage();
  }

  // The car: a 2 x 4 x 1 box at its position.
  void PlaceCar(const Vec3& at) { PlaceBoxCar(*level, at); }

  void SetTree(const Objects& objects) {
    level->root = new CPLevelBranch();
    level->root->SetObjects(objects);
    // SetObjects hands the objects to a new root branch, and Build(0) builds the tree from them.
    level->root->Build(0);
  }

  // The direction is normalised so that length is the segment's length in world units.
  static CPRayQuery Segment(const Vec3& from, const Vec3& direction, float length) {
    CPRayQuery query;
    query.origin = from;
    query.direction = Vec3Normalize(direction);
    query.length = length;
    return query;
  }

  // Returns "nothing" when the query hit no object.
  static std::string HitName(const CPRayQuery& query) { return query.hitObject ? query.hitObject->name : "nothing"; }

  std::unique_ptr<CPLevel> level;
};

TEST_F(LevelQueryTest, FarFromTheCarOnlyTheTreeIsTested) {
  // Along +y at x = 300: a moving object and an enemy lie before the tree's
  // wall. With the car far away they are out of play and passed through.
  SetTree({MakePlacedBox("wall", Vec3(300, 10, 0))});
  level->activeObjects.push_back(MakePlacedBox("crate", Vec3(300, -10, 0)));
  level->AddEnemyObject(MakePlacedBox("enemy", Vec3(300, -15, 0)));
  const struct {
    Vec3 car;
    const char* hit;
    const char* what;
  } cases[] = {
      {Vec3(0, 0, 0), "wall", "more than 80 beyond the car's reach: the tree only"},
      {Vec3(200, 0, 0), "wall", "still out of reach on x"},
      {Vec3(225, 0, 0), "enemy", "within reach: the nearest of all"},
  };
  // From the segment at x = 300, a car at 200 is 100 away and one at 225 is 75 away. Only the car
  // at 225 brings the crate at y -10 and the enemy at y -15 into play. The enemy is nearest along
  // +y from y -30.
  for (const auto& c : cases) {
    PlaceCar(c.car);
    CPRayQuery query = Segment(Vec3(300, -30, 0), Vec3(0, 1, 0), 60);
    EXPECT_TRUE(level->IntersectRay(query)) << c.what;
    EXPECT_EQ(HitName(query), c.hit) << c.what;
    // A hit shortens length to the hit distance, so origin + direction x length is expected to
    // equal hitPoint.
    EXPECT_TRUE(Near(query.hitPoint, query.origin + query.direction * query.length)) << "hitPoint at the hit";
  }
}

TEST_F(LevelQueryTest, OnlyTheQueryWithThePlayerHitsTheCar) {
  PlaceCar(Vec3(0, 0, 0));
  SetTree({MakePlacedBox("wall", Vec3(0, 20, 0))});
  CPRayQuery shot = Segment(Vec3(0, -20, 0), Vec3(0, 1, 0), 60);
  EXPECT_TRUE(level->IntersectRay(shot));
  EXPECT_EQ(HitName(shot), "wall") << "the player's own shots pass through the car";
  CPRayQuery sight = Segment(Vec3(0, -20, 0), Vec3(0, 1, 0), 60);
  EXPECT_TRUE(level->IntersectRayWithPlayer(sight, true));
  EXPECT_EQ(HitName(sight), "PLAYER");
  EXPECT_EQ(sight.hitOwner.Get(), level->player.Get());
  // The car box is 4 long in y, so it spans y -2..2. From y -20 the ray meets it after 18.
  EXPECT_NEAR(sight.length, 18.0f, 1e-4f);

  // The car ignored by a query that starts inside it: the wall behind is hit.
  CPRayQuery fromInside = Segment(Vec3(0, 0, 0), Vec3(0, 1, 0), 60);
  // Setting ignored to the car lets a ray that starts inside the car reach the wall behind it.
  fromInside.ignored = CPRef<CPGameObject>(level->player.Get());
  EXPECT_TRUE(level->IntersectRayWithPlayer(fromInside, true));
  EXPECT_EQ(HitName(fromInside), "wall");
}

TEST_F(LevelQueryTest, EnemiesAreSeenOnlyWhenAskedFor) {
  PlaceCar(Vec3(0, -40, 0));
  level->AddEnemyObject(MakePlacedBox("enemy", Vec3(0, 0, 0)));
  // On the ray from y -20, the enemy at y 0 comes before the crate at y 10.
  level->activeObjects.push_back(MakePlacedBox("crate", Vec3(0, 10, 0)));
  CPRayQuery withEnemies = Segment(Vec3(0, -20, 0), Vec3(0, 1, 0), 60);
  level->IntersectRayWithPlayer(withEnemies, true);
  EXPECT_EQ(HitName(withEnemies), "enemy");
  CPRayQuery without = Segment(Vec3(0, -20, 0), Vec3(0, 1, 0), 60);
  level->IntersectRayWithPlayer(without, false);
  EXPECT_EQ(HitName(without), "crate") << "withEnemies false passes through enemies";
  CPRayQuery shot = Segment(Vec3(0, -20, 0), Vec3(0, 1, 0), 60);
  level->IntersectRay(shot);
  EXPECT_EQ(HitName(shot), "enemy") << "the player's shots hit enemies";
}

TEST_F(LevelQueryTest, AMissLeavesTheQueryAndEndsHitPointAtTheSegmentsEnd) {
  PlaceCar(Vec3(0, 0, 0));
  SetTree({MakePlacedBox("wall", Vec3(50, 50, 0))});
  level->activeObjects.push_back(MakePlacedBox("crate", Vec3(-30, 0, 0)));
  // Both entry points are checked with a segment at x = 10. It runs from y -20 to 20 and passes
  // the car box (x -1..1), the crate at x -30 and the wall at (50, 50).
  for (bool withPlayer : {false, true}) {
    CPRayQuery query = Segment(Vec3(10, -20, 0), Vec3(0, 1, 0), 40);
    // hitPlane is preset so the test can see that a miss leaves it unchanged.
    query.hitPlane = Plane(1, 2, 3, 4);
    const bool hit = withPlayer ? level->IntersectRayWithPlayer(query, true) : level->IntersectRay(query);
    EXPECT_FALSE(hit);
    EXPECT_EQ(query.length, 40.0f);
    EXPECT_FALSE(query.hitObject || query.hitOwner);
    EXPECT_EQ(query.hitPlane, Plane(1, 2, 3, 4));
    EXPECT_TRUE(Near(query.hitPoint, Vec3(10, 20, 0))) << "the segment's end";
  }
}

TEST_F(LevelQueryTest, AnySegmentAnswersWithoutACar) {
  SetTree({MakePlacedBox("wall", Vec3(0, 20, 0))});
  // The crate and the enemy lie before the wall on the path. Without a car, only the tree is
  // expected to be tested.
  level->activeObjects.push_back(MakePlacedBox("crate", Vec3(0, 0, 0)));
  level->AddEnemyObject(MakePlacedBox("enemy", Vec3(0, 5, 0)));
  for (bool withPlayer : {false, true}) {
    CPRayQuery query = Segment(Vec3(0, -20, 0), Vec3(0, 1, 0), 60);
    const bool hit = withPlayer ? level->IntersectRayWithPlayer(query, true) : level->IntersectRay(query);
    EXPECT_TRUE(hit);
    EXPECT_EQ(HitName(query), "wall") << "a level whose load failed has no car: its tree answers";
  }
}

TEST_F(LevelQueryTest, TheSphereFindsTreeCarActiveGridAndEnemiesInThatOrder) {
  PlaceCar(Vec3(0, 0, 0));
  SetTree({MakePlacedBox("rock", Vec3(3, 0, 0))});
  level->activeObjects.push_back(MakePlacedBox("crate", Vec3(0, 3, 0)));
  level->activeObjects.push_back(MakePlacedBox("far crate", Vec3(0, 30, 0)));
  ASSERT_TRUE(level->AddToGrid(MakePlacedBox("barrel", Vec3(-3, 0, 0))));
  level->AddEnemyObject(MakePlacedBox("enemy", Vec3(0, -3, 0)));
  // found starts with one entry. FindObjectsNear appends and is not expected to clear what is
  // already there.
  Objects found{MakePlacedBox("earlier", Vec3(99, 99, 0))};
  level->FindObjectsNear(Vec3(0, 0, 0), 2.5f, found);
  // Expected order: tree, car, active, grid, enemies. The "far crate" 30 away stays out.
  EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"earlier", "rock", "PLAYER", "crate", "barrel", "enemy"}));
}

TEST_F(LevelQueryTest, TheGridIsSearchedRoundTheCarNotRoundTheSphere) {
  // The objects at (-85, -85) and (85, 85) fall in cells (1, 1) and (18, 18).
  ASSERT_TRUE(level->AddToGrid(MakePlacedBox("near the car", Vec3(-85, -85, 0))));
  ASSERT_TRUE(level->AddToGrid(MakePlacedBox("far from the car", Vec3(85, 85, 0))));
  const struct {
    Vec3 car;
    Vec3 centre;
    std::vector<std::string> found;
    const char* what;
  } cases[] = {
      {Vec3(-90, -90, 0), Vec3(-85, -85, 0), {"near the car"}, "beside the car"},
      {Vec3(-90, -90, 0), Vec3(85, 85, 0), {}, "an object far from the car is out of play"},
      {Vec3(0, 0, 0), Vec3(85, 85, 0), {"far from the car"}, "80 from the car and the cell beyond it"},
  };
  for (const auto& c : cases) {
    PlaceCar(c.car);
    Objects found;
    // The third case has the car at the centre while the sphere sits at (85, 85). The object there
    // is still found, because the grid is searched around the car's place.
    level->FindObjectsNear(c.centre, 2.0f, found);
    EXPECT_EQ(NamesOf(found), c.found) << c.what;
  }
  // Without a car the grid is not searched, even when the sphere sits on a filed object.
  level->player = nullptr;
  Objects found;
  level->FindObjectsNear(Vec3(-85, -85, 0), 2.0f, found);
  EXPECT_TRUE(found.empty()) << "without a car the grid is not searched";
}

TEST_F(LevelQueryTest, EnemiesBetweenLinesLieStrictlyOnTheirSides) {
  for (const auto& [name, at] : std::vector<std::pair<const char*, Vec3>>{
           {"on A", Vec3(0, -1, 0)}, {"inside", Vec3(1, -1, 0)}, {"on B", Vec3(1, 0, 0)}, {"outside", Vec3(-1, -1, 0)},
           {"inside too", Vec3(2, -3, 9)}}) {
    // "on A" has x 0 and "on B" has y 0. "inside too" sits at height 9, so it checks that z is
    // ignored.
    level->AddEnemyObject(MakePlacedBox(name, at));
  }
  Objects found{MakePlacedBox("earlier", Vec3())};
  // A: x > 0; B: y < 0.
  level->FindEnemiesBetweenLines(Vec3(1, 0, 0), Vec3(0, 1, 0), found);
  // Results are appended after "earlier". Points exactly on a line and the point at x -1 are not
  // expected.
  EXPECT_EQ(NamesOf(found), (std::vector<std::string>{"earlier", "inside", "inside too"}));
}

}  // namespace
