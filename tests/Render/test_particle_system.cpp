// Particle systems: emission timing, the velocity cone, the seeded random
// start box, follow-up chains, flames that stop and set their model on fire,
// clones, and setting a game object on fire.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GeometryTestSupport.h"
#include "Platform/Random.h"
#include "Render/PEffect.h"
#include "Render/PTexture.h"
#include "TestSupport.h"
#include "Render/PParticleSystem.h"
#include "test_particle_support.h"

namespace {

constexpr float kEps = 1e-4f;

// Fixture for every test below. A fresh manager maps the type names "fire" and "smoke" to their
// own render objects, so emissions can be counted on `fire` alone. It also defines the emitter
// "up" with speed 2 along +z and no cone.
class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = new CPParticlesManager();
    fire = new CPParticleRenderObject();
    smoke = new CPParticleRenderObject();
    manager->types["fire"] = fire;
    manager->types["smoke"] = smoke;
    Define("up", "fire", 2.0f, 0, Vec3(0.0f, 0.0f, 1.0f));
    // A fixed seed makes the cone and start-box draws repeat from run to run.
    RandomSeed(1);
  }
  // The references are dropped before `CollectGarbage` so that the manager and the render objects
  // can actually be collected. `deltaTime` is shared by every `Update`, so it is reset to keep the
  // next test from inheriting a frame time.
  void TearDown() override {
    fire = smoke = nullptr;
    manager = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
  }

  // Stores a copy of the definition in the manager's table, replacing any entry of the same name,
  // and returns the stored entry. Callers can then change it, for example its spread, before a
  // system is built from it.
  EmitterDef& Define(const std::string& name, const std::string& type, float speed, int cone, const Vec3& direction,
                     float life = 100.0f) {
    EmitterDef def;
    def.typeName = type;
    def.speed = speed;
    def.coneAngle = cone;
    def.direction = direction;
    def.life = life;
    def.sizeBase = 1.0f;
    return manager->emitters[name] = def;
  }

  // The number of fire particles each of `updates` updates of dt starts.
  std::vector<size_t> Emissions(CPParticleSystem& system, int updates, float dt) {
    // The count is the growth of `fire`'s particle list across one `Update`, so smoke particles
    // and particles started elsewhere are not counted.
    std::vector<size_t> counts;
    deltaTime = dt;
    for (int i = 0; i < updates; ++i) {
      const size_t before = fire->GetParticleCount();
      system.Update();
      counts.push_back(fire->GetParticleCount() - before);
    }
    return counts;
  }

  // The cosine is clamped to [-1, 1] because rounding can push the dot of two unit vectors just
  // past 1, where `acos` gives NaN. Equal directions give 0 and opposite ones give 180.
  static float DegreesBetween(const Vec3& a, const Vec3& b) {
    const float cosine = Vec3Dot(Vec3Normalize(a), Vec3Normalize(b));
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine))) * 180.0f / std::numbers::pi_v<float>;
  }

  CPRef<CPParticlesManager> manager;
  CPRef<CPParticleRenderObject> fire;
  CPRef<CPParticleRenderObject> smoke;
};

// With the default interval of 0.5 and frames of 0.25, the accumulator reads 0.25, then 0.5 (not
// more than 0.5, so no emission), then 0.75. That emits and leaves 0.25, and the cycle repeats, so
// emissions fall on updates 3, 5 and 7.
TEST_F(ParticleSystemTest, EmissionsFollowTheIntervalWhateverTheFrameRate) {
  CPRef<CPParticleSystem> system(new CPParticleSystem(nullptr, "up"));
  ASSERT_TRUE(system->Start());
  const std::vector<size_t> expected = {0, 0, 1, 0, 1, 0, 1};
  EXPECT_EQ(Emissions(*system, 7, 0.25f), expected) << "the accumulator must exceed 0.5, not reach it";

  // A single 1.2 s frame: 1.2 > 0.5 emits and leaves 0.7, which emits again and leaves 0.2. That
  // is two emissions, with 0.2 kept for the next update.
  CPRef<CPParticleSystem> slow(new CPParticleSystem(nullptr, "up"));
  slow->Start();
  EXPECT_EQ(Emissions(*slow, 1, 1.2f), std::vector<size_t>{2}) << "a long frame emits twice";
  EXPECT_NEAR(slow->timeAccumulator, 0.2f, kEps) << "and keeps the rest";
}

// Zero, a negative value and NaN are each refused, and after every refusal the interval is still
// the default 0.5. NaN gets its own case because it fails every comparison.
TEST_F(ParticleSystemTest, AnIntervalOfZeroOrLessIsRefused) {
  CPRef<CPParticleSystem> system(new CPParticleSystem(nullptr, "up"));
  for (float bad : {0.0f, -1.0f, std::nanf("")}) {
    EXPECT_FALSE(system->SetInterval(bad)) << bad << " would never leave the emission loop";
    EXPECT_EQ(system->interval, 0.5f);
  }
  EXPECT_TRUE(system->SetInterval(0.1f));
  EXPECT_EQ(system->interval, 0.1f);
}

// Intervals from data can be absurdly small: one update must still end, with
// bounded work, and the time it covers still counts towards the lifetime.
TEST_F(ParticleSystemTest, TinyIntervalsEmitABoundedNumberAndStillReachTheirLifetime) {
  // A 0.25 s frame at these intervals would mean far more emissions than the per-update cap
  // allows. Each update must emit at least once and at most `kMaxEmissionsPerUpdate` times, and it
  // must drop the leftover time instead of carrying it over.
  for (float interval : {1e-6f, 1e-30f}) {
    CPRef<CPParticleSystem> system(new CPParticleSystem(nullptr, "up"));
    ASSERT_TRUE(system->SetInterval(interval)) << interval;
    system->lifetime = 1.0f;
    system->Start();
    const std::vector<size_t> counts = Emissions(*system, 2, 0.25f);
    for (size_t count : counts) {
      EXPECT_GE(count, 1u) << interval << ": the system still emits";
      EXPECT_LE(count, static_cast<size_t>(CPParticleSystem::kMaxEmissionsPerUpdate)) << interval;
    }
    EXPECT_LE(system->timeAccumulator, interval) << interval << ": no backlog is carried over";
    // Two frames of 0.25 give 0.5 s elapsed, half the 1 s lifetime. Three more frames bring it to
    // 1.25 s, past the lifetime.
    EXPECT_NEAR(system->elapsed, 0.5f, kEps) << interval << ": the elapsed time grows by the frame time";
    EXPECT_FALSE(system->CanKill()) << interval;
    Emissions(*system, 3, 0.25f);
    EXPECT_TRUE(system->CanKill()) << interval << ": the lifetime ends it as with any interval";
  }
}

// The flame's node is a child of the barrel, so the barrel is the model whose mesh takes
// `fireMaterial`. There are 16 updates of 0.25 s, 4 s in all, which outlasts the 3 s lifetime. By
// the pattern in the first test, emissions fall on the odd updates.
TEST_F(ParticleSystemTest, AFlameBurnsItsModelHalfWayAndStopsAfterItsLifetime) {
  CPRef<CPMaterial> plain(new CPMaterial(1, CPRef<CPEffect>(), CPRef<CPTextureBlock>()));
  CPRef<CPMaterial> burnt(new CPMaterial(2, CPRef<CPEffect>(), CPRef<CPTextureBlock>()));
  CPRef<CPGameObject> model = MakeMeshNode("barrel", plain);
  model->fireMaterial = burnt;
  CPRef<CPGameObject> flameNode(new CPGameObject("flame"));
  model->AddChild(flameNode);
  CPRef<CPParticleSystem> system(new CPParticleSystem(flameNode.Get(), "up"));
  system->lifetime = 3.0f;
  system->Start();
  deltaTime = 0.25f;
  int burntAt = 0;
  int stoppedAt = 0;
  for (int update = 1; update <= 16; ++update) {
    system->Update();
    // Putting the plain material back after the first burn lets a second burn show up as a second
    // match, which the `burntAt == 0` check would catch.
    if (MeshOf(model)->GetMaterial() == burnt) {
      EXPECT_EQ(burntAt, 0) << "the fire material comes once";
      burntAt = update;
      MeshOf(model)->SetMaterial(plain);
    }
    // Only the first update at which the system may be killed is recorded.
    if (system->CanKill() && stoppedAt == 0) {
      stoppedAt = update;
    }
  }
  EXPECT_EQ(burntAt, 5) << "the update whose emission brings the elapsed time to 1.5 s";
  EXPECT_EQ(stoppedAt, 13) << "the update whose emission takes the elapsed time past 3 s";
}

// A lifetime of -1 and a lifetime of 0 are both endless: 40 updates of 0.25 s, 10 s in all,
// neither end the system nor burn the model. The mesh starts with no material, so only a burn
// could make it equal `burnt`.
TEST_F(ParticleSystemTest, EndlessSystemsNeverStopNorBurn) {
  for (float lifetime : {-1.0f, 0.0f}) {
    CPRef<CPMaterial> burnt(new CPMaterial(2, CPRef<CPEffect>(), CPRef<CPTextureBlock>()));
    CPRef<CPGameObject> model = MakeMeshNode("barrel", CPRef<CPMaterial>());
    model->fireMaterial = burnt;
    CPRef<CPParticleSystem> system(new CPParticleSystem(model.Get(), "up"));
    system->lifetime = lifetime;
    system->Start();
    Emissions(*system, 40, 0.25f);
    EXPECT_FALSE(system->CanKill()) << "lifetime " << lifetime;
    EXPECT_FALSE(MeshOf(model)->GetMaterial() == burnt) << "lifetime " << lifetime;
  }
}

// Each case gives a cone value and the widest angle its velocities may make with the +x direction.
// The values 0, 1 and -1 allow no spread, and a negative cone spreads as its positive twin does.
// The lower bound demands that 400 draws come within about a degree of the limit.
TEST_F(ParticleSystemTest, TheConeLimitsTheAngleOffTheDirection) {
  struct Case {
    int cone;
    float maxDegrees;
  };
  const Case cases[] = {{0, 0.0f}, {1, 0.0f}, {-1, 0.0f}, {90, 44.0f}, {-90, 44.0f}, {20, 9.0f}};
  for (const Case& c : cases) {
    // Each case redefines "cone" in the table before building its system. `def` refers to the
    // stored entry, whose direction is unit +x.
    const EmitterDef& def = Define("cone", "fire", 3.0f, c.cone, Vec3(1.0f, 0.0f, 0.0f));
    CPRef<CPParticleSystem> system(new CPParticleSystem(nullptr, "cone"));
    float widest = 0.0f;
    for (int i = 0; i < 400; ++i) {
      const ParticleDesc desc = system->MakeDesc(system->emitters[0], true);
      EXPECT_NEAR(Vec3Length(desc.velocity), 3.0f, kEps) << "the speed is kept";
      widest = std::fmax(widest, DegreesBetween(desc.velocity, def.direction));
    }
    EXPECT_LE(widest, c.maxDegrees + 0.01f) << "cone " << c.cone;
    EXPECT_GE(widest, c.maxDegrees - 1.01f) << "cone " << c.cone << ": the whole cone is used";
  }
}

// The node stands at (5, 0, 0) and is turned 90° about z, so its local x axis points along world
// y. The direction (4, 0, 0) is stored as (1, 0, 0), and the velocity is speed 2 along world y.
TEST_F(ParticleSystemTest, TheConeTurnsWithTheNode) {
  CPRef<CPGameObject> node(new CPGameObject("torch"));
  node->SetPosition(Vec3(5.0f, 0.0f, 0.0f));
  node->SetRotation(QuaternionRotationAxis(Vec3(0.0f, 0.0f, 1.0f), std::numbers::pi_v<float> / 2.0f));
  node->UpdateTransform();
  Define("side", "fire", 2.0f, 0, Vec3(4.0f, 0.0f, 0.0f));
  CPRef<CPParticleSystem> system(new CPParticleSystem(node.Get(), "side"));
  EXPECT_EQ(manager->FindEmitter("side")->direction, Vec3(1.0f, 0.0f, 0.0f)) << "normalised in the table";
  const ParticleDesc desc = system->MakeDesc(system->emitters[0], true);
  EXPECT_NEAR(desc.velocity.x, 0.0f, kEps);
  EXPECT_NEAR(desc.velocity.y, 2.0f, kEps) << "the node's x axis points along world y";
  EXPECT_NEAR(desc.position.x, 5.0f, kEps) << "the head of a chain starts at the node";

  // The temporary system has no owner and lives until the end of this statement, after `MakeDesc`
  // has returned. Its description uses the table's "up" entry directly.
  const ParticleDesc up = CPRef<CPParticleSystem>(new CPParticleSystem(nullptr, "up"))->MakeDesc(
      manager->emitters["up"], true);
  EXPECT_EQ(up.velocity, Vec3(0.0f, 0.0f, 2.0f)) << "direction +z without an owner";
}

// The cone of 40 is applied to a zero direction here, and the resulting velocity must stay finite.
TEST_F(ParticleSystemTest, AZeroDirectionGivesNoSpeed) {
  Define("still", "fire", 2.0f, 40, Vec3(0.0f, 0.0f, 0.0f));
  CPRef<CPParticleSystem> system(new CPParticleSystem(nullptr, "still"));
  const ParticleDesc desc = system->MakeDesc(system->emitters[0], true);
  EXPECT_TRUE(std::isfinite(desc.velocity.x) && std::isfinite(desc.velocity.y) && std::isfinite(desc.velocity.z))
      << "a zero direction normalises to zero, never to NaN";
  EXPECT_NEAR(Vec3Length(desc.velocity), 0.0f, kEps);
}

// The spread is written into the table entry before the system is built from it. The start box
// maps each draw r in [0, 32767] onto [-spread, +spread]: for y, r = 0 gives -2 and r = 32767
// gives +2.
TEST_F(ParticleSystemTest, TheStartBoxComesFromTheSeededGenerator) {
  EmitterDef& def = Define("box", "fire", 0.0f, 0, Vec3(0.0f, 0.0f, 1.0f));
  def.spread = Vec3(1.0f, 2.0f, 4.0f);
  CPRef<CPGameObject> node(new CPGameObject("vent"));
  node->SetPosition(Vec3(10.0f, 0.0f, 0.0f));
  node->UpdateTransform();
  CPRef<CPParticleSystem> system(new CPParticleSystem(node.Get(), "box"));
  // Three draws are taken after seeding, then the generator is seeded again. `MakeDesc` therefore
  // sees the same three values, used in x, y, z order.
  RandomSeed(1234);
  const float r[3] = {static_cast<float>(RandomInt()), static_cast<float>(RandomInt()),
                      static_cast<float>(RandomInt())};
  RandomSeed(1234);
  const ParticleDesc head = system->MakeDesc(system->emitters[0], true);
  const Vec3 spread = def.spread;
  EXPECT_NEAR(head.position.x, r[0] / 32767.0f * 2.0f * spread.x - spread.x + 10.0f, kEps);
  EXPECT_NEAR(head.position.y, r[1] / 32767.0f * 2.0f * spread.y - spread.y, kEps);
  EXPECT_NEAR(head.position.z, r[2] / 32767.0f * 2.0f * spread.z - spread.z, kEps);
  // The same seed again, so the follow-up's offset equals the head's without the node's x of 10.
  RandomSeed(1234);
  const ParticleDesc follow = system->MakeDesc(system->emitters[0], false);
  EXPECT_NEAR(follow.position.x, head.position.x - 10.0f, kEps) << "a follow-up is not placed at the node";
}

// Both speeds are 0, so particles stay where they start. The puff's spread of zero puts the smoke
// particle exactly on the flame particle. The flame lives 1 s and the puff 2 s.
TEST_F(ParticleSystemTest, TwoEmittersMakeAChain) {
  Define("flame", "fire", 0.0f, 0, Vec3(0.0f, 0.0f, 1.0f), 1.0f);
  EmitterDef& puff = Define("puff", "smoke", 0.0f, 0, Vec3(0.0f, 0.0f, 1.0f), 2.0f);
  puff.spread = Vec3(0.0f, 0.0f, 0.0f);
  CPRef<CPGameObject> node(new CPGameObject("stack"));
  node->SetPosition(Vec3(3.0f, 4.0f, 0.0f));
  node->UpdateTransform();
  CPRef<CPParticleSystem> system(new CPParticleSystem(node.Get(), std::vector<std::string>{"flame", "puff"}));
  system->Start();
  // 0.6 s is more than the 0.5 s interval, so one emission happens. That starts a fire particle
  // whose `followUp` points at the smoke type.
  deltaTime = 0.6f;
  system->Update();
  ASSERT_EQ(fire->GetParticleCount(), 1u) << "one emission starts one particle of the first line";
  EXPECT_EQ(smoke->GetParticleCount(), 0u);
  ASSERT_NE(fire->particles.front().followUp, nullptr);
  EXPECT_EQ(fire->particles.front().followUp->name, "smoke");
  // `manager->Update` advances particles that already exist. The system does no further emitting
  // here, so any smoke must come from the follow-up.
  deltaTime = 0.3f;
  manager->Update();
  manager->Update();
  manager->Update();
  ASSERT_EQ(smoke->GetParticleCount(), 1u) << "the second line starts at half of the first one's life";
  EXPECT_NEAR(smoke->particles.front().position.x, 3.0f, kEps) << "at the first particle's position";
  EXPECT_NEAR(smoke->particles.front().position.y, 4.0f, kEps);
}

// "nope" is not in the table, so the two-name system keeps only the emitter for "up".
TEST_F(ParticleSystemTest, UnknownNamesAreSkipped) {
  CPRef<CPParticleSystem> system(new CPParticleSystem(nullptr, std::vector<std::string>{"nope", "up"}));
  EXPECT_EQ(system->emitters.size(), 1u);
  CPRef<CPParticleSystem> empty(new CPParticleSystem(nullptr, "nope"));
  EXPECT_TRUE(empty->names.empty()) << "a system of one name keeps no names";
  // Four updates of 0.5 s on a system with no emitters start no fire particles.
  empty->Start();
  EXPECT_EQ(Emissions(*empty, 4, 0.5f), (std::vector<size_t>{0, 0, 0, 0})) << "nothing to emit";
}

// The speed of 7 is changed on the system's own record only. The table's "up" entry keeps its
// speed of 2, so a copy that read the table would fail the last check. The original is started,
// yet the clone must not be.
TEST_F(ParticleSystemTest, AClonesCopiesTimingAndEmittersButIsNotStarted) {
  CPRef<CPParticleSystem> original(new CPParticleSystem(nullptr, std::vector<std::string>{"up"}));
  original->SetInterval(0.2f);
  original->lifetime = 4.0f;
  original->storedNumber = 9.0f;
  original->emitters[0].speed = 7.0f;
  original->Start();
  CPRef<IPTask> task = original->Clone();
  auto* copy = dynamic_cast<CPParticleSystem*>(task.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->IsStarted());
  EXPECT_EQ(copy->interval, 0.2f);
  EXPECT_EQ(copy->lifetime, 4.0f);
  EXPECT_EQ(copy->storedNumber, 9.0f);
  EXPECT_EQ(copy->names, original->names);
  ASSERT_EQ(copy->emitters.size(), 1u);
  EXPECT_EQ(copy->emitters[0].speed, 7.0f) << "the clone takes this system's records, not the table's";
}

// Only the inner block holds the node, and the node holds the system as its render object. Once
// the block ends and garbage is collected, the node is gone while `system` still holds the
// particle system.
TEST_F(ParticleSystemTest, ASystemOutlivingItsNodeStopsAndForgetsIt) {
  CPRef<CPParticleSystem> system;
  {
    CPRef<CPGameObject> node(new CPGameObject("torch"));
    system = new CPParticleSystem(node.Get(), "up");
    node->renderKind = RENDER_KIND_PARTICLES;
    node->renderObject = CPRef<IPMMObject>(system.Get());
    system->Start();
  }
  IPMMObject::CollectGarbage();
  EXPECT_EQ(system->owner, nullptr) << "the dead node is forgotten";
  EXPECT_TRUE(system->CanKill()) << "and the kernel is asked to drop the system";
  // One update of 0.6 s emits once with no owner, as the ownerless systems above do.
  Emissions(*system, 1, 0.6f);
}

// The flame list has one entry, at index 0. The root and the wheel point at it, and the door's
// index of 3 is outside the list. `LogRecorder` captures what is logged during `Ignite`.
TEST_F(ParticleSystemTest, IgniteLightsEveryNodeWithAFlameOnce) {
  CPRef<CPParticleSystem> flame(new CPParticleSystem(nullptr, "up"));
  flame->lifetime = 5.0f;
  manager->flames.push_back(flame);
  CPRef<CPGameObject> root(new CPGameObject("car"));
  CPRef<CPGameObject> wheel(new CPGameObject("wheel"));
  CPRef<CPGameObject> door(new CPGameObject("door"));
  root->AddChild(wheel);
  root->AddChild(door);
  root->flameIndex = 0;
  wheel->flameIndex = 0;
  door->flameIndex = 3;
  LogRecorder log;
  root->Ignite();

  CPRef<CPGameObject> rootFlame = root->GetChild("flame");
  ASSERT_TRUE(rootFlame) << "the root got a flame child";
  EXPECT_EQ(rootFlame->renderKind, RENDER_KIND_PARTICLES);
  auto* running = dynamic_cast<CPParticleSystem*>(rootFlame->renderObject.Get());
  ASSERT_NE(running, nullptr);
  EXPECT_NE(running, flame.Get()) << "a clone burns, never the list's own system";
  EXPECT_EQ(running->owner, rootFlame.Get());
  EXPECT_EQ(running->GetPriority(), 200);
  EXPECT_EQ(running->lifetime, 5.0f);
  EXPECT_TRUE(wheel->GetChild("flame")) << "children catch fire too";
  EXPECT_FALSE(door->GetChild("flame")) << "flame type 3 is not in the list";
  EXPECT_TRUE(log.Contains("flame type 3")) << "the missing flame is reported";
  EXPECT_EQ(door->flameIndex, -1);

  // The root already has the wheel, the door and its flame. A second `Ignite` must add no further
  // child.
  const size_t children = root->children.size();
  root->Ignite();
  EXPECT_EQ(root->children.size(), children) << "a node burns at most once";
}

}  // namespace
