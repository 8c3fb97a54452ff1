// Particle types moving their particles and writing them into a frame:
// half-sizes, colours from fading and from keys, sheet frames, follow-ups,
// and the manager's live list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "RenderTestSupport.h"
#include "test_particle_support.h"

namespace {

// Tolerance for corner positions and motion, which pass through float arithmetic.
constexpr float kEps = 1e-4f;

// A fresh particle manager for each test, let go with the clock at rest.
class ParticleRenderTest : public ::testing::Test {
 protected:
  void SetUp() override { manager = new CPParticlesManager(); }
  // deltaTime is the global that Step and Update read as the frame's time, so it is set back to 0
  // for the next test. The manager reference is dropped before CollectGarbage runs.
  void TearDown() override {
    manager = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
  }

  // A type filed in the manager under the name.
  CPParticleRenderObject& AddType(const std::string& name, int columns = 1, int rows = 1) {
    // Files the type straight into the manager's map without any loader. The returned reference
    // relies on the manager's CPRef keeping the type alive.
    CPRef<CPParticleRenderObject> type(new CPParticleRenderObject());
    type->SetFrames(columns, rows);
    manager->types[name] = type;
    return *type;
  }

  CPRef<CPParticlesManager> manager;
};

// Life 10, size base 1, growth 1. Four steps of 0.25 give age 1, so the size has grown to 2 and
// the drawing adds growth x age = 1, giving a half-size of 3. That puts the corners at 5 ± 3 and 6
// ± 3, with z unchanged because the camera has no rotation.
TEST_F(ParticleRenderTest, ASquareGrowsTwiceAsFastAsItsGrowth) {
  PlainGameCamera camera;
  CPParticleRenderObject& puff = AddType("puff");
  ParticleDesc desc = Desc("puff", 10.0f, 1.0f, 1.0f);
  desc.position = Vec3(5.0f, 6.0f, 7.0f);
  manager->AddParticle(desc);
  for (int i = 0; i < 4; ++i) {
    Step(puff, 0.25f);
  }
  const Written out = Write(puff, 40);
  ASSERT_EQ(out.vertices.size(), 4u);
  // Size grew to 2 by the updates, and is drawn with growth x age on top.
  const Vec3 expected[4] = {Vec3(2.0f, 3.0f, 7.0f), Vec3(8.0f, 3.0f, 7.0f), Vec3(8.0f, 9.0f, 7.0f),
                            Vec3(2.0f, 9.0f, 7.0f)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out.vertices[i].position.x, expected[i].x, kEps) << "corner " << i << ": half-size 3";
    EXPECT_NEAR(out.vertices[i].position.y, expected[i].y, kEps) << "corner " << i;
    EXPECT_NEAR(out.vertices[i].position.z, expected[i].z, kEps) << "corner " << i;
    EXPECT_EQ(out.vertices[i].diffuse, 0xFFFFFFFFu) << "no keys and no fade: opaque white";
  }
  EXPECT_EQ(out.vertices[0].tex0, Vec2(0.0f, 0.0f));
  EXPECT_EQ(out.vertices[2].tex0, Vec2(1.0f, 1.0f));
  // With base vertex 40, each square's indices are offset to corners 40 to 43, written as two
  // triangles.
  const uint16_t indices[6] = {40, 42, 41, 40, 43, 42};
  EXPECT_EQ(std::memcmp(out.indices.data(), indices, sizeof(indices)), 0) << "b, b+2, b+1, b, b+3, b+2";
}

// No PlainGameCamera exists in this test, and each one sets CurrentGameCamera back to nullptr when
// it is destroyed. With no game camera the square has no size to spread along, so its corners do
// not move off the particle.
TEST_F(ParticleRenderTest, WithoutAGameCameraTheSquaresCollapse) {
  CPParticleRenderObject& puff = AddType("puff");
  ParticleDesc desc = Desc("puff", 1.0f, 2.0f);
  desc.position = Vec3(1.0f, 2.0f, 3.0f);
  manager->AddParticle(desc);
  const Written out = Write(puff);
  for (const Vertex48& vertex : out.vertices) {
    EXPECT_EQ(vertex.position, Vec3(1.0f, 2.0f, 3.0f)) << "all four corners on the particle: nothing shows";
  }
}

// Fading scales alpha by what is left of the life. For life 2, age 1 gives 0x80 and age 1.5 gives
// 0x40, and any age from 2 on gives 0 with RGB kept white.
TEST_F(ParticleRenderTest, AFadingParticleLosesItsAlphaOverItsLife) {
  struct Case {
    float age;
    uint32_t colour;
  };
  const Case cases[] = {
      {0.0f, 0xFFFFFFFFu}, {1.0f, 0x80FFFFFFu}, {1.5f, 0x40FFFFFFu}, {2.0f, 0x00FFFFFFu}, {2.5f, 0x00FFFFFFu}};
  CPParticleRenderObject& puff = AddType("puff");
  for (const Case& c : cases) {
    // Clear empties the type, so front() is always the particle just added for this case.
    puff.Clear();
    manager->AddParticle(Desc("puff", 2.0f, 1.0f, 0.0f, true));
    puff.particles.front().age = c.age;
    EXPECT_EQ(Write(puff).vertices[0].diffuse, c.colour) << "life 2 at age " << c.age;
  }
}

// Key fields are {alpha, red, green, blue, size}, and the three keys are spread evenly over u from
// 0 to 1. At u = 0.25, halfway between the first two keys, alpha 0.75 gives 0xBF, green and blue
// 0.5 give 0x7F, and size is 1.5. A u beyond either end, or NaN, takes the nearest end key or the
// first key.
TEST_F(ParticleRenderTest, KeysGiveColourAndSize) {
  CPParticleRenderObject& glow = AddType("glow");
  glow.AddKey({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  glow.AddKey({0.5f, 1.0f, 0.0f, 0.0f, 2.0f});
  glow.AddKey({0.0f, 0.0f, 0.0f, 1.0f, 4.0f});
  struct Case {
    float u;
    uint32_t colour;
    float size;
  };
  const Case cases[] = {
      {0.0f, 0xFFFFFFFFu, 1.0f},
      {0.5f, 0x7FFF0000u, 2.0f},  // exactly the middle key
      {0.25f, 0xBFFF7F7Fu, 1.5f},
      {1.0f, 0x000000FFu, 4.0f},
      {7.0f, 0x000000FFu, 4.0f},
      {-1.0f, 0xFFFFFFFFu, 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0xFFFFFFFFu, 1.0f},
  };
  for (const Case& c : cases) {
    uint32_t colour = 0;
    float size = 0.0f;
    glow.KeyAt(c.u, colour, size);
    EXPECT_EQ(colour, c.colour) << "keys at u = " << c.u;
    EXPECT_FLOAT_EQ(size, c.size) << "keys at u = " << c.u;
  }

  // A single key of alpha 0.5 and green 1 gives 0x7F00FF00 at every u, since 0.5 x 255 is written
  // as 0x7F.
  CPParticleRenderObject& single = AddType("single");
  single.AddKey({0.5f, 0.0f, 1.0f, 0.0f, 3.0f});
  for (float u : {0.0f, 0.3f, 1.0f}) {
    uint32_t colour = 0;
    float size = 0.0f;
    single.KeyAt(u, colour, size);
    EXPECT_EQ(colour, 0x7F00FF00u) << "a single key holds for the whole life";
    EXPECT_FLOAT_EQ(size, 3.0f);
  }
}

// Age 1 of life 2 gives u = 0.5, halfway from key size 1 to 3, so the half-size is 2 and the first
// corner is at x = -2. Size base 10 and growth 5 play no part.
TEST_F(ParticleRenderTest, KeysSetTheDrawnSize) {
  PlainGameCamera camera;
  CPParticleRenderObject& glow = AddType("glow");
  glow.AddKey({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  glow.AddKey({0.0f, 1.0f, 1.0f, 1.0f, 3.0f});
  manager->AddParticle(Desc("glow", 2.0f, 10.0f, 5.0f));
  glow.particles.front().age = 1.0f;
  const Written out = Write(glow);
  EXPECT_NEAR(out.vertices[0].position.x, -2.0f, kEps) << "the key's size replaces the grown size";
  EXPECT_EQ(Alpha(out.vertices[0].diffuse), 0x7F);
}

// A 2 x 2 sheet of four frames runs once over life 2, so each frame lasts 0.5. Age 1 is frame 2 at
// (0, 0.5), and age 2 wraps back to frame 0.
TEST_F(ParticleRenderTest, SheetFramesRunThroughOnceAWholeLife) {
  CPParticleRenderObject& fire = AddType("fire", 2, 2);
  struct Case {
    float age;
    Vec2 origin;
  };
  const Case cases[] = {{0.0f, Vec2(0.0f, 0.0f)},  {0.49f, Vec2(0.0f, 0.0f)}, {0.5f, Vec2(0.5f, 0.0f)},
                        {1.0f, Vec2(0.0f, 0.5f)},  {1.5f, Vec2(0.5f, 0.5f)},  {1.99f, Vec2(0.5f, 0.5f)},
                        {2.0f, Vec2(0.0f, 0.0f)}};
  for (const Case& c : cases) {
    fire.Clear();
    manager->AddParticle(Desc("fire", 2.0f));
    fire.particles.front().age = c.age;
    const Written out = Write(fire);
    EXPECT_EQ(out.vertices[0].tex0, c.origin) << "life 2 at age " << c.age;
    EXPECT_EQ(out.vertices[2].tex0, c.origin + Vec2(0.5f, 0.5f)) << "the opposite corner, one frame on";
  }

  fire.Clear();
  manager->AddParticle(Desc("fire", 0.0f));
  fire.particles.front().age = 0.3f;
  EXPECT_EQ(Write(fire).vertices[0].tex0, Vec2(0.0f, 0.0f)) << "life 0 has no frame rate: the first frame";
}

TEST_F(ParticleRenderTest, ParticlesMoveAgeAndDieAfterTheirLife) {
  CPParticleRenderObject& spark = AddType("spark");
  ParticleDesc desc = Desc("spark", 0.5f);
  desc.velocity = Vec3(1.0f, 0.0f, 0.0f);
  desc.acceleration = Vec3(0.0f, 0.0f, -2.0f);
  manager->AddParticle(desc);
  Step(spark, 0.25f);
  const Particle& p = spark.particles.front();
  EXPECT_NEAR(p.velocity.z, -0.5f, kEps) << "velocity takes the acceleration first";
  EXPECT_NEAR(p.position.z, -0.125f, kEps) << "then the position takes the new velocity";
  EXPECT_NEAR(p.position.x, 0.25f, kEps);
  Step(spark, 0.25f);
  Step(spark, 0.25f);
  EXPECT_TRUE(spark.IsActive()) << "age 0.5 is not yet past life 0.5: age is compared before it advances";
  Step(spark, 0.25f);
  EXPECT_FALSE(spark.IsActive()) << "removed by the first update that finds it past its life";
  EXPECT_EQ(spark.GetParticleCount(), 0u);
}

// Raises the particle by 100 each time it is called, so the height shows how many calls were made.
void CountCall(IPMMObject*, Vec3* position) { position->z += 100.0f; }

// Life 0.1. The first step checks age 0 and runs the callback; the second finds age 0.25 past the
// life and removes the particle.
TEST_F(ParticleRenderTest, TheCallbackSeesOnlySurvivorsAndMayMoveThem) {
  CPParticleRenderObject& spark = AddType("spark");
  ParticleDesc desc = Desc("spark", 0.1f);
  desc.callback = CountCall;
  manager->AddParticle(desc);
  Step(spark, 0.25f);
  EXPECT_NEAR(spark.particles.front().position.z, 100.0f, kEps) << "called once for the living particle";
  Step(spark, 0.25f);
  EXPECT_EQ(spark.GetParticleCount(), 0u) << "dead at the second update, without a call";

  ParticleDesc copy(desc);
  EXPECT_EQ(copy.callback, nullptr) << "copies of a description take no callback";
}

// Ends its particle once it has risen two units above where it started.
void EndWhenRisen(IPMMObject*, Vec3* position) {
  // The position pointer given to the callback leads back to the whole particle state, including
  // its start position.
  ParticleState* state = ParticleFromPosition(position);
  if (state->position.z - state->startPosition.z > 2.0f) {
    // 1000 is far past the life of 100 used below, so the particle ends at the next update.
    state->age = 1000.0f;
  }
}

// Velocity 1 raises the particle 1.5 after the first step and 2.5 after the second. An age of
// exactly 1000 after the step shows the callback runs after the update has advanced the age.
TEST_F(ParticleRenderTest, TheCallbackReachesTheWholeStateAndMayEndTheParticle) {
  CPParticleRenderObject& puff = AddType("puff");
  ParticleDesc desc = Desc("puff", 100.0f);
  desc.position = Vec3(0.0f, 0.0f, 5.0f);
  desc.velocity = Vec3(0.0f, 0.0f, 1.0f);
  desc.callback = EndWhenRisen;
  manager->AddParticle(desc);
  Step(puff, 1.5f);
  EXPECT_EQ(puff.particles.front().age, 1.5f) << "risen 1.5: carries on";
  Step(puff, 1.0f);
  EXPECT_EQ(puff.particles.front().age, 1000.0f) << "risen 2.5: the callback set the age";
  Step(puff, 0.1f);
  EXPECT_EQ(puff.GetParticleCount(), 0u) << "an age past the life ends it at the next update";
}

// Fire life 1 with steps of 0.25: the third update checks age 0.5, which is not past half, and the
// fourth checks 0.75 and starts the smoke. The smoke is placed at the fire's position plus (0, 1,
// 0). The ash stays unstarted in the smoke's chain, so only fire and smoke are live.
TEST_F(ParticleRenderTest, AFollowUpStartsAtHalfLifeRelativeToItsParent) {
  CPParticleRenderObject& fire = AddType("fire");
  CPParticleRenderObject& smoke = AddType("smoke");
  AddType("ash");
  ParticleDesc desc = Desc("fire", 1.0f);
  desc.position = Vec3(10.0f, 0.0f, 0.0f);
  desc.velocity = Vec3(0.0f, 0.0f, 1.0f);
  desc.followUp = std::make_unique<ParticleDesc>(Desc("smoke", 1.0f));
  desc.followUp->position = Vec3(0.0f, 1.0f, 0.0f);
  desc.followUp->followUp = std::make_unique<ParticleDesc>(Desc("ash", 1.0f));
  manager->AddParticle(desc);
  ASSERT_NE(desc.followUp, nullptr) << "the caller keeps its description";

  deltaTime = 0.25f;
  manager->Update();
  manager->Update();
  manager->Update();
  EXPECT_EQ(smoke.GetParticleCount(), 0u) << "age 0.5 is not past half of life 1";
  manager->Update();
  ASSERT_EQ(smoke.GetParticleCount(), 1u) << "started once the age is past half the life";
  EXPECT_EQ(fire.particles.front().followUp, nullptr) << "the parent hands its chain over";
  const Particle& started = smoke.particles.front();
  EXPECT_NEAR(started.position.x, 10.0f, kEps);
  EXPECT_NEAR(started.position.y, 1.0f, kEps) << "the parent's position plus its own offset";
  ASSERT_NE(started.followUp, nullptr) << "the follow-up's own follow-up comes along";
  EXPECT_EQ(started.followUp->name, "ash");
  EXPECT_EQ(manager->GetLiveCount(), 2u);
}

// Fire life 1 with dt 0.6 starts its smoke on the second update, after smoke has already been
// updated that round. The new particle therefore keeps age 0, and vertices[4] is its first corner
// because each square has four.
TEST_F(ParticleRenderTest, AFollowUpOfATypeUpdatedEarlierIsDrawnOnceAtAgeZero) {
  CPParticleRenderObject& smoke = AddType("smoke");
  AddType("fire");
  manager->AddParticle(Desc("smoke", 10.0f));  // smoke goes first on the live list
  ParticleDesc desc = Desc("fire", 1.0f);
  desc.followUp = std::make_unique<ParticleDesc>(Desc("smoke", 1.0f, 1.0f, 0.0f, true));
  manager->AddParticle(desc);
  deltaTime = 0.6f;
  manager->Update();
  manager->Update();
  ASSERT_EQ(smoke.GetParticleCount(), 2u);
  EXPECT_EQ(smoke.particles.back().age, 0.0f) << "smoke was updated before fire started it";
  EXPECT_EQ(Alpha(Write(smoke).vertices[4].diffuse), 255) << "drawn fresh, fully opaque";
}

// "a" lives 1 and "b" lives 0.1. With dt 0.2, b's only particle is past its life at the second
// update, so b leaves the live list while a stays.
TEST_F(ParticleRenderTest, TheLiveListHoldsEachTypeWithParticlesOnce) {
  AddType("a");
  AddType("b");
  manager->AddParticle(Desc("a", 1.0f));
  manager->AddParticle(Desc("a", 1.0f));
  manager->AddParticle(Desc("nothing", 1.0f));
  EXPECT_EQ(manager->GetLiveCount(), 1u) << "a second particle does not add its type again; unknown types add nothing";
  manager->AddParticle(Desc("b", 0.1f));
  ASSERT_EQ(manager->GetLiveCount(), 2u);
  EXPECT_EQ(manager->GetLive().back().Get(), manager->FindType("b")) << "in the order they became active";
  deltaTime = 0.2f;
  manager->Update();
  manager->Update();
  EXPECT_EQ(manager->GetLiveCount(), 1u) << "a type leaves when its last particle dies";
  manager->ClearAll();
  EXPECT_EQ(manager->GetLiveCount(), 0u);
  EXPECT_EQ(manager->FindType("a")->GetParticleCount(), 0u) << "ClearAll empties every type";
}

// Uses RenderFixture for the material manager and the render block that the batches go to.
class ParticleBlockTest : public RenderFixture {};

TEST_F(ParticleBlockTest, LiveTypesJoinTheBatchOfTheirMaterial) {
  CPRef<CPParticlesManager> manager(new CPParticlesManager());
  CPRef<CPParticleRenderObject> type(new CPParticleRenderObject());
  CPRef<CPMaterial> material = materials->GetMaterial(22, "a.fx", {});
  type->SetMaterial(material);
  manager->types["puff"] = type;
  manager->AddParticle(Desc("puff", 5.0f));
  manager->AddParticle(Desc("puff", 5.0f));
  deltaTime = 0.1f;
  manager->Update();
  CPIVBlock* batch = render->GetRenderBlock()->FindFrameBatch(material.Get());
  ASSERT_NE(batch, nullptr) << "the type was handed to the render block";
  // Two square particles give 2 x 4 vertices and 2 x 6 indices in the batch for the type's
  // material.
  EXPECT_EQ(batch->vertexCount, 8);
  EXPECT_EQ(batch->indexCount, 12);
  Frame();
  manager->ClearAll();
  manager->Update();
  EXPECT_EQ(render->GetRenderBlock()->FindFrameBatch(material.Get()), nullptr) << "after ClearAll nothing is drawn";
  // This fixture does not reset the global frame time itself, so it is reset here.
  deltaTime = 0.0f;
}

}  // namespace
