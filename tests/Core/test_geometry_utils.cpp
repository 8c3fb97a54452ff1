// Ray-plane distance, the point-in-triangle test behind every box ray test,
// and the guarded trigonometry.
#include <cmath>

#include <gtest/gtest.h>

#include "Core/GeometryUtils.h"

// RayPlaneDistance gives the ray parameter t at which origin + t * direction meets the plane, and
// -1 when the ray runs along the normal, is parallel or has a NaN direction.
TEST(GeometryUtils, RayPlaneDistance) {
  const Plane ground(0, 0, 1, 0);
  EXPECT_FLOAT_EQ(RayPlaneDistance(Vec3(0, 0, 10), Vec3(0, 0, -1), ground), 10.0f);
  EXPECT_FLOAT_EQ(RayPlaneDistance(Vec3(0, 0, 10), Vec3(0, 0, 1), ground), -1.0f)
      << "a ray running along the normal does not face the plane";
  EXPECT_FLOAT_EQ(RayPlaneDistance(Vec3(0, 0, 10), Vec3(1, 0, 0), ground), -1.0f) << "a parallel ray never meets it";
  // With the origin at z = -3 heading down, the plane z = 0 lies behind it: -3 - t = 0 gives t =
  // -3, which comes back as it is rather than as -1.
  EXPECT_FLOAT_EQ(RayPlaneDistance(Vec3(0, 0, -3), Vec3(0, 0, -1), ground), -3.0f)
      << "a plane behind the origin gives a negative distance for the caller to reject";
  // Worked: 4 * (10 - 2t) - 8 = 0 gives t = 4, so the answer counts steps of the direction (length
  // 2) rather than metres, and the plane's coefficients are used unscaled.
  EXPECT_FLOAT_EQ(RayPlaneDistance(Vec3(0, 0, 10), Vec3(0, 0, -2), Plane(0, 0, 4, -8)), 4.0f)
      << "the distance is in units of the direction and the plane need not be normalised";
  EXPECT_FLOAT_EQ(RayPlaneDistance(Vec3(0, 0, 10), Vec3(0, 0, NAN), ground), -1.0f) << "a NaN direction is no hit";
}

// SafeAcos and SafeAsin must give the angle at the nearer end of [-1, 1] for an argument outside
// it, and the plain std result inside it.
TEST(GeometryUtils, GuardedTrigonometry) {
  // EXPECT_EQ rather than a float comparison: the angle must come out as exactly 0, the value at a
  // cosine of 1.
  EXPECT_EQ(SafeAcos(1.0000001f), 0.0f) << "a cosine rounded past 1 gives 0, not NaN";
  EXPECT_FLOAT_EQ(SafeAcos(-1.5f), MATHS_PI);
  EXPECT_FLOAT_EQ(SafeAcos(0.5f), std::acos(0.5f));
  EXPECT_FLOAT_EQ(SafeAsin(1.0000001f), MATHS_PI / 2);
  EXPECT_FLOAT_EQ(SafeAsin(-2.0f), -MATHS_PI / 2);
  EXPECT_FLOAT_EQ(SafeAsin(0.5f), std::asin(0.5f));
  EXPECT_EQ(AbsFloat(-2.5f), 2.5f);
  EXPECT_EQ(AbsFloat(3.0f), 3.0f);
}

namespace {

// A named triangle, so that each failure message says which shape failed.
struct Triangle {
  const char* name;
  Vec3 a, b, c;
};

// Triangles in every orientation and winding, including ones whose centre lies
// straight below or above a corner in the projection used for the test, and
// ones with an edge that is vertical in that projection.
const Triangle TRIANGLES[] = {
    {"flat, corner above the centre", Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(1, 2, 0)},
    {"flat, corner below the centre", Vec3(0, 2, 0), Vec3(2, 2, 0), Vec3(1, 0, 0)},
    {"flat, reversed winding", Vec3(1, 2, 0), Vec3(2, 0, 0), Vec3(0, 0, 0)},
    {"flat, vertical edge", Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 2, 0)},
    {"upright, facing y", Vec3(0, 5, 0), Vec3(3, 5, 0), Vec3(1, 5, 4)},
    {"upright, facing x", Vec3(-2, 0, 0), Vec3(-2, 3, 1), Vec3(-2, 1, 4)},
    {"tilted", Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
    {"tilted, far from the origin", Vec3(100, 40, 7), Vec3(103, 41, 9), Vec3(99, 44, 12)},
    {"long and thin", Vec3(0, 0, 0), Vec3(50, 1, 0), Vec3(50, 1.5f, 0.5f)},
};

}  // namespace

TEST(GeometryUtils, CentreOfATriangleIsInsideAndBeyondACornerIsOutside) {
  for (const Triangle& t : TRIANGLES) {
    // The centroid lies strictly inside any triangle with nonzero area, whatever its winding or
    // tilt.
    const Vec3 centre = (t.a + t.b + t.c) / 3.0f;
    EXPECT_TRUE(IsPointInTriangle(centre, t.a, t.b, t.c)) << t.name << ": the centre must be inside";
    const Vec3 corners[] = {t.a, t.b, t.c};
    for (int i = 0; i < 3; ++i) {
      // Moves a tenth further along the line from the centre through the corner. Worked, first
      // triangle: centre (1, 2/3, 0), corner (0, 0, 0), beyond = (-0.1, -0.067, 0), which lies
      // outside.
      const Vec3 beyond = corners[i] + (corners[i] - centre) * 0.1f;
      EXPECT_FALSE(IsPointInTriangle(beyond, t.a, t.b, t.c)) << t.name << ": a point beyond corner " << i;
      // The corners themselves must count as inside, so the test's boundary is inclusive.
      EXPECT_TRUE(IsPointInTriangle(corners[i], t.a, t.b, t.c)) << t.name << ": corner " << i << " itself";
    }
  }
}

TEST(GeometryUtils, VerticalEdgeInTheProjection) {
  // The edge from (2, 0) to (2, 2) has one u value: interpolating along it
  // would divide 0 by 0. Points on it and around it must still be judged.
  const Vec3 a(0, 0, 0);
  const Vec3 b(2, 0, 0);
  const Vec3 c(2, 2, 0);
  // A point on an edge counts as inside, as the corners do.
  EXPECT_TRUE(IsPointInTriangle(Vec3(2, 1, 0), a, b, c)) << "a point on the vertical edge counts as inside";
  EXPECT_FALSE(IsPointInTriangle(Vec3(2, 3, 0), a, b, c)) << "above the vertical edge's top";
  EXPECT_FALSE(IsPointInTriangle(Vec3(2, -1, 0), a, b, c)) << "below the vertical edge's bottom";
  // The 0.001 margin on either side of x = 2 checks that the vertical edge is judged exactly, not
  // with a loose tolerance.
  EXPECT_FALSE(IsPointInTriangle(Vec3(2.001f, 1, 0), a, b, c)) << "just right of the vertical edge";
  EXPECT_TRUE(IsPointInTriangle(Vec3(1.999f, 1, 0), a, b, c)) << "just left of the vertical edge";
  // The slanted edge runs from (0, 0) to (2, 2), along y = x; the point (1, 1.5) has y > x and so
  // lies outside it.
  EXPECT_FALSE(IsPointInTriangle(Vec3(1, 1.5f, 0), a, b, c)) << "beyond the slanted edge";
}

TEST(GeometryUtils, PointOffThePlaneIsJudgedByItsProjection) {
  // The point is 3 above the triangle's plane, and its projection (0.5, 0.5) lies inside the
  // triangle.
  EXPECT_TRUE(IsPointInTriangle(Vec3(0.5f, 0.5f, 3), Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 2, 0)))
      << "the height above a flat triangle does not matter";
}

// Both triangles have zero area: three collinear corners, and one repeated point.
TEST(GeometryUtils, DegenerateTriangleContainsNothing) {
  // The tested point is the corner b itself, yet it must be rejected, unlike a corner of a proper
  // triangle.
  EXPECT_FALSE(IsPointInTriangle(Vec3(1, 1, 1), Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2)));
  EXPECT_FALSE(IsPointInTriangle(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0)));
}
