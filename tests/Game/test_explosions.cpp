// Explosions: the fireball built from its line, the glow and light that fade
// within 0.4 s, the flames turned to the viewer, what a launch scatters and
// fires, the blast that pushes, damages and burns, the second variant that
// hurts only through oil, the light table when full, a reused explosion,
// and the ground explosion's trails.
#include <gtest/gtest.h>

#include <cmath>

#include "AreaShotTestHelpers.h"
#include "Game/Weapons/PExplosion.h"
#include "MathsMatchers.h"
#include "Render/PSprite.h"

namespace {

using Params = std::vector<std::string>;

// size 2 (blast radius 3), 4 x 4 frames at 16 a second (one second), three
// flames shrinking by 0.2 and stacked 0.5 apart, orange light, two thrown
// chunks at speed 4, impulse factor 2, damage factor 10.
Params ExplosionParams(int layers = 3, const std::string& columns = "4", const std::string& rows = "4",
                       const std::string& fps = "16", int sparks = 6, int debris = 4) {
  // The defaults build the line described above. The flame count, atlas columns and rows, frame
  // rate and spark and debris counts can be varied for the refusal cases.
  return {"fire.tga", "chunk,chunk", "unread", "4", "2", "10", columns, rows, fps, "2", std::to_string(layers),
          "0.2", "0.5", "1,0.5,0.25", "sparks", std::to_string(sparks), "smoke", std::to_string(debris), "scorch",
          "none"};
}

class ExplosionTest : public AreaShotFixture {
 protected:
  // This cast is only valid for names defined with an explosion kind.
  CPRef<CPSExplosion> FireExplosion(const std::string& name, const Vec3& at,
                                    const Vec3& direction = Vec3(0.0f, 0.0f, 1.0f)) {
    return CPRef<CPSExplosion>(static_cast<CPSExplosion*>(Fire(name, at, direction).Get()));
  }
  // The glow's owner node holds its visibility, position and world matrix. The glow's alpha is the
  // top byte of its packed colour.
  static CPGameObject* GlowNode(const CPSExplosion& explosion) { return explosion.glow->GetOwner(); }
  static uint32_t GlowAlpha(const CPSExplosion& explosion) { return explosion.glow->colour >> 24; }
};

// Both 3 flames and none are tried. With 3, the glow is 7 x (2 - 0.2 x 3) = 9.8; with none it is 7
// x 2 = 14. Frame 5 of a 4 x 4 atlas is column 1, row 1, so it spans 0.25 to 0.5 both ways. The
// light range of 6 is three times the size, and attenuation1 is its reciprocal.
TEST_F(ExplosionTest, TheFireballIsStackedFlamesUnderAGlow) {
  for (int layers : {3, 0}) {
    CPRef<CPShot> made(new CPSExplosion("boom", 0));
    ASSERT_TRUE(made->SetParams(ExplosionParams(layers)));
    const CPSExplosion& boom = static_cast<const CPSExplosion&>(*made);
    ASSERT_EQ(boom.layers.size(), static_cast<size_t>(layers));
    ASSERT_EQ(boom.children.size(), static_cast<size_t>(layers) + 1) << "the flames, then the glow";
    EXPECT_EQ(boom.renderKind, RENDER_KIND_GROUP);
    for (int i = 0; i < layers; ++i) {
      EXPECT_FLOAT_EQ(boom.layers[i]->size, 2.0f - 0.2f * static_cast<float>(i));
      EXPECT_TRUE(Near(boom.layers[i]->GetOwner()->position, Vec3(0, 0, 0.5f * static_cast<float>(i))));
      EXPECT_EQ(boom.layers[i]->GetOwner()->renderKind, RENDER_KIND_SPRITE);
      EXPECT_EQ(boom.layers[i]->material->GetLayer(), 21);
    }
    EXPECT_FLOAT_EQ(boom.glow->size, 7.0f * (2.0f - 0.2f * static_cast<float>(layers)))
        << "seven times the smallest flame; without flames seven times the size";
    EXPECT_TRUE(Near(GlowNode(boom)->position, Vec3(0, 0, 10)));
    EXPECT_EQ(boom.glow->material->GetLayer(), 24);
    ASSERT_EQ(boom.frameRects.size(), 16u);
    const FrameRect& sixth = boom.frameRects[5];
    EXPECT_FLOAT_EQ(sixth.uMin, 0.25f);
    EXPECT_FLOAT_EQ(sixth.vMin, 0.25f);
    EXPECT_FLOAT_EQ(sixth.uMax, 0.5f);
    EXPECT_FLOAT_EQ(sixth.vMax, 0.5f);
    EXPECT_FLOAT_EQ(boom.light.range, 6.0f);
    EXPECT_FLOAT_EQ(boom.light.attenuation1, 1.0f / 6.0f);
  }
}

// Columns and rows must each be at least 1 and at most 256, and the frame rate must not be 0. At
// 65536 x 65536 the frame count is 2^32, which wraps a 32-bit count. The flame, spark and debris
// limits are inclusive.
TEST_F(ExplosionTest, LinesWhoseAtlasShowsNothingOrNeverEndsOrWhoseCountsAreBeyondAnyFireballAreRefused) {
  const struct {
    Params params;
    bool accepted;
    const char* what;
  } cases[] = {
      {ExplosionParams(3, "4", "4", "16"), true, "a proper atlas"},
      {ExplosionParams(3, "1", "1", "16"), true, "one frame"},
      {ExplosionParams(3, "0", "4", "16"), false, "no columns"},
      {ExplosionParams(3, "4", "0", "16"), false, "no rows"},
      {ExplosionParams(3, "-2", "4", "16"), false, "negative columns"},
      {ExplosionParams(3, "4", "x", "16"), false, "rows that read as 0"},
      {ExplosionParams(3, "4", "4", "0"), false, "frames that never move on"},
      {ExplosionParams(3, "256", "256", "16"), true, "the largest atlas"},
      {ExplosionParams(3, "257", "256", "16"), false, "an atlas beyond the largest"},
      {ExplosionParams(3, "40000", "40000", "16"), false, "an atlas larger than the memory"},
      {ExplosionParams(3, "65536", "65536", "16"), false, "an atlas whose frame count overflows"},
      {ExplosionParams(CPSExplosion::MAX_LAYERS), true, "the most flames"},
      {ExplosionParams(CPSExplosion::MAX_LAYERS + 1), false, "a flame too many"},
      {ExplosionParams(3, "4", "4", "16", CPSExplosion::MAX_PARTICLES, CPSExplosion::MAX_PARTICLES), true,
       "the most sparks and debris"},
      {ExplosionParams(3, "4", "4", "16", CPSExplosion::MAX_PARTICLES + 1), false, "a spark too many"},
      {ExplosionParams(3, "4", "4", "16", 6, CPSExplosion::MAX_PARTICLES + 1), false, "a debris particle too many"},
  };
  for (const auto& c : cases) {
    CPRef<CPShot> boom(new CPSExplosion("boom", 0));
    EXPECT_EQ(boom->SetParams(c.params), c.accepted) << c.what;
  }
  // Define reports the refusal and leaves no pooled copy behind.
  EXPECT_FALSE(Define("bad", "s_explosion", ExplosionParams(3, "0", "0")));
  EXPECT_TRUE(weapons->GetPool("bad").empty()) << "a refused line files nothing";
}

// The fade factor runs from 1 to 0 over 0.4 s. At k = 0.5 the alpha is trunc(128) = 128, and at k
// = 1 the 256 is held at 255. The light is still queued at k = 0.
TEST_F(ExplosionTest, GlowAndLightFadeOutWithinFourTenthsOfASecond) {
  Define("boom", "s_explosion", ExplosionParams());
  CPRef<CPSExplosion> boom = FireExplosion("boom", Vec3(10, 10, 1));
  struct Expect {
    uint32_t alpha;
    float k;
  };
  // Updates at elapsed 0, 0.2 and 0.4: alpha trunc(k x 256) held at 255.
  const Expect flash[] = {{255, 1.0f}, {128, 0.5f}, {0, 0.0f}};
  for (const Expect& e : flash) {
    const int before = render->GetLightCount();
    Step(0.2f);
    EXPECT_TRUE(GlowNode(*boom)->visible);
    EXPECT_EQ(GlowAlpha(*boom), e.alpha) << "k " << e.k;
    EXPECT_EQ(render->GetLightCount(), before + 1) << "the light is queued while it flashes";
    EXPECT_NEAR(boom->light.diffuse.x, 1.0f * e.k, 1e-5f);
    EXPECT_NEAR(boom->light.diffuse.y, 0.5f * e.k, 1e-5f);
    EXPECT_NEAR(boom->light.specular.z, 0.25f * e.k, 1e-5f);
    Frame();
  }
  // The fourth update falls past 0.4 s, so the glow is hidden and the light is no longer queued,
  // while the shot itself stays live.
  Step(0.2f);
  EXPECT_FALSE(GlowNode(*boom)->visible) << "after 0.4 s the glow is hidden";
  EXPECT_EQ(render->GetLightCount(), 0) << "and no light is queued";
  EXPECT_TRUE(IsLive(CPRef<CPShot>(boom.Get()))) << "the flames play on";
}

// A frame index computed in one update is shown at the next, so each check comes one update after
// the time that picks the frame.
TEST_F(ExplosionTest, AllFlamesShowOneFrameAndTheAtlasPlaysOnce) {
  Define("boom", "s_explosion", ExplosionParams());
  CPRef<CPSExplosion> boom = FireExplosion("boom", Vec3(10, 10, 1));
  Step(0.0f);
  Step(0.33f);  // frame trunc(0.33 x 16) = 5, shown at the next update
  Step(0.1f);
  for (const CPRef<CPSprite>& layer : boom->layers) {
    EXPECT_FLOAT_EQ(layer->uMin, 0.25f);
    EXPECT_FLOAT_EQ(layer->vMin, 0.25f);
    EXPECT_FLOAT_EQ(layer->uMax, 0.5f);
  }
  Step(0.55f);  // elapsed 0.98: frame 15, the last
  EXPECT_TRUE(IsLive(CPRef<CPShot>(boom.Get())));
  Step(0.05f);  // elapsed 1.03: frame 16 reached
  EXPECT_TRUE(IsLive(CPRef<CPShot>(boom.Get()))) << "the update that reaches the end still shows";
  Step(0.05f);
  EXPECT_FALSE(IsLive(CPRef<CPShot>(boom.Get())));
  // A retired explosion is pushed onto the back of its name's pool.
  EXPECT_EQ(weapons->GetPool("boom").back(), CPRef<CPShot>(boom.Get())) << "back in its pool";
}

// The stack's axis must point at each eye. The glow sits 10 units toward the eye, and the third
// flame, stacked 2 x 0.5 up, sits 1 unit toward it.
TEST_F(ExplosionTest, TheFlamesStackTowardTheViewerAndTheGlowSitsInFront) {
  Define("boom", "s_explosion", ExplosionParams());
  const Vec3 eyes[] = {Vec3(0, -30, 30), Vec3(40, 5, 2), Vec3(10, 10, 60)};
  for (const Vec3& eye : eyes) {
    SetEye(eye);
    const Vec3 at(10, 10, 1);
    CPRef<CPSExplosion> boom = FireExplosion("boom", at);
    Step(0.0f);
    const Vec3 toEye = Vec3Normalize(eye - at);
    const Mat4& glowWorld = GlowNode(*boom)->worldMatrix;
    EXPECT_TRUE(Near(Vec3(glowWorld.m[3][0], glowWorld.m[3][1], glowWorld.m[3][2]), at + toEye * 10.0f, 1e-3f))
        << "eye " << eye.x << "," << eye.y << "," << eye.z;
    const Mat4& top = boom->layers[2]->GetOwner()->worldMatrix;
    EXPECT_TRUE(Near(Vec3(top.m[3][0], top.m[3][1], top.m[3][2]), at + toEye * 1.0f, 1e-3f));
  }
}

// Worked values: the scorch is twice the size of 2, so 4. The two listed chunk names are each
// launched once, from 0.5 above the centre. Their speeds lie within 0.8 to 1.2 times 4, and every
// spark starts 0.9 x 2 = 1.8 from the centre.
TEST_F(ExplosionTest, ALaunchScattersSparksAndDebrisThrowsItsShotsAndLeavesAScorch) {
  Define("boom", "s_explosion", ExplosionParams());
  Record("chunk");
  const Vec3 at(10, 10, 1);
  Fire("boom", at);
  EXPECT_EQ(Particles("sparks"), 6u);
  EXPECT_EQ(Particles("smoke"), 4u);
  ASSERT_EQ(Particles("scorch"), 1u);
  const ParticleState& scorch = FirstParticle("scorch");
  EXPECT_FLOAT_EQ(scorch.size, 4.0f) << "twice the size";
  EXPECT_FLOAT_EQ(scorch.life, 30.0f);
  EXPECT_TRUE(scorch.fade);
  ASSERT_EQ(LaunchesOf("chunk"), 2u) << "each thrown name once";
  for (const LaunchRecorder::Launched& thrown : launched) {
    EXPECT_TRUE(Near(thrown.position, at + Vec3(0, 0, 0.5f)));
    const float speed = Vec3Length(thrown.direction);
    EXPECT_GE(speed, 0.8f * 4.0f - 1e-4f);
    EXPECT_LE(speed, 1.2f * 4.0f + 1e-4f);
  }
  for (const Particle& spark : particles->FindType("sparks")->particles) {
    EXPECT_NEAR(Vec3Length(spark.position - at), 0.9f * 2.0f, 1e-4f) << "on a sphere of 0.9 x size";
  }
}

// In the inside case with radius 3, the box 1.5 away has depth 1.5. That gives a damage of 1.5 x
// 10 = 15 and a speed of 1.5 x 2 x 3 = 9 on a mass of 1. Boxes at or beyond the radius are still
// hit once, with 0, and are not moved.
TEST_F(ExplosionTest, TheBlastPushesAndDamagesByDepthOnlyInsideItsRadius) {
  Define("boom", "s_explosion", ExplosionParams());
  const Vec3 at(0, 0, 0.5f);
  const struct {
    const char* name;
    Vec3 position;
    float damage;
    bool pushed;
  } cases[] = {
      {"inside", Vec3(1.5f, 0, 0.5f), 15.0f, true},
      {"at the radius", Vec3(0, 3, 0.5f), 0.0f, false},
      // Its box reaches 0.2 into the sphere: found, but beyond the radius.
      {"beyond", Vec3(-3.3f, 0, 0.5f), 0.0f, false},
  };
  std::vector<CPRef<RecordingEntity>> enemies;
  std::vector<CPRef<CPGameObject>> boxes;
  for (const auto& c : cases) {
    enemies.emplace_back(new RecordingEntity());
    boxes.push_back(PlaceBox(c.name, c.position));
    boxes.back()->SetAIEntity(enemies.back().Get());
  }
  boxes[1]->SetScript(target.Get());
  Fire("boom", at);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const auto& c = cases[i];
    ASSERT_EQ(enemies[i]->hits.size(), 1u) << c.name;
    const RecordingEntity::Hit& hit = enemies[i]->hits[0];
    EXPECT_NEAR(hit.amount, c.damage, 1e-4f) << c.name;
    EXPECT_TRUE(Near(hit.position, c.position)) << c.name;
    EXPECT_FALSE(hit.oilOnly || hit.noHitEffect || hit.ramming) << c.name;
    const Vec3 away = Vec3Normalize(Vec3(c.position.x, c.position.y, 0));
    EXPECT_TRUE(Near(hit.direction, -away, 1e-4f)) << c.name << ": from the centre, flat";
    const Vec3 v = Velocity(boxes[i]);
    if (c.pushed) {
      EXPECT_NEAR(v.x, 1.5f * 2.0f * 3.0f, 0.05f) << "depth x impulse factor x 3 on a mass of 1";
    } else {
      EXPECT_NEAR(Vec3Length(v), 0.0f, 1e-5f) << c.name << ": not pushed, nor pulled inward";
    }
  }
  // Only the box at the radius carries the target script, so its one command must read a damage of
  // 0.
  EXPECT_EQ(TakeCommands(*target), std::vector<std::string>{"damage:0.000000"})
      << "the script at the radius still hears its damage of 0";
}

// A box placed with -1 stands, per this test, for an object without a rigid body. With flameIndex
// set, it gets a flame child while its entity records no hit.
TEST_F(ExplosionTest, WhatHasNoRigidBodyOnlyCatchesFire) {
  Define("boom", "s_explosion", ExplosionParams());
  CPRef<RecordingEntity> enemy(new RecordingEntity());
  CPRef<CPGameObject> post = PlaceBox("post", Vec3(1, 0, 0.5f), -1.0f);
  post->SetAIEntity(enemy.Get());
  post->flameIndex = 0;
  Fire("boom", Vec3(0, 0, 0.5f));
  EXPECT_TRUE(post->GetChild("flame")) << "set on fire";
  EXPECT_TRUE(enemy->hits.empty()) << "neither pushed nor damaged";
}

// The plain kind burns the box and tells its script. The second variant does neither and marks its
// hit oilOnly, yet both push the box.
TEST_F(ExplosionTest, TheSecondVariantBurnsNothingTellsNoScriptAndHurtsThroughOilOnly) {
  Define("fire", "s_explosion", ExplosionParams());
  Define("oily", "s_explosion1", ExplosionParams());
  const struct {
    const char* name;
    bool burns;
    bool told;
    bool oilOnly;
  } cases[] = {{"fire", true, true, false}, {"oily", false, false, true}};
  for (const auto& c : cases) {
    CPRef<RecordingEntity> enemy(new RecordingEntity());
    CPRef<CPGameObject> box = PlaceBox(std::string("box ") + c.name, Vec3(1, 0, 0.5f));
    box->SetAIEntity(enemy.Get());
    box->SetScript(target.Get());
    box->flameIndex = 0;
    Fire(c.name, Vec3(0, 0, 0.5f));
    EXPECT_EQ(static_cast<bool>(box->GetChild("flame")), c.burns) << c.name;
    EXPECT_EQ(TakeCommands(*target).size(), c.told ? 1u : 0u) << c.name;
    ASSERT_EQ(enemy->hits.size(), 1u) << c.name;
    EXPECT_EQ(enemy->hits[0].oilOnly, c.oilOnly) << c.name;
    EXPECT_GT(Velocity(box).x, 0.0f) << c.name << ": both push";
    // Clearing the active objects keeps the next case's blast from also reaching, and reporting
    // through, the previous box.
    level->activeObjects.clear();
  }
}

// With the light queue already full, the explosion's light is left out of that frame. After Frame
// empties the queue, it is queued again.
TEST_F(ExplosionTest, WithThirtyLightsQueuedTheLightIsDroppedForThatFrameOnly) {
  Define("boom", "s_explosion", ExplosionParams());
  Fire("boom", Vec3(10, 10, 1));
  for (int i = 0; i < CPLevel::MAX_LIGHTS; ++i) {
    render->AddLight(GfxLight());
  }
  Step(0.05f);
  EXPECT_EQ(render->GetLightCount(), CPLevel::MAX_LIGHTS);
  Frame();
  Step(0.05f);
  EXPECT_EQ(render->GetLightCount(), 1) << "the next frame has room";
}

// Up to 30 updates of 0.1 s let the first explosion finish and be retired before it is fired
// again.
TEST_F(ExplosionTest, AReusedExplosionStartsClean) {
  Define("boom", "s_explosion", ExplosionParams());
  CPRef<CPSExplosion> first = FireExplosion("boom", Vec3(10, 10, 1), Vec3(0, 0, 2));
  for (int i = 0; i < 30 && IsLive(CPRef<CPShot>(first.Get())); ++i) {
    Step(0.1f);
  }
  ASSERT_FALSE(IsLive(CPRef<CPShot>(first.Get())));
  ASSERT_FALSE(GlowNode(*first)->visible);
  const Vec3 there(-20, 5, 3);
  CPRef<CPSExplosion> again = FireExplosion("boom", there, Vec3(2, 0, 0));
  ASSERT_EQ(again.Get(), first.Get()) << "the pool gives the same explosion back";
  EXPECT_EQ(again->frame, 0);
  EXPECT_FLOAT_EQ(again->elapsed, 0.0f);
  EXPECT_TRUE(GlowNode(*again)->visible);
  EXPECT_TRUE(Near(again->position, there));
  // The light sits half the launch direction behind: (-20,5,3) - (2,0,0)/2 = (-21,5,3).
  EXPECT_TRUE(Near(again->light.position, there - Vec3(1, 0, 0))) << "half the launch direction behind";
  // The first update after reuse must show full alpha, full light and frame 0 again, with nothing
  // left over from the earlier run.
  Step(0.0f);
  EXPECT_EQ(GlowAlpha(*again), 255u);
  EXPECT_FLOAT_EQ(again->light.diffuse.x, 1.0f);
  EXPECT_FLOAT_EQ(again->layers[0]->uMax, 0.25f) << "the first frame again";
}

// A ground explosion takes one extra leading parameter, and a line without it is refused. Each of
// the four pieces emits a trail particle once 0.04 s has built up: none at 0.03 s, one each at
// 0.06 s. Each lies 2.5 x 0.06 = 0.15 to 5.5 x 0.06 = 0.33 from the centre.
TEST_F(ExplosionTest, AGroundExplosionTrailsDebrisFromEveryPieceEveryFourHundredthsOfASecond) {
  Params params = ExplosionParams();
  params.insert(params.begin(), "");
  ASSERT_TRUE(Define("wreck", "g_explosion", params));
  EXPECT_FALSE(Define("short", "g_explosion", ExplosionParams())) << "one parameter more than an explosion";
  CPRef<CPShot> wreck = Fire("wreck", Vec3(10, 10, 1));
  const size_t pieces = wreck->children.size();
  ASSERT_EQ(pieces, 4u) << "three flames and the glow";
  Step(0.03f);
  EXPECT_EQ(Particles("gib1"), 0u) << "0.03 s: not yet";
  Step(0.03f);
  EXPECT_EQ(Particles("gib1"), pieces) << "0.06 s: one trail particle a piece";
  for (const Particle& trail : particles->FindType("gib1")->particles) {
    EXPECT_FLOAT_EQ(trail.size, 0.15f);
    EXPECT_FLOAT_EQ(trail.life, 0.3f);
    const float away = Vec3Length(trail.position - Vec3(10, 10, 1));
    EXPECT_GE(away, 2.5f * 0.06f - 1e-4f);
    EXPECT_LE(away, 5.5f * 0.06f + 1e-4f);
  }
  // At 0.09 s only 0.03 s has passed since the reset at 0.06 s, so no new trail is added.
  Step(0.03f);
  EXPECT_EQ(Particles("gib1"), pieces) << "the timer started again";
}

}  // namespace
