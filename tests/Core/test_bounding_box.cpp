// Oriented boxes (corners, faces, ray hits) and axis-aligned boxes (building,
// growing, segment and sphere tests).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Core/BoundingBox.h"
#include "MathsMatchers.h"

namespace {

constexpr float EPS = 1e-5f;

// A box of half size 1 at the origin, placed by a world matrix.
class UnitBox : public ::testing::Test {
 protected:
  // The centre has w = 1 as a point, and the half extents have w = 0 as a direction.
  CPObb box{Vec4(0, 0, 0, 1), Vec4(1, 1, 1, 0)};

  // Update rebuilds corners, planes and the world bounds from the matrix. Without it the box keeps
  // its old values.
  void Place(const Mat4& world) {
    box.worldMatrix = world;
    box.Update();
  }
  void SetUp() override { Place(Mat4()); }
};

}  // namespace

TEST(ObbShape, CornersAndWorldBoxFollowTheTable) {
  // With centre (1,2,3) and half size 1: corner 0 is the minimum (0,1,2) and corner 6 the maximum
  // (2,3,4). Corner 3 takes the minimum x and z with the maximum y, and corner 5 the maximum x and
  // z with the minimum y.
  CPObb box(Vec4(1, 2, 3, 1), Vec4(1, 1, 1, 0));
  box.Update();
  EXPECT_TRUE(Near(box.corners[6].XYZ(), Vec3(2, 3, 4))) << "corner 6 is centre + half extents";
  EXPECT_TRUE(Near(box.corners[0].XYZ(), Vec3(0, 1, 2))) << "corner 0 is centre - half extents";
  EXPECT_TRUE(Near(box.corners[3].XYZ(), Vec3(0, 3, 2)));
  EXPECT_TRUE(Near(box.corners[5].XYZ(), Vec3(2, 1, 4)));
  EXPECT_FLOAT_EQ(box.corners[6].w, 1.0f);
  EXPECT_TRUE(Near(box.worldMin, Vec3(0, 1, 2)));
  EXPECT_TRUE(Near(box.worldMax, Vec3(2, 3, 4)));
  EXPECT_STREQ(box.GetClassName(), "CPObb");
}

TEST(ObbShape, FlatBoxIsGivenAThickness) {
  // The half extents are (2, 0, -1). Both y and z are clamped to 0.001, so the world height is
  // 0.002.
  CPObb box(Vec4(0, 0, 0, 1), Vec4(2, 0, -1, 0));
  box.Update();
  EXPECT_FLOAT_EQ(box.halfExtents.y, 0.001f) << "a zero half extent becomes 0.001";
  EXPECT_FLOAT_EQ(box.halfExtents.z, 0.001f) << "a negative half extent becomes 0.001";
  EXPECT_FLOAT_EQ(box.worldMax.y - box.worldMin.y, 0.002f);
}

TEST(ObbShape, FreshBoxHasNoGarbage) {
  // The box is default-constructed and never updated.
  const CPObb box;
  for (const Plane& p : box.planes) {
    EXPECT_EQ(p, Plane()) << "planes before the first Update are zero";
  }
  EXPECT_EQ(box.worldMin, Vec3());
  EXPECT_TRUE(MatrixIsIdentity(box.worldMatrix) && MatrixIsIdentity(box.localMatrix) &&
              MatrixIsIdentity(box.ownerMatrix))
      << "the three matrices start as identity";
  CPAabb aabb;
  EXPECT_EQ(aabb.minimum, Vec3());
  EXPECT_EQ(aabb.halfSize, Vec3()) << "an axis-aligned box starts at zero, not uninitialised";
}

TEST(ObbShape, WorldMatrixPlacesCornersAndFacesPointOutward) {
  CPObb box(Vec4(0, 0, 0, 1), Vec4(1, 2, 3, 0));
  // The rotation is applied before the translation. The y half extent of 2 then lies along x and
  // the x half extent of 1 along y, which gives 10±2, ±1 and ±3 for z.
  box.worldMatrix = MatrixRotationZ(MATHS_PI / 2) * MatrixTranslation(10, 0, 0);
  box.Update();
  // Turned by 90 degrees about z, the box's x extent lies along y.
  EXPECT_TRUE(Near(box.worldMin, Vec3(8, -1, -3)));
  EXPECT_TRUE(Near(box.worldMax, Vec3(12, 1, 3)));
  const Vec3 boxCentre(10, 0, 0);
  for (int face = 0; face < CPObb::FACE_COUNT; ++face) {
    // A negative value puts the centre on the back side of each face plane.
    EXPECT_LT(PlaneDotCoord(box.planes[face], boxCentre), 0.0f) << "face " << face << " must face away from the centre";
  }
}

TEST_F(UnitBox, RayFromAboveHitsTheTopFace) {
  // The incoming 100 is the farthest distance allowed. A hit replaces it with the nearer distance.
  float nearest = 100.0f;
  Plane plane;
  // The ray goes from z = 10 down to the top face at z = 1, a distance of 9.
  ASSERT_TRUE(box.IntersectRay(Vec3(0.3f, 0.2f, 10), Vec3(0, 0, -1), nearest, plane));
  EXPECT_FLOAT_EQ(nearest, 9.0f);
  // On the plane (0,0,4,-4), any point at z = 1 gives 4 - 4 = 0.
  EXPECT_TRUE(Near(plane, Plane(0, 0, 4, -4))) << "face 5, the +z face, with its unnormalised plane";
}

TEST_F(UnitBox, HitFartherThanTheBestSoFarIsNotTaken) {
  float nearest = 5.0f;
  Plane plane(1, 2, 3, 4);
  // The hit at 9 is farther than the best so far of 5, so the call returns false and leaves both
  // outputs untouched.
  EXPECT_FALSE(box.IntersectRay(Vec3(0.3f, 0.2f, 10), Vec3(0, 0, -1), nearest, plane));
  EXPECT_EQ(nearest, 5.0f) << "no hit leaves the best distance alone";
  EXPECT_EQ(plane, Plane(1, 2, 3, 4)) << "no hit leaves the plane alone";
}

TEST_F(UnitBox, RayStartingInsideHitsNothing) {
  // The origin (0.3, 0.2, 0) lies inside the unit box for each direction tried.
  const Vec3 directions[] = {Vec3(0, 0, -1), Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3Normalize(Vec3(-1, 2, 0.5f))};
  for (const Vec3& d : directions) {
    float nearest = 100.0f;
    Plane plane;
    EXPECT_FALSE(box.IntersectRay(Vec3(0.3f, 0.2f, 0), d, nearest, plane))
        << "direction (" << d.x << ", " << d.y << ", " << d.z << ")";
    EXPECT_EQ(nearest, 100.0f);
  }
}

TEST_F(UnitBox, MirroredBoxGivesNoHitFromInside) {
  // A mirroring world matrix turns every face normal inwards, so an inside
  // origin is on the positive side of all six planes.
  Place(MatrixScaling(1, 1, -1));
  int positive = 0;
  for (const Plane& p : box.planes) {
    positive += PlaneDotCoord(p, Vec3(0.3f, 0.2f, 0)) > 0.0f ? 1 : 0;
  }
  // All six planes must have the origin on their positive side before the rest of the test means
  // anything.
  ASSERT_EQ(positive, 6) << "precondition: the mirrored box's normals point inwards";
  const Vec3 directions[] = {Vec3(0, 0, -1), Vec3(0, 0, 1), Vec3(1, 0, 0)};
  for (const Vec3& d : directions) {
    float nearest = 100.0f;
    Plane plane;
    EXPECT_FALSE(box.IntersectRay(Vec3(0.3f, 0.2f, 0), d, nearest, plane))
        << "an origin inside a mirrored box must not hit at distance 0 or at its far side";
    EXPECT_EQ(nearest, 100.0f);
  }
}

TEST_F(UnitBox, ParallelRayNeverTakesTheFaceItRunsAlong) {
  // Along x at the height of the top face: the top face's plane contains the
  // ray, the -x face is hit on its edge.
  float nearest = 100.0f;
  Plane plane;
  // At z = 1 the ray runs in the top face's plane. The -x face at x = -1 is 4 units from x = -5.
  ASSERT_TRUE(box.IntersectRay(Vec3(-5, 0, 1), Vec3(1, 0, 0), nearest, plane));
  EXPECT_FLOAT_EQ(nearest, 4.0f);
  EXPECT_TRUE(Near(plane, Plane(-4, 0, 0, -4))) << "the -x face, not the +z face the ray slides along";

  nearest = 100.0f;
  // At y = 5 the ray stays in the top face's plane but passes outside the box.
  EXPECT_FALSE(box.IntersectRay(Vec3(-5, 5, 1), Vec3(1, 0, 0), nearest, plane))
      << "a ray in the top face's plane but beside the box hits nothing";
}

TEST_F(UnitBox, NearestOfSeveralBoxesWins) {
  // The way a node tests its part boxes: one best distance carried through all.
  CPObb far(Vec4(0, 0, 0, 1), Vec4(1, 1, 1, 0));
  // The far box's top face is at z = -4, which is 14 from z = 10.
  far.worldMatrix = MatrixTranslation(0, 0, -5);
  far.Update();
  float nearest = 100.0f;
  Plane plane;
  EXPECT_TRUE(far.IntersectRay(Vec3(0, 0, 10), Vec3(0, 0, -1), nearest, plane));
  EXPECT_FLOAT_EQ(nearest, 14.0f);
  EXPECT_TRUE(box.IntersectRay(Vec3(0, 0, 10), Vec3(0, 0, -1), nearest, plane));
  EXPECT_FLOAT_EQ(nearest, 9.0f) << "the nearer box shortens the distance";
  // With nearest already at 9, the far box's hit at 14 is rejected.
  EXPECT_FALSE(far.IntersectRay(Vec3(0, 0, 10), Vec3(0, 0, -1), nearest, plane)) << "the farther box no longer counts";
  EXPECT_FLOAT_EQ(nearest, 9.0f);
}

TEST_F(UnitBox, RotatedBoxIsHitOnItsTurnedFace) {
  // Turned 45 degrees, the box shows a vertical edge toward -x at sqrt(2) from its centre at x =
  // 5. The ray meets it at 5 - sqrt(2), about 3.586.
  Place(MatrixRotationZ(MATHS_PI / 4) * MatrixTranslation(5, 0, 0));
  float nearest = 100.0f;
  Plane plane;
  ASSERT_TRUE(box.IntersectRay(Vec3(0, 0, 0), Vec3(1, 0, 0), nearest, plane));
  EXPECT_NEAR(nearest, 5.0f - std::sqrt(2.0f), 1e-5f) << "a box turned 45 degrees shows its edge at 5 - sqrt(2)";
  EXPECT_LT(plane.a, 0.0f) << "the face hit faces back toward the ray's origin";
}

TEST(AabbBuild, EmptySetOfBoxesIsEmptyUntilGrown) {
  CPAabb aabb;
  aabb.centre = Vec3(7, 7, 7);
  // An empty set leaves the sentinel bounds of ±1000000, with the minimum above the maximum.
  aabb.SetFromObbs(std::vector<CPObb>());
  EXPECT_GT(aabb.minimum.x, aabb.maximum.x) << "no boxes: minimum above maximum";
  EXPECT_EQ(aabb.minimum, Vec3(1000000, 1000000, 1000000));
  EXPECT_EQ(aabb.maximum, Vec3(-1000000, -1000000, -1000000));
  EXPECT_EQ(aabb.centre, Vec3(7, 7, 7)) << "the centre is left as it was";

  CPAabb child;
  child.minimum = Vec3(1, 2, 3);
  child.maximum = Vec3(3, 4, 5);
  // Against the inverted sentinel, the union takes the child's bounds and updates centre and
  // halfSize, giving (2,3,4) and (1,1,1).
  aabb.Union(child);
  EXPECT_EQ(aabb.minimum, Vec3(1, 2, 3)) << "the first union replaces the empty box";
  EXPECT_EQ(aabb.maximum, Vec3(3, 4, 5));
  EXPECT_EQ(aabb.centre, Vec3(2, 3, 4));
  EXPECT_EQ(aabb.halfSize, Vec3(1, 1, 1));
}

TEST(AabbBuild, FromObbsUnionAndMerge) {
  std::vector<CPObb> boxes;
  // The second box spans x 3..5 and y -2..2. Together with the unit box this gives min (-1,-2,-1),
  // max (5,2,1), centre (2,0,0) and half (3,2,1).
  boxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(1, 1, 1, 0));
  boxes.emplace_back(Vec4(4, 0, 0, 1), Vec4(1, 2, 1, 0));
  for (CPObb& b : boxes) {
    b.Update();
  }
  CPAabb aabb;
  aabb.SetFromObbs(boxes);
  EXPECT_EQ(aabb.minimum, Vec3(-1, -2, -1));
  EXPECT_EQ(aabb.maximum, Vec3(5, 2, 1));
  EXPECT_EQ(aabb.centre, Vec3(2, 0, 0));
  EXPECT_EQ(aabb.halfSize, Vec3(3, 2, 1));

  CPAabb other;
  other.minimum = Vec3(0, 0, -3);
  other.maximum = Vec3(1, 1, 0);
  CPAabb merged = aabb;
  merged.Merge(other);
  EXPECT_EQ(merged.minimum, Vec3(-1, -2, -3));
  EXPECT_EQ(merged.centre, Vec3(2, 0, 0)) << "Merge grows the bounds only";
  // After the merge z spans -3..1, so its centre is (-3 + 1) / 2 = -1.
  merged.UpdateCentre();
  EXPECT_EQ(merged.centre, Vec3(2, 0, -1));

  CPAabb single;
  single.centre = Vec3(9, 9, 9);
  single.SetFromObb(boxes[1]);
  EXPECT_EQ(single.minimum, Vec3(3, -2, -1));
  EXPECT_EQ(single.maximum, Vec3(5, 2, 1));
  EXPECT_EQ(single.centre, Vec3(9, 9, 9)) << "SetFromObb copies the bounds only";
}

TEST(AabbBuild, ShadowWidensTheBoxToTheGround) {
  CPAabb aabb;
  aabb.minimum = Vec3(0, 0, 1);
  aabb.maximum = Vec3(1, 1, 2);
  aabb.centre = Vec3(5, 5, 5);
  // Sun along (1, 0, 1): a point at height h lands h further along -x.
  aabb.IncludeShadow(MatrixShadow(Vec4(1, 0, 1, 0), Plane(0, 0, -1, 0)));
  EXPECT_TRUE(Near(aabb.minimum, Vec3(-2, 0, 0))) << "the highest corner's shadow reaches x = -2 on the ground";
  EXPECT_TRUE(Near(aabb.maximum, Vec3(1, 1, 2)));
  EXPECT_EQ(aabb.centre, Vec3(5, 5, 5)) << "the centre is left for the caller's UpdateCentre";
}

TEST(AabbBuild, ShadowPointsAtInfinityAreLeftOut) {
  CPAabb aabb;
  aabb.minimum = Vec3(0, 0, 0);
  aabb.maximum = Vec3(1, 1, 10);
  // A point light at height 10: the top corners are level with it.
  aabb.IncludeShadow(MatrixShadow(Vec4(0.5f, 0.5f, 10, 1), Plane(0, 0, 1, 0)));
  EXPECT_TRUE(std::isfinite(aabb.minimum.x) && std::isfinite(aabb.maximum.x) && std::isfinite(aabb.minimum.z))
      << "corners level with a point light have no shadow and must not make the box infinite";
}

namespace {

// The unit box spans -1..1 on each axis, with the centre updated to match.
CPAabb UnitAabb() {
  CPAabb aabb;
  aabb.minimum = Vec3(-1, -1, -1);
  aabb.maximum = Vec3(1, 1, 1);
  aabb.UpdateCentre();
  return aabb;
}

}  // namespace

TEST(AabbQuery, SegmentTests) {
  const CPAabb aabb = UnitAabb();
  struct Case {
    const char* name;
    Vec3 start;
    Vec3 direction;
    float length;
    bool expected;
  };
  // Going down from z = 5, a length of 4 just reaches z = 1, and 3.9 stops at 1.1. The diagonals
  // follow x + y = 2.5, which passes the edge where x + y is at most 2, and x + y = 1.5, which
  // crosses the box.
  const Case cases[] = {
      {"ends exactly on the top face", Vec3(0, 0, 5), Vec3(0, 0, -1), 4.0f, true},
      {"stops short of the top face", Vec3(0, 0, 5), Vec3(0, 0, -1), 3.9f, false},
      {"passes through", Vec3(0, 0, 5), Vec3(0, 0, -1), 10.0f, true},
      {"starts inside", Vec3(0.5f, 0, 0), Vec3(1, 0, 0), 0.1f, true},
      {"points away", Vec3(0, 0, 5), Vec3(0, 0, 1), 10.0f, false},
      {"passes beside, diagonally", Vec3(2.5f, 0, 0), Vec3Normalize(Vec3(-1, 1, 0)), 10.0f, false},
      {"crosses a corner region diagonally", Vec3(1.5f, 0, 0), Vec3Normalize(Vec3(-1, 1, 0)), 10.0f, true},
      {"skew line missing an edge", Vec3(-3, 2.2f, 0), Vec3Normalize(Vec3(1, -0.1f, 1)), 10.0f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(aabb.IntersectsSegment(c.start, c.direction, c.length), c.expected) << c.name;
  }
}

TEST(AabbQuery, SphereTests) {
  const CPAabb aabb = UnitAabb();
  // A radius-2 sphere from (3,0,0) touches the face at x = 1. The corner (1,1,1) is sqrt(3), about
  // 1.73205, from (2,2,2), so 1.7 misses and 1.7321 reaches it.
  EXPECT_TRUE(aabb.IntersectsSphere(Vec3(0, 0, 0), 0.0f)) << "a point inside is at distance 0";
  EXPECT_TRUE(aabb.IntersectsSphere(Vec3(3, 0, 0), 2.0f)) << "touching a face counts";
  EXPECT_FALSE(aabb.IntersectsSphere(Vec3(3, 0, 0), 1.99f));
  EXPECT_FALSE(aabb.IntersectsSphere(Vec3(2, 2, 2), 1.7f)) << "a corner is sqrt(3) away";
  EXPECT_TRUE(aabb.IntersectsSphere(Vec3(2, 2, 2), 1.7321f));
}
