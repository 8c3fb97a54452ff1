// The maths layer against hand-computed values. Later code (cameras, shadows,
// particles, the car) depends on these conventions: row vectors, translation in
// row 4, left-handed, roll-pitch-yaw order, zero stays zero when normalised.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "MathsMatchers.h"
#include "Platform/Maths.h"

namespace {

// Absolute tolerance for single coordinates; it is used where a result should land on zero
// exactly.
constexpr float EPS = 1e-5f;
constexpr float HALF_PI = MATHS_PI * 0.5f;

// The same physical rotation from a quaternion or its negation.
::testing::AssertionResult SameRotation(const Quat& a, const Quat& b) {
  // A quaternion q and its negation -q give the same rotation, so either match passes.
  if (Near(a, b) || Near(a, -b)) {
    return ::testing::AssertionSuccess();
  }
  // On failure, this repeats the comparison against a so that the failure message shows the
  // difference from a rather than from -b.
  return Near(a, b);
}

// With row vectors, row i of a rotation is the image of axis i, so each case can be written as the
// images of x, y and z. Translation is zero, and the last column stays (0, 0, 0, 1).
Mat4 RowsToMatrix(const Vec3& r0, const Vec3& r1, const Vec3& r2) {
  return Mat4(r0.x, r0.y, r0.z, 0, r1.x, r1.y, r1.z, 0, r2.x, r2.y, r2.z, 0, 0, 0, 0, 1);
}

}  // namespace

TEST(Maths, DefaultsAreZeroVectorsAndIdentityRotations) {
  EXPECT_EQ(Vec3(), Vec3(0, 0, 0)) << "a fresh vector must be initialised to zero";
  EXPECT_EQ(Plane(), Plane(0, 0, 0, 0)) << "a fresh plane (a caller's out plane) must start at zero";
  EXPECT_EQ(Quat(), Quat(0, 0, 0, 1)) << "a fresh quaternion is the identity rotation";
  EXPECT_TRUE(MatrixIsIdentity(Mat4())) << "a fresh matrix is the identity";
}

TEST(Maths, SingleAxisRotationsTurnTheLeftHandedWay) {
  struct Case {
    const char* name;
    Mat4 matrix;
    Vec3 in;
    Vec3 out;
  };
  const Case cases[] = {
      {"RotationX +90 turns y onto z", MatrixRotationX(HALF_PI), Vec3(0, 1, 0), Vec3(0, 0, 1)},
      {"RotationY +90 turns z onto x", MatrixRotationY(HALF_PI), Vec3(0, 0, 1), Vec3(1, 0, 0)},
      {"RotationY +90 turns x onto -z", MatrixRotationY(HALF_PI), Vec3(1, 0, 0), Vec3(0, 0, -1)},
      {"RotationZ +90 turns x onto y", MatrixRotationZ(HALF_PI), Vec3(1, 0, 0), Vec3(0, 1, 0)},
      {"Axis (0,0,2) normalised, +90 as RotationZ", MatrixRotationAxis(Vec3(0, 0, 2), HALF_PI), Vec3(1, 0, 0),
       Vec3(0, 1, 0)},
      {"Axis (1,0,0) +90 as RotationX", MatrixRotationAxis(Vec3(1, 0, 0), HALF_PI), Vec3(0, 1, 0),
       Vec3(0, 0, 1)},
  };
  for (const Case& c : cases) {
    // The vector is multiplied as a row on the left, in[row] x matrix, so each case checks one row
    // of the matrix.
    EXPECT_TRUE(Near(Vec3TransformCoord(c.in, c.matrix), c.out)) << c.name;
  }
}

// With a zero axis, every term built from the axis vanishes, and only cos(angle) is left on the
// diagonal: 1 for angle 0 and -1 for pi.
TEST(Maths, RotationAxisWithAZeroAxisScalesByCosine) {
  // The particle emitter builds axis (-d.y, d.x, 0) for d along z: a zero axis.
  EXPECT_TRUE(Near(MatrixRotationAxis(Vec3(0, 0, 0), 0.0f), Mat4()))
      << "angle 0 about a zero axis must be the identity (emitter pointing up)";
  // MatrixScaling(-1, -1, -1) keeps w at 1, which matches the rotation's untouched fourth row and
  // column.
  EXPECT_TRUE(Near(MatrixRotationAxis(Vec3(0, 0, 0), MATHS_PI), MatrixScaling(-1, -1, -1)))
      << "angle pi about a zero axis leaves cos(pi) on the diagonal";
}

TEST(Maths, RotationAxisCarriesZOntoADirection) {
  // The emitter cone is turned so that +z points along d: axis (-d.y, d.x, 0), angle acos(d.z).
  const Vec3 directions[] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3Normalize(Vec3(1, 2, 3)),
                             Vec3Normalize(Vec3(-3, 1, -0.5f))};
  for (const Vec3& d : directions) {
    // The axis (-d.y, d.x, 0) is z cross d, so it is perpendicular to both. For d = (1, 0, 0) the
    // axis is (0, 1, 0) and the angle is acos(0) = pi/2, and RotationY +90 turns z onto x as
    // expected.
    const Mat4 r = MatrixRotationAxis(Vec3(-d.y, d.x, 0), std::acos(d.z));
    EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(0, 0, 1), r), d)) << "direction " << d.x << " " << d.y << " " << d.z;
  }
}

TEST(Maths, YawPitchRollAppliesRollThenPitchThenYaw) {
  // Rows are the images of the x, y and z axes, worked out by turning each axis
  // by roll (about z), then pitch (about x), then yaw (about y).
  const float s60 = std::sqrt(3.0f) / 2.0f;
  struct Case {
    const char* name;
    float yaw, pitch, roll;
    Mat4 expected;
  };
  const Case cases[] = {
      {"zero", 0, 0, 0, Mat4()},
      {"yaw 90", HALF_PI, 0, 0, RowsToMatrix(Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(1, 0, 0))},
      {"pitch 90", 0, HALF_PI, 0, RowsToMatrix(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, -1, 0))},
      {"roll 90", 0, 0, HALF_PI, RowsToMatrix(Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1))},
      {"pitch 60", 0, MATHS_PI / 3, 0, RowsToMatrix(Vec3(1, 0, 0), Vec3(0, 0.5f, s60), Vec3(0, -s60, 0.5f))},
      // x: roll -> y, pitch -> z, yaw -> x.  y: roll -> -x, pitch -> -x, yaw -> z.
      // z: roll -> z, pitch -> -y, yaw -> -y.
      {"all 90", HALF_PI, HALF_PI, HALF_PI, RowsToMatrix(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, -1, 0))},
      // x: roll -> y, pitch -> y, yaw -> y.  y: roll -> -x, pitch -> -x, yaw -> -(0,0,-1) = z.
      // z: roll -> z, pitch -> z, yaw -> x.
      {"yaw 90 roll 90", HALF_PI, 0, HALF_PI, RowsToMatrix(Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0))},
      // x: roll -> x, pitch -> x, yaw -> -z.  y: pitch -> z, yaw -> x.  z: pitch -> -y.
      {"yaw 90 pitch 90", HALF_PI, HALF_PI, 0, RowsToMatrix(Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, -1, 0))},
  };
  for (const Case& c : cases) {
    // Near compares every element of the 4x4 matrix, so the zero fourth row and column of the
    // rotation are checked too.
    EXPECT_TRUE(Near(MatrixRotationYawPitchRoll(c.yaw, c.pitch, c.roll), c.expected)) << c.name;
  }
}

TEST(Maths, QuaternionToMatrixLayout) {
  // sin 45 = cos 45 = sqrt(0.5), so (0, 0, h, h) has half-angle 45 about z: a 90-degree turn. The
  // layout is (x, y, z, w) with w last, as the identity Quat(0, 0, 0, 1) shows.
  const float h = std::sqrt(0.5f);
  struct Case {
    const char* name;
    Quat q;
    Mat4 expected;
  };
  // For the 120-degree case the half-angle is 60, so w = cos 60 = 0.5, and each axis part is sin
  // 60 / sqrt(3) = 0.5. For 180 about y, w = cos 90 = 0.
  const Case cases[] = {
      {"identity", Quat(), Mat4()},
      {"90 about z", Quat(0, 0, h, h), RowsToMatrix(Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1))},
      {"90 about x", Quat(h, 0, 0, h), RowsToMatrix(Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, -1, 0))},
      {"120 about (1,1,1): x->y->z->x", Quat(0.5f, 0.5f, 0.5f, 0.5f),
       RowsToMatrix(Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0))},
      {"180 about y", Quat(0, 1, 0, 0), RowsToMatrix(Vec3(-1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, -1))},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(MatrixRotationQuaternion(c.q), c.expected)) << c.name;
  }
}

TEST(Maths, QuaternionYawPitchRollMatchesTheMatrix) {
  // Two independent formulas for the same rotation: the car model builds
  // quaternions, the renderer matrices.
  const float angles[][3] = {{0.3f, -0.7f, 1.1f}, {HALF_PI, 0, 0}, {0, HALF_PI, 0}, {0, 0, HALF_PI},
                             {2.5f, 1.2f, -2.9f}, {-MATHS_PI, 0.4f, 3.0f}};
  for (const auto& a : angles) {
    // The quaternion is turned into a matrix so that both paths meet in one representation, where
    // the sign ambiguity of quaternions does not arise.
    const Mat4 fromQuat = MatrixRotationQuaternion(QuaternionRotationYawPitchRoll(a[0], a[1], a[2]));
    EXPECT_TRUE(Near(fromQuat, MatrixRotationYawPitchRoll(a[0], a[1], a[2])))
        << "yaw " << a[0] << " pitch " << a[1] << " roll " << a[2];
  }
  // Roll pi/2 gives a half-angle of pi/4, so z = sin(pi/4) and w = cos(pi/4), both sqrt(0.5).
  EXPECT_TRUE(Near(QuaternionRotationYawPitchRoll(0, 0, HALF_PI), Quat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))))
      << "roll alone is a rotation about z";
}

TEST(Maths, QuaternionComposesLikeMatrices) {
  const Quat a = QuaternionRotationAxis(Vec3(1, 2, 3), 0.8f);
  const Quat b = QuaternionRotationAxis(Vec3(-2, 0, 1), -1.3f);
  // Comparing through matrices avoids the q/-q sign question and pins down the multiplication
  // order.
  EXPECT_TRUE(Near(MatrixRotationQuaternion(QuaternionMultiply(a, b)),
                   MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b)))
      << "QuaternionMultiply(a, b) must be the rotation a followed by b, as a x b for matrices";
  EXPECT_TRUE(Near(MatrixRotationQuaternion(a), MatrixRotationAxis(Vec3(1, 2, 3), 0.8f)))
      << "quaternion and matrix rotations about an axis turn the same way";
  // The result must be compared with the identity Quat(), which is (0, 0, 0, 1).
  EXPECT_TRUE(Near(a * QuaternionInverse(a), Quat())) << "a rotation followed by its inverse is no rotation";
  // The conjugate of (0, 0, 0, 2) is itself, and its squared length is 4, so the inverse is (0, 0,
  // 0, 2/4).
  EXPECT_TRUE(Near(QuaternionInverse(Quat(0, 0, 0, 2)), Quat(0, 0, 0, 0.5f)))
      << "the inverse divides by the squared length";
  // EXPECT_EQ demands exact zeros here, so a NaN from dividing by a zero length would fail.
  EXPECT_EQ(QuaternionInverse(Quat(0, 0, 0, 0)), Quat(0, 0, 0, 0)) << "a zero quaternion has a zero inverse";
}

// A rotation matrix's trace is 1 + 2cos(angle); for 3.0 rad that is about -0.98, so the trace is
// negative. Rotating about x, y and z in turn makes a different diagonal element the largest.
TEST(Maths, QuaternionFromMatrixRoundTripsEveryBranch) {
  // Angles near 180 degrees about each axis exercise the branches where the
  // trace is not positive.
  const Quat rotations[] = {
      QuaternionRotationAxis(Vec3(1, 2, 3), 0.8f),     QuaternionRotationAxis(Vec3(1, 0, 0), 3.0f),
      QuaternionRotationAxis(Vec3(0, 1, 0), 3.0f),     QuaternionRotationAxis(Vec3(0, 0, 1), 3.0f),
      QuaternionRotationAxis(Vec3(0.2f, 1, 0.1f), MATHS_PI), QuaternionRotationYawPitchRoll(2.5f, 1.2f, -2.9f),
  };
  for (const Quat& q : rotations) {
    // SameRotation is used because converting back may return -q, which is the same rotation.
    EXPECT_TRUE(SameRotation(QuaternionRotationMatrix(MatrixRotationQuaternion(q)), q))
        << "quaternion (" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
  }
}

TEST(Maths, QuaternionSlerpAndNormalize) {
  const Quat a = QuaternionRotationAxis(Vec3(0, 0, 1), 0.0f);
  const Quat b = QuaternionRotationAxis(Vec3(0, 0, 1), 1.0f);
  EXPECT_TRUE(Near(QuaternionSlerp(a, b, 0.5f), QuaternionRotationAxis(Vec3(0, 0, 1), 0.5f)))
      << "halfway between 0 and 1 radian is half a radian";
  // -b is the same rotation as b. Without taking the shorter arc, slerp would pass the long way
  // round and land elsewhere at t = 0.5.
  EXPECT_TRUE(Near(QuaternionSlerp(a, -b, 0.5f), QuaternionRotationAxis(Vec3(0, 0, 1), 0.5f)))
      << "slerp takes the shorter way when the target is given with the opposite sign";
  EXPECT_TRUE(Near(QuaternionSlerp(a, b, 1.0f), b)) << "t = 1 reaches the target";
  // (0, 0, 3, 4) has length 5, so each part is divided by 5.
  EXPECT_TRUE(Near(QuaternionNormalize(Quat(0, 0, 3, 4)), Quat(0, 0, 0.6f, 0.8f)));
  EXPECT_EQ(QuaternionNormalize(Quat(0, 0, 0, 0)), Quat(0, 0, 0, 0)) << "normalising zero gives zero, not NaN";
}

TEST(Maths, NormalizingZeroGivesZero) {
  EXPECT_EQ(Vec2Normalize(Vec2()), Vec2());
  EXPECT_EQ(Vec3Normalize(Vec3()), Vec3()) << "a zero vector normalises to zero, not NaN";
  EXPECT_EQ(Vec4Normalize(Vec4()), Vec4());
  // A zero normal cannot be scaled to unit length, so the whole plane, d included, comes back zero
  // rather than (0, 0, 0, 5).
  EXPECT_EQ(PlaneNormalize(Plane(0, 0, 0, 5)), Plane());
  EXPECT_TRUE(Near(Vec3Normalize(Vec3(3, 0, 4)), Vec3(0.6f, 0, 0.8f)));
  // 4 + 9 + 36 = 49, whose square root is 7 exactly.
  EXPECT_FLOAT_EQ(Vec3Length(Vec3(2, 3, 6)), 7.0f);
  EXPECT_FLOAT_EQ(Vec2Length(Vec2(3, 4)), 5.0f);
}

TEST(Maths, VectorBasics) {
  EXPECT_EQ(Vec3Cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1)) << "x cross y is z";
  // 1*4 + 2*(-5) + 3*6 = 4 - 10 + 18 = 12.
  EXPECT_FLOAT_EQ(Vec3Dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f);
  EXPECT_EQ(Vec3Lerp(Vec3(0, 0, 0), Vec3(2, 4, 8), 0.25f), Vec3(0.5f, 1, 2));
  // This is the 2-D cross product a.x*b.y - a.y*b.x, here 1*1 - 0*0 = 1.
  EXPECT_FLOAT_EQ(Vec2CCW(Vec2(1, 0), Vec2(0, 1)), 1.0f) << "positive when the second lies counter-clockwise";
  // Here (2, 4, 6) - (1, 1, 1) gives (1, 3, 5), checking the scalar operators and subtraction
  // together.
  EXPECT_EQ(Vec3(1, 2, 3) * 2.0f - Vec3(1, 1, 1) / 1.0f, Vec3(1, 3, 5));
}

TEST(Maths, TransformsOfPointsDirectionsAndHomogeneousVectors) {
  // With row vectors, p x S x T scales before it translates. (1, 2, 3) becomes (2, 4, 6), then
  // (12, 24, 36).
  const Mat4 m = MatrixScaling(2, 2, 2) * MatrixTranslation(10, 20, 30);
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(1, 2, 3), m), Vec3(12, 24, 36)))
      << "a point is scaled first, then moved (row vectors: left matrix first)";
  // TransformNormal uses only the upper 3x3, so row 4, the translation, has no effect.
  EXPECT_TRUE(Near(Vec3TransformNormal(Vec3(1, 2, 3), m), Vec3(2, 4, 6))) << "a direction ignores the translation";
  const Vec4 h = Vec3Transform(Vec3(1, 2, 3), m);
  // The fourth column of an affine matrix is (0, 0, 0, 1), so a point with implied w = 1 keeps w =
  // 1.
  EXPECT_FLOAT_EQ(h.w, 1.0f);

  // A default Mat4 is the identity, so only the last diagonal element changes, and w becomes 2 for
  // a point.
  Mat4 homogeneous;
  homogeneous.m[3][3] = 2.0f;
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(2, 4, 6), homogeneous), Vec3(1, 2, 3)))
      << "TransformCoord divides by the resulting w";
  // Vec4Transform returns the raw homogeneous result, in contrast to TransformCoord, which divides
  // by it.
  EXPECT_EQ(Vec4Transform(Vec4(2, 4, 6, 1), homogeneous), Vec4(2, 4, 6, 2))
      << "Vec4Transform keeps w and does not divide";
}

TEST(Maths, MatrixInverseAndDeterminant) {
  const Mat4 m = MatrixScaling(2, 4, 8) * MatrixTranslation(1, 2, 3);
  // The output starts zeroed, so if MatrixInverse never wrote it, the comparison with the expected
  // inverse would fail.
  Mat4 inverse = Mat4::Zero();
  float det = 0.0f;
  ASSERT_TRUE(MatrixInverse(inverse, m, &det));
  // The determinant of scaling (2, 4, 8) is 2 * 4 * 8 = 64; translation does not change it.
  EXPECT_FLOAT_EQ(det, 64.0f);
  // The translation row is -(1, 2, 3) divided by the scales (2, 4, 8): (-0.5, -0.5, -0.375).
  const Mat4 expected(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1);
  EXPECT_TRUE(Near(inverse, expected)) << "inverse of scale-then-move is move-back-then-unscale";

  // The perspective matrix adds a non-affine fourth column, so this case tests the full 4x4
  // inverse and not only the affine one.
  const Mat4 general = MatrixRotationYawPitchRoll(0.3f, -1.2f, 2.0f) * MatrixScaling(1, 3, 0.5f) *
                       MatrixTranslation(-4, 5, 6) * MatrixPerspectiveFovLH(1.0f, 1.5f, 0.5f, 100.0f);
  Mat4 generalInverse;
  ASSERT_TRUE(MatrixInverse(generalInverse, general));
  // The tolerance is looser here because the product of a general matrix and its inverse gathers
  // more rounding.
  EXPECT_TRUE(Near(general * generalInverse, Mat4(), 1e-4f)) << "M x inverse(M) is the identity";

  Mat4 inPlace = m;
  // The input is aliased with the output, so the inverse must not overwrite m before it has read
  // it all.
  ASSERT_TRUE(MatrixInverse(inPlace, inPlace)) << "the output may be the input";
  EXPECT_TRUE(Near(inPlace, expected));
}

TEST(Maths, SingularMatrixHasNoInverse) {
  // The output is preset to a recognisable matrix so that any write to it would be detected.
  Mat4 untouched = MatrixTranslation(7, 8, 9);
  // det starts non-zero so the test can show it is overwritten with 0 even when inversion fails.
  float det = 5.0f;
  EXPECT_FALSE(MatrixInverse(untouched, MatrixScaling(1, 0, 1), &det)) << "a flattening has no inverse";
  EXPECT_EQ(det, 0.0f) << "the determinant is still reported";
  EXPECT_EQ(untouched, MatrixTranslation(7, 8, 9)) << "the output is left as it was";
  // The determinant pointer is left out here, so the failing path must work without it.
  EXPECT_FALSE(MatrixInverse(untouched, Mat4::Zero()));
}

TEST(Maths, LookAtOfTheLoadingScreenCamera) {
  // Eye (0, 0, 14.5) looking at the origin with up (0, -1, 0), by hand:
  // z = (0, 0, -1), x = up x z = (1, 0, 0), y = z x x = (0, -1, 0).
  const Mat4 view = MatrixLookAtLH(Vec3(0, 0, 14.5f), Vec3(0, 0, 0), Vec3(0, -1, 0));
  // The translation row is -(x.eye, y.eye, z.eye) = (0, 0, 14.5), because z = (0, 0, -1).
  const Mat4 expected(1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 14.5f, 1);
  EXPECT_TRUE(Near(view, expected));
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(0, 0, 14.5f), view), Vec3(0, 0, 0))) << "the eye is the view origin";
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(0, 0, 0), view), Vec3(0, 0, 14.5f)))
      << "the looked-at point lies ahead on +z (left-handed)";

  // The target lies at distance |(-3, 5, -5)| = sqrt(59), about 7.68. That is why the z check
  // below uses a looser tolerance.
  const Mat4 general = MatrixLookAtLH(Vec3(3, -4, 5), Vec3(0, 1, 0), Vec3(0, 0, 1));
  const Vec3 ahead = Vec3TransformCoord(Vec3(0, 1, 0), general);
  EXPECT_NEAR(ahead.x, 0.0f, EPS);
  EXPECT_NEAR(ahead.y, 0.0f, EPS);
  EXPECT_NEAR(ahead.z, Vec3Length(Vec3(-3, 5, -5)), 1e-4f) << "the target sits on the view axis at its distance";
  // TransformNormal ignores the view's translation, so it gives the direction of world up as seen
  // in the view.
  const Vec3 above = Vec3TransformNormal(Vec3(0, 0, 1), general);
  EXPECT_GT(above.y, 0.0f) << "world up stays up in the view";
}

TEST(Maths, ProjectionMatrices) {
  const Mat4 persp = MatrixPerspectiveFovLH(HALF_PI, 2.0f, 1.0f, 101.0f);
  // cot(pi/4) = 1, so the x scale is 1/2 = 0.5 and the y scale is 1. Depth is 101/100 = 1.01, and
  // the offset is -1 * 101/100 = -1.01.
  const Mat4 expectedPersp(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0);
  EXPECT_TRUE(Near(persp, expectedPersp)) << "x scale = cot(fov/2) / aspect, depth zf/(zf-zn), w = view z";
  // At z = 1, the depth is (1 * 1.01 - 1.01) / w, with w = 1, giving 0.
  EXPECT_NEAR(Vec3TransformCoord(Vec3(0, 0, 1), persp).z, 0.0f, EPS) << "the near plane maps to depth 0";
  // At z = 101, the depth is (101 * 1.01 - 1.01) / 101 = 1.01 * 100 / 101 = 1.
  EXPECT_NEAR(Vec3TransformCoord(Vec3(0, 0, 101), persp).z, 1.0f, EPS) << "the far plane maps to depth 1";
  // At view z 1, x = 2 * 0.5 = 1 and y = 1 * 1 = 1, both divided by w = 1.
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(2, 1, 1), persp), Vec3(1, 1, 0)))
      << "the corner of the field of view maps to the corner of the screen";

  // The 2-D camera: screen pixels, origin at the top left.
  const Mat4 ortho = MatrixOrthoOffCenterLH(0, 640, 480, 0, 0, 1);
  // Bottom is 480 and top is 0, so pixel y grows downwards while clip y grows upwards.
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(0, 0, 0), ortho), Vec3(-1, 1, 0))) << "top left pixel";
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(640, 480, 1), ortho), Vec3(1, -1, 1))) << "bottom right, far";
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(320, 240, 0.5f), ortho), Vec3(0, 0, 0.5f))) << "screen centre";

  const Mat4 centred = MatrixOrthoLH(4, 2, 1, 3);
  // A width of 4 and a height of 2 map x = 2 and y = 1 to the edges, and zf = 3 maps to depth 1.
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(2, 1, 3), centred), Vec3(1, 1, 1)));
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(-2, -1, 1), centred), Vec3(-1, -1, 0)));
}

TEST(Maths, ShadowOfADirectionalLightOnTheGround) {
  // The level's shadow: light (direction, 0), plane (0, 0, -1, 0). By hand for
  // L = (1, 2, 4, 0): d = P.L = -4, M = d I - P^T L.
  const Mat4 shadow = MatrixShadow(Vec4(1, 2, 4, 0), Plane(0, 0, -1, 0));
  // Here P is (0, 0, -1, 0), and P^T L is non-zero only in row 2, as -(1, 2, 4, 0). Subtracting it
  // and adding d = -4 on the diagonal gives row 2 = (1, 2, 0, 0). The other diagonal elements are
  // -4.
  const Mat4 expected(-4, 0, 0, 0, 0, -4, 0, 0, 1, 2, 0, 0, 0, 0, 0, -4);
  EXPECT_TRUE(Near(shadow, expected));
  // (1, 1, 2, 1) times the matrix gives x = -4 + 2 = -2, y = -4 + 4 = 0, z = 0 and w = -4.
  // Dividing by w gives (0.5, 0, 0).
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(1, 1, 2), shadow), Vec3(0.5f, 0, 0)))
      << "(1, 1, 2) slides along (1, 2, 4) down to z = 0";
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(3, -2, 0), shadow), Vec3(3, -2, 0)))
      << "a point on the ground is its own shadow";
  // Normalising (0, 0, -5, 0) gives (0, 0, -1, 0), and so the same matrix.
  EXPECT_TRUE(Near(MatrixShadow(Vec4(1, 2, 4, 0), Plane(0, 0, -5, 0)), expected))
      << "the plane is normalised first";
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(1, 1, 2), MatrixShadow(Vec4(-1, -2, -4, 0), Plane(0, 0, 1, 0))),
                   Vec3(0.5f, 0, 0)))
      << "the direction's sign and the plane's side do not change the shadow point";
}

TEST(Maths, ShadowOfAPointLight) {
  // For a point light, d = P.L = 10. The line from (0, 0, 10) through (1, 0, 5) reaches z = 0 at
  // twice that step, where x = 2.
  const Mat4 shadow = MatrixShadow(Vec4(0, 0, 10, 1), Plane(0, 0, 1, 0));
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(1, 0, 5), shadow), Vec3(2, 0, 0)))
      << "the line from the light at height 10 through (1, 0, 5) meets the ground at x = 2";
}

TEST(Maths, Reflection) {
  // The plane 2z - 4 = 0 is z = 2. Reflecting z = 5 gives 2 * 2 - 5 = -1.
  const Mat4 mirror = MatrixReflect(Plane(0, 0, 2, -4));  // z = 2
  EXPECT_TRUE(Near(Vec3TransformCoord(Vec3(1, 2, 5), mirror), Vec3(1, 2, -1)));
  EXPECT_LT(MatrixDeterminant(mirror), 0.0f) << "a mirror flips handedness";
}

TEST(Maths, Planes) {
  // The normal is (1, 0, 0) x (0, 1, 0) = (0, 0, 1). The plane passes through the origin, so d =
  // 0.
  EXPECT_EQ(PlaneFromPoints(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)), Plane(0, 0, 1, 0))
      << "normal = (p2 - p1) x (p3 - p1), normalised";
  // (0, 2, 0) x (3, 0, 0) = (0, 0, -6), which normalises to (0, 0, -1). Then d = -(n . p1) = -(-5)
  // = 5.
  EXPECT_EQ(PlaneFromPoints(Vec3(0, 0, 5), Vec3(0, 2, 5), Vec3(3, 0, 5)), Plane(0, 0, -1, 5))
      << "the other winding faces down; d = -(n . p1)";
  EXPECT_EQ(PlaneFromPoints(Vec3(0, 0, 0), Vec3(1, 1, 1), Vec3(2, 2, 2)), Plane())
      << "collinear points give a zero plane, not NaN";
  // d = -(0*1 + 2*2 + 0*3) = -4, computed with the unnormalised normal.
  EXPECT_EQ(PlaneFromPointNormal(Vec3(1, 2, 3), Vec3(0, 2, 0)), Plane(0, 2, 0, -4)) << "the normal is kept as given";
  // (0, 3, 4) has length 5, so d = 10 is scaled with it to 2.
  EXPECT_TRUE(Near(PlaneNormalize(Plane(0, 3, 4, 10)).Normal(), Vec3(0, 0.6f, 0.8f)));
  EXPECT_FLOAT_EQ(PlaneNormalize(Plane(0, 3, 4, 10)).d, 2.0f);

  const Plane ground(0, 0, 1, -2);
  // PlaneDotCoord treats the point as w = 1: 7 - 2 = 5. PlaneDotNormal leaves out d and gives 7,
  // and PlaneDot with w = 0 does the same.
  EXPECT_FLOAT_EQ(PlaneDotCoord(ground, Vec3(5, 5, 7)), 5.0f);
  EXPECT_FLOAT_EQ(PlaneDotNormal(ground, Vec3(5, 5, 7)), 7.0f);
  EXPECT_FLOAT_EQ(PlaneDot(ground, Vec4(5, 5, 7, 0)), 7.0f);

  // The output is preset so the parallel-line case below can show that it is left untouched.
  Vec3 hit(9, 9, 9);
  // The two points only fix a line, x = y = 1; it meets z = 2 beyond the second point.
  ASSERT_TRUE(PlaneIntersectLine(hit, ground, Vec3(1, 1, 0), Vec3(1, 1, 1)));
  EXPECT_TRUE(Near(hit, Vec3(1, 1, 2))) << "the line, not just the segment, meets z = 2";
  // The direction (1, 0, 0) has a zero dot product with the normal (0, 0, 1), so there is no
  // intersection.
  EXPECT_FALSE(PlaneIntersectLine(hit, ground, Vec3(0, 0, 0), Vec3(1, 0, 0))) << "a parallel line never meets it";
  EXPECT_TRUE(Near(hit, Vec3(1, 1, 2))) << "no hit leaves the output alone";
}
