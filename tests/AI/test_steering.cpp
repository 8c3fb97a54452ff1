// The steering library: a vehicle's frame and speed, one step under a force
// (the turn of a stopped vehicle's force onto its forward axis, clipping,
// smoothing, the forward that keeps the velocity's length), bending a
// vector into a cone, and the frame's conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "AI/LocalSpace.h"
#include "AI/SimpleVehicle.h"
#include "AI/SteeringMath.h"

namespace {

// This is true only when no component is NaN or infinite. It guards against a zero length being
// divided into a vector.
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Each component is checked on its own at a tolerance of 1e-5, and a failure is labelled with the
// case and the field name.
void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what, const char* field) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what << ": " << field << ".x";
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what << ": " << field << ".y";
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what << ": " << field << ".z";
}

// Each case starts from a new vehicle, applies its actions in order, then compares the whole
// frame, both speeds and the smoothed acceleration. The default frame is forward +y, side -x and
// up +z.
TEST(SteeringTest, VehicleStepsAsATable) {
  // After a step beyond the speed limit: velocity (0.04, 1, 0) cut to length 1.
  const Vec3 clipped = Vec3(0.04f, 1.0f, 0.0f) / std::sqrt(1.0016f);
  struct Case {
    const char* what;
    std::function<void(SimpleVehicle&)> act;
    Vec3 position;
    Vec3 forward;
    Vec3 side;
    Vec3 up;
    // GetSpeed can differ from the stored speed. The second case stores 0.001 and expects GetSpeed
    // to report the maximum of 3.
    float reportedSpeed;  // GetSpeed
    float storedSpeed;
    // After the "dt 0" case, the expected 0.015 is 0.15 times the force 0.1. The blend uses that
    // weight even when no time passes.
    Vec3 smoothedAcceleration;
  };
  const Case cases[] = {
      {"a new vehicle", [](SimpleVehicle&) {}, Vec3(), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), 0.0f, 0.0f,
       Vec3()},
      {"any non-zero stored speed reads as the maximum",
       [](SimpleVehicle& v) {
         v.SetMaxSpeed(3.0f);
         v.SetSpeed(0.001f);
       },
       Vec3(), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), 3.0f, 0.001f, Vec3()},
      {"a stopped vehicle's sideways force turns onto forward, then is clipped",
       [](SimpleVehicle& v) { v.ApplyForce(Vec3(0.2f, 0, 0), 1.0f); }, Vec3(0, 0.04f, 0), Vec3(0, 0.04f, 0),
       Vec3(1, 0, 0), Vec3(0, 0, 0.04f), 1.0f, 0.04f, Vec3(0, 0.04f, 0)},
      {"dt 0 blends at 0.15 and does not move",
       [](SimpleVehicle& v) { v.ApplyForce(Vec3(0, 0.1f, 0), 0.0f); }, Vec3(), Vec3(0, 1, 0), Vec3(-1, 0, 0),
       Vec3(0, 0, 1), 0.0f, 0.0f, Vec3(0, 0.015f, 0)},
      {"a moving vehicle takes the force as it is and is held to its speed limit",
       [](SimpleVehicle& v) {
         v.SetSpeed(0.5f);
         v.ApplyForce(Vec3(0.1f, 0, 0), 1.0f);
       },
       clipped, clipped, Vec3(1, -0.04f, 0) / std::sqrt(1.0016f), Vec3(0, 0, 1), 1.0f, 1.0f, Vec3(0.04f, 0, 0)},
      {"maximum speed 0 stays put with finite vectors",
       [](SimpleVehicle& v) {
         v.SetMaxSpeed(0.0f);
         v.ApplyForce(Vec3(0.2f, 0, 0), 1.0f);
         v.SetSpeed(1.0f);
         v.ApplyForce(Vec3(0, 0.2f, 0), 1.0f);
       },
       Vec3(), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), 0.0f, 0.0f, Vec3(0.024f, 0.04f, 0)},
      {"a negative maximum speed does not run backwards",
       [](SimpleVehicle& v) {
         v.SetMaxSpeed(-1.0f);
         v.SetSpeed(1.0f);
         v.ApplyForce(Vec3(0, 0.1f, 0), 1.0f);
       },
       Vec3(), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), 0.0f, 0.0f, Vec3(0, 0.04f, 0)},
  };
  // Every case gets its own vehicle, so no state carries over between rows.
  for (const Case& c : cases) {
    CPRef<SimpleVehicle> vehicle(new SimpleVehicle());
    c.act(*vehicle);
    ExpectNear(vehicle->GetPosition(), c.position, c.what, "position");
    ExpectNear(vehicle->GetForward(), c.forward, c.what, "forward");
    ExpectNear(vehicle->GetSide(), c.side, c.what, "side");
    ExpectNear(vehicle->GetUp(), c.up, c.what, "up");
    EXPECT_NEAR(vehicle->GetSpeed(), c.reportedSpeed, 1e-6f) << c.what << ": GetSpeed";
    EXPECT_NEAR(vehicle->speed, c.storedSpeed, 1e-6f) << c.what << ": the stored speed";
    // Velocity is expected to be forward times the reported speed. In the stopped-then-pushed row,
    // forward has length 0.04 and the reported speed is 1, giving velocity 0.04.
    ExpectNear(vehicle->GetVelocity(), vehicle->GetForward() * c.reportedSpeed, c.what, "velocity");
    ExpectNear(vehicle->smoothedAcceleration, c.smoothedAcceleration, c.what, "smoothed acceleration");
    // A maximum speed of 0 or below is the case where a division could make NaN, so every vector
    // the step touches is checked.
    EXPECT_TRUE(IsFinite(vehicle->steeringForce) && IsFinite(vehicle->GetPosition()) &&
                IsFinite(vehicle->GetForward()) && IsFinite(vehicle->GetSide()) && IsFinite(vehicle->GetUp()))
        << c.what;
  }
}

// A force of 0.2 on a stopped vehicle is turned onto forward and clipped to 0.1. After one second
// the velocity's y is 0.04, and the prediction is a straight line: position plus velocity times
// the time.
TEST(SteeringTest, TheStepAppliesTheClippedForceAndTheNextVelocityIsThisStepsOwn) {
  CPRef<SimpleVehicle> vehicle(new SimpleVehicle());
  vehicle->ApplyForce(Vec3(0.2f, 0, 0), 1.0f);
  ExpectNear(vehicle->steeringForce, Vec3(0, 0.1f, 0), "first step", "steering force");
  EXPECT_NEAR(vehicle->GetVelocity().y, 0.04f, 1e-6f) << "forward is velocity / maxSpeed, so GetVelocity gives it back";
  EXPECT_EQ(vehicle->PredictPosition(2.0f), vehicle->GetPosition() + vehicle->GetVelocity() * 2.0f);
}

// The result always keeps the source's length. With cosine 1, (3, 0, 4) of length 5 becomes (0, 5,
// 0). With cosine 0.5, (2, 0, 0) becomes (1.732, 1, 0): still length 2, but now at 60 degrees from
// the basis, whose cosine is 0.5.
TEST(SteeringTest, ClampToConeKeepsTheLength) {
  struct Case {
    const char* what;
    Vec3 source;
    float cosine;
    Vec3 expected;
  };
  const Case cases[] = {
      {"cosine 1 turns a sideways source onto the basis", Vec3(3, 0, 4), 1.0f, Vec3(0, 5, 0)},
      {"cosine 1 turns a backward source onto the basis", Vec3(0, -2, 0), 1.0f, Vec3(0, 2, 0)},
      {"a zero source stays zero", Vec3(), 1.0f, Vec3()},
      {"a source inside the cone is kept", Vec3(0.1f, 1, 0), 0.5f, Vec3(0.1f, 1, 0)},
      {"a source outside is bent to the cone's edge", Vec3(2, 0, 0), 0.5f, Vec3(2 * 0.8660254f, 1, 0)},
  };
  for (const Case& c : cases) {
    ExpectNear(ClampToCone(c.source, c.cosine, Vec3(0, 1, 0)), c.expected, c.what, "result");
  }
  // The expected value is start plus 0.25 of the span: (0, 0, 0) + 0.25·(4, 8, -4) = (1, 2, -1).
  EXPECT_EQ(Lerp(0.25f, Vec3(0, 0, 0), Vec3(4, 8, -4)), Vec3(1, 2, -1));
  // The result is -1 below the interval, 0 inside it and 1 above it.
  EXPECT_EQ(CompareToInterval(-0.5f, 0, 1), -1);
  EXPECT_EQ(CompareToInterval(1.0f, 0, 1), 0) << "both ends belong to the interval";
  EXPECT_EQ(CompareToInterval(1.5f, 0, 1), 1);
}

// Local coordinates are ordered (side, forward, up). At (10, 0, 0) facing +x, the offset to (12,
// -3, 1) is (2, -3, 1). Its side part along -y is 3, its forward part is 2 and its up part is 1,
// giving (3, 2, 1).
TEST(SteeringTest, LocalSpaceConversionsOnATurnedFrame) {
  LocalSpace space;
  space.SetPosition(10, 0, 0);
  // Facing +x: side is forward x up = -y.
  space.AlignToForward(Vec3(5, 0, 0));
  ExpectNear(space.GetForward(), Vec3(1, 0, 0), "turned frame", "forward");
  ExpectNear(space.GetSide(), Vec3(0, -1, 0), "turned frame", "side");
  ExpectNear(space.GetUp(), Vec3(0, 0, 1), "turned frame", "up");
  ExpectNear(space.ToLocalPoint(Vec3(12, -3, 1)), Vec3(3, 2, 1), "turned frame", "local point");
  ExpectNear(space.ToGlobalPoint(Vec3(3, 2, 1)), Vec3(12, -3, 1), "turned frame", "global point");
  // For the frame's own forward the test expects +y, the opposite of GetSide's -y.
  ExpectNear(space.GlobalSideOf(Vec3(1, 0, 0)), Vec3(0, 1, 0), "turned frame", "side of forward");
  // Resetting is expected to restore both the default axes and the origin, not just the axes.
  space.ResetFrame();
  ExpectNear(space.GetSide(), Vec3(-1, 0, 0), "reset frame", "side");
  ExpectNear(space.GetPosition(), Vec3(), "reset frame", "position");
}

}  // namespace
