// Decals: squares on the ground built once, recoloured as they fade, and
// dropped by age or by distance from the game camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "test_particle_support.h"

namespace {

// Tolerance for the float positions that the decal writer computes.
constexpr float kEps = 1e-4f;

class DecalTest : public ::testing::Test {
 protected:
  void SetUp() override { decals = new CPDecalList(); }
  // The list is released and collected, and the global deltaTime is set back to 0 after every
  // test.
  void TearDown() override {
    decals = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
  }

  // The 2.0 passed to Desc is the half-side of the square. In the first test the first corner
  // lands 2 away from (10, 20) on each axis.
  void Add(const Vec3& position, float life = 10.0f, bool fade = false, const Vec3& velocity = Vec3()) {
    ParticleDesc desc = Desc("mark", life, 2.0f, 0.0f, fade);
    desc.position = position;
    desc.velocity = velocity;
    decals->AddDecal(MakeParticle(desc));
  }

  CPRef<CPDecalList> decals;
};

// velocity.z is the turn angle. A quarter turn takes the corner (−2, −2) to (2, −2), giving (12,
// 18). The height is forced to 0.5 whatever z is given. Write's base of 8 starts the indices at 8.
TEST_F(DecalTest, ADecalLiesOnTheGroundTurnedByVelocityZ) {
  Add(Vec3(10.0f, 20.0f, 99.0f), 10.0f, false, Vec3(0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f));
  const Written out = Write(*decals, 8);
  ASSERT_EQ(out.vertices.size(), 4u);
  EXPECT_NEAR(out.vertices[0].position.x, 12.0f, kEps) << "corner (-s, -s) turned a quarter: (s, -s)";
  EXPECT_NEAR(out.vertices[0].position.y, 18.0f, kEps);
  EXPECT_NEAR(out.vertices[0].position.z, 0.5f, kEps) << "half a unit above the ground, whatever the z given";
  EXPECT_EQ(out.vertices[0].normal, Vec3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(out.vertices[2].tex0, Vec2(1.0f, 1.0f));
  const uint16_t indices[6] = {8, 9, 10, 8, 10, 11};
  EXPECT_EQ(std::memcmp(out.indices.data(), indices, sizeof(indices)), 0) << "decals face up: b, b+1, b+2, b, b+2, b+3";
}

TEST_F(DecalTest, AFadingDecalTurnsToFadingBlackForItsLastFortyPercent) {
  PlainGameCamera camera;
  Add(Vec3(), 10.0f, true);
  struct Case {
    float age;
    uint32_t colour;
  };
  const Case cases[] = {{0.0f, 0xFFFFFFFFu}, {6.0f, 0xFFFFFFFFu}, {6.1f, 0xF9000000u}, {7.0f, 0xC0000000u},
                        {8.0f, 0x80000000u}, {9.0f, 0x40000000u}, {10.0f, 0x00000000u}};
  for (const Case& c : cases) {
    decals->particles.front().age = c.age;
    EXPECT_EQ(Write(*decals).vertices[3].diffuse, c.colour) << "life 10 at age " << c.age;
  }
  // The first Step still sees age 10 as not past life 10. The record and its quad go at the
  // following Step.
  decals->particles.front().age = 10.0f;
  Step(*decals, 0.5f);
  EXPECT_TRUE(decals->IsActive()) << "age 10 is not past life 10";
  Step(*decals, 0.5f);
  EXPECT_FALSE(decals->IsActive()) << "removed at the first update after age 10";
  EXPECT_TRUE(decals->quads.empty());
}

// The eye is at (100, 100). Decals more than 80 away in x or in y are dropped, and z is not
// considered. The two kept decals at x 179 and x 21 have first corners at 177 and 19, and vertex 4
// starts the second quad.
TEST_F(DecalTest, DecalsFarFromTheCameraGo) {
  PlainGameCamera camera(Vec3(100.0f, 100.0f, 50.0f));
  Add(Vec3(181.0f, 100.0f, 0.0f));  // 81 east
  Add(Vec3(179.0f, 179.0f, 0.0f));  // 79 east and 79 north
  Add(Vec3(100.0f, 19.0f, 0.0f));   // 81 south
  Add(Vec3(21.0f, 100.0f, 0.0f));   // 79 west
  Step(*decals, 0.1f);
  ASSERT_EQ(decals->GetParticleCount(), 2u) << "outside the square of 80 around the eye, whatever the age";
  ASSERT_EQ(decals->quads.size(), 2u) << "quads and records go together";
  const Written out = Write(*decals);
  EXPECT_NEAR(out.vertices[0].position.x, 177.0f, kEps) << "the remaining quads keep their order";
  EXPECT_NEAR(out.vertices[4].position.x, 19.0f, kEps);
}

// With no game camera there is no distance check. Life 0.1 survives the first Step of 0.2 and goes
// at the second.
TEST_F(DecalTest, WithoutACameraOnlyAgeCounts) {
  Add(Vec3(1000.0f, 0.0f, 0.0f), 0.1f);
  Step(*decals, 0.2f);
  EXPECT_EQ(decals->GetParticleCount(), 1u) << "no eye to measure from";
  Step(*decals, 0.2f);
  EXPECT_EQ(decals->GetParticleCount(), 0u);
}

// On a 2-by-2 sheet each cell is 0.5 wide. velocity.x gives the frame, truncated and clamped to
// 0..3, with negative values and NaN read as 0. So 1.9 becomes frame 1 at (0.5, 0), and 40 or
// infinity becomes frame 3 at (0.5, 0.5).
TEST_F(DecalTest, AFrameNumberBeyondTheSheetIsClamped) {
  decals->SetFrames(2, 2);
  struct Case {
    float frame;
    Vec2 origin;
  };
  const Case cases[] = {{0.0f, Vec2(0.0f, 0.0f)},
                        {1.9f, Vec2(0.5f, 0.0f)},
                        {3.0f, Vec2(0.5f, 0.5f)},
                        {40.0f, Vec2(0.5f, 0.5f)},
                        {-3.0f, Vec2(0.0f, 0.0f)},
                        {std::numeric_limits<float>::quiet_NaN(), Vec2(0.0f, 0.0f)},
                        {std::numeric_limits<float>::infinity(), Vec2(0.5f, 0.5f)}};
  for (const Case& c : cases) {
    // The list is cleared first, so vertex 0 belongs to this case's decal alone.
    decals->Clear();
    Add(Vec3(), 10.0f, false, Vec3(c.frame, 0.0f, 0.0f));
    const Written out = Write(*decals);
    EXPECT_EQ(out.vertices[0].tex0, c.origin) << "velocity.x " << c.frame;
    EXPECT_EQ(out.vertices[2].tex0, c.origin + Vec2(0.5f, 0.5f)) << "velocity.x " << c.frame;
  }
}

// Clear empties the quads as well as the records, so the vertex count drops to 0 and the list
// becomes inactive.
TEST_F(DecalTest, ClearEmptiesQuadsAndRecords) {
  Add(Vec3());
  Add(Vec3());
  decals->Clear();
  EXPECT_FALSE(decals->IsActive());
  EXPECT_EQ(decals->GetVertexCount(), 0);
  EXPECT_TRUE(decals->quads.empty());
}

}  // namespace
