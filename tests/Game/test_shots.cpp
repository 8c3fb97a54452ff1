// The shot base and the sparks: the launch sound field and the shared sound
// that a new launch restarts, the turn that puts a model's -y axis on the
// launch direction, and the cone of sparks over many seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "../Sound/SoundTestHelpers.h"
#include "Game/Weapons/PSparks.h"
#include "MathsMatchers.h"
#include "Platform/Random.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticlesManager.h"
#include "Sound/NAudio.h"
#include "Sound/PSoundCache.h"

namespace {

using Params = std::vector<std::string>;

// The sparks line of the shipped data with the sound field given.
Params SparksParams(const std::string& sound, int count = 16, float cone = 50.0f) {
  // Eight fields in order: the particle type, the count, 0.15 (which the sparks tests find as
  // every spark's size), 5 and 0.6 (which they find as the lowest speed and life, each raised by
  // up to 40% to 7 and 0.84), the cone in degrees, a sixth field passed as given, and the sound
  // field last.
  return {"sparks", std::to_string(count), "0.15", "5", std::to_string(cone), "1", "0.6", sound};
}

// Each test gets a sound cache of its own that lives for the whole test; TearDown runs the
// collector once the test's own references have gone out of scope.
class ShotSoundFieldTest : public ::testing::Test {
 protected:
  void TearDown() override { IPMMObject::CollectGarbage(); }
  CPSoundCache cache;
};

TEST_F(ShotSoundFieldTest, TheLastParameterNamesTheSoundAndItsMode) {
  struct Case {
    const char* field;
    bool hasSound;
    bool plain;
    const char* file;
  };
  // "none" loads no sound but is still kept as the name. Only a lower-case "2d" gives the plain
  // mode, so "2D" stays 3-D. Fields after the mode, as in "loud", do not undo it. A quoted name
  // keeps its comma instead of splitting there.
  const Case cases[] = {
      {"none", false, false, "none"},
      {"a.wav", true, false, "a.wav"},
      {"b.wav,2d", true, true, "b.wav"},
      {"c.wav,3d", true, false, "c.wav"},
      {"d.wav,2D", true, false, "d.wav"},
      {"e.wav,2d,loud", true, true, "e.wav"},
      {"\"f,g.wav\",2d", true, true, "f,g.wav"},
  };
  // Each case names a file of its own: the cache keeps the mode a file was
  // first loaded with.
  for (const Case& c : cases) {
    // A fresh shot for each case, so no case sees the fields an earlier one set.
    CPRef<CPSparks> shot(new CPSparks("s"));
    ASSERT_TRUE(shot->SetParams(SparksParams(c.field))) << c.field;
    // The sound pointer is set exactly when the field names a file.
    EXPECT_EQ(static_cast<bool>(shot->sound), c.hasSound) << c.field;
    EXPECT_EQ(shot->soundName, c.file) << c.field;
    if (c.hasSound) {
      EXPECT_EQ(shot->sound2d, c.plain) << c.field;
      // The mode flag on the shot and the mode of the loaded sound must agree.
      EXPECT_EQ(shot->sound->GetMode(), c.plain ? SOUND_MODE_PLAIN : SOUND_MODE_3D) << c.field;
    }
  }
}

TEST_F(ShotSoundFieldTest, TheSoundIsTheLastFieldWhateverComesBeforeAndIsShared) {
  CPRef<CPSparks> longer(new CPSparks("s"));
  Params params = SparksParams("boom.wav");
  // Nine fields instead of eight: "surplus" goes in just before the sound, so the sound is still
  // read from the last field and not from a fixed position.
  params.insert(params.end() - 1, "surplus");
  ASSERT_TRUE(longer->SetParams(params));
  EXPECT_EQ(longer->soundName, "boom.wav") << "a surplus field before the sound is not the sound";
  CPRef<CPSparks> other(new CPSparks("t"));
  ASSERT_TRUE(other->SetParams(SparksParams("boom.wav")));
  // A second shot naming the same file gets the very same sound object from the cache, not a copy.
  EXPECT_EQ(other->sound, longer->sound) << "shots that name one file share one sound";
  CPRef<CPShot> clone = other->Clone();
  EXPECT_EQ(clone->sound, other->sound) << "and so do clones";

  CPRef<CPSparks> empty(new CPSparks("e"));
  // SetParams reports failure for a list too short to hold the sound field; the same shot is used
  // for both refusals.
  EXPECT_FALSE(empty->SetParams({})) << "an empty list has no sound field";
  Params seven = SparksParams("none");
  seven.pop_back();
  EXPECT_FALSE(empty->SetParams(seven)) << "seven fields: the sound field is missing";
}

// ShotOrientation gives the turn that carries the model's -y axis onto the normalised direction.
// The cases include +y, directly opposite -y, and -y itself, where no turn is needed. They also
// include an unnormalised vector and one a hair off +y.
TEST(ShotOrientationTest, TheModelsMinusYAxisEndsOnTheDirection) {
  const struct {
    const char* what;
    Vec3 direction;
  } cases[] = {
      {"along +x", Vec3(1, 0, 0)},     {"up and back", Vec3(0, -0.6f, 0.8f)}, {"along +y", Vec3(0, 1, 0)},
      {"along -y", Vec3(0, -1, 0)},    {"unnormalised", Vec3(0, 0, -3)},     {"nearly +y", Vec3(0.01f, 1, 0)},
  };
  for (const auto& c : cases) {
    Quat turn;
    ASSERT_TRUE(ShotOrientation(c.direction, turn)) << c.what;
    EXPECT_NEAR(QuaternionLength(turn), 1.0f, 1e-5f) << c.what;
    // Apply the turn to -y; the result must land on the normalised direction.
    const Vec3 forward = Vec3TransformNormal(Vec3(0, -1, 0), MatrixRotationQuaternion(turn));
    EXPECT_TRUE(Near(forward, Vec3Normalize(c.direction), 1e-4f)) << c.what;
  }
  Quat quarter;
  ShotOrientation(Vec3(1, 0, 0), quarter);
  // Rotating (0, -1, 0) by +90 degrees about z gives (1, 0, 0), so this is the expected turn for a
  // launch along +x.
  EXPECT_TRUE(Near(quarter, QuaternionRotationAxis(Vec3(0, 0, 1), MATHS_PI / 2))) << "a quarter turn about +z";
  Quat tilt;
  ShotOrientation(Vec3(0, -0.6f, 0.8f), tilt);
  // About x, -y turned by phi goes to (0, -cos phi, -sin phi); for (0, -0.6, 0.8) that needs cos
  // phi = 0.6 and sin phi = -0.8, so phi = -acos(0.6).
  EXPECT_TRUE(Near(tilt, QuaternionRotationAxis(Vec3(1, 0, 0), -std::acos(0.6f)))) << "about 53 degrees about x";
  // A non-unit start value shows that a refused direction leaves the output quaternion untouched
  // rather than resetting it.
  Quat none(1, 2, 3, 4);
  EXPECT_FALSE(ShotOrientation(Vec3(), none)) << "a zero direction gives no turn";
  EXPECT_EQ(none, Quat(1, 2, 3, 4));
}

TEST(ShotLaunchTest, LaunchKeepsItsArgumentsAndTurnsButDoesNotMove) {
  CPRef<CPSparks> shot(new CPSparks("s"));
  shot->SetPosition(Vec3(7, 8, 9));
  shot->UpdateTransform();
  // The direction (2, 0, 0) is long on purpose, to show that the sparks store it normalised, and
  // the damage is 12.5.
  shot->Launch(Vec3(1, 2, 3), Vec3(2, 0, 0), 12.5f, CPRef<CPGameObject>(), nullptr);
  EXPECT_EQ(shot->startPosition, Vec3(1, 2, 3));
  EXPECT_EQ(shot->direction, Vec3(1, 0, 0)) << "the sparks normalise their direction";
  EXPECT_FLOAT_EQ(shot->damage, 12.5f);
  EXPECT_EQ(shot->position, Vec3(7, 8, 9)) << "the base never moves the shot";
  // Launch only sets the orientation and marks the transform dirty; nothing here rebuilds the
  // world matrix.
  EXPECT_TRUE(shot->dirty) << "the new orientation waits for a transform rebuild";
  const Quat turned = shot->orientation;
  // A zero direction gets no turn from ShotOrientation, so the earlier orientation stays.
  shot->Launch(Vec3(), Vec3(), -1.0f, CPRef<CPGameObject>(), nullptr);
  EXPECT_EQ(shot->orientation, turned) << "a zero direction keeps the orientation";
  EXPECT_EQ(shot->GetName(), "s");
  EXPECT_EQ(shot->GetClassName(), "CPGameObject - CPShot");
  EXPECT_FALSE(shot->Update()) << "sparks are done at their first update";
}

// The fixture registers a particle render object under "sparks", the type named in the first
// parameter field, so a launch's particles can be read back from it. TearDown drops both
// references before it collects.
class SparksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = new CPParticlesManager();
    type = new CPParticleRenderObject();
    manager->types["sparks"] = type;
  }
  void TearDown() override {
    type = nullptr;
    manager = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Launches a sparks shot and gives back what it emitted.
  std::vector<Particle> Launch(unsigned seed, const Vec3& direction, float cone, int count = 16) {
    // Seeding makes each run's random draws repeatable, and clearing the type leaves only this
    // launch's particles to count.
    RandomSeed(seed);
    type->Clear();
    CPRef<CPSparks> prototype(new CPSparks("s"));
    EXPECT_TRUE(prototype->SetParams(SparksParams("none", count, cone)));
    // A clone is launched, not the prototype itself.
    CPRef<CPShot> shot = prototype->Clone();
    shot->Launch(Vec3(1, 2, 3), direction, -1.0f, CPRef<CPGameObject>(), nullptr);
    std::vector<Particle> emitted;
    for (const Particle& particle : type->particles) {
      Particle copy;
      // Only the ParticleState part of each particle is copied across; any other fields of
      // Particle keep their defaults.
      static_cast<ParticleState&>(copy) = particle;
      emitted.push_back(std::move(copy));
    }
    return emitted;
  }

  CPRef<CPParticlesManager> manager;
  CPRef<CPParticleRenderObject> type;
};

TEST_F(SparksTest, EverySparkLeavesWithinTheConeFasterAndLongerByUpToFortyPercent) {
  const struct {
    const char* what;
    Vec3 direction;
    float cone;
  } cases[] = {
      {"ahead", Vec3(0, -1, 0), 50.0f},  {"slanted", Vec3(3, 0, 4), 30.0f}, {"a narrow cone", Vec3(1, 1, 0), 0.0f},
      {"straight up", Vec3(0, 0, 1), 40.0f}, {"straight down", Vec3(0, 0, -1), 40.0f},
  };
  for (const auto& c : cases) {
    // The direction is normalised here because cases such as (3, 0, 4) are not unit length, and
    // the dot product below needs a unit axis.
    const Vec3 d = Vec3Normalize(c.direction);
    for (unsigned seed = 1; seed <= 40; ++seed) {
      const std::vector<Particle> sparks = Launch(seed, c.direction, c.cone);
      ASSERT_EQ(sparks.size(), 16u) << c.what;
      for (const Particle& spark : sparks) {
        const float speed = Vec3Length(spark.velocity);
        // Speed runs from the speed field of 5 up to 40% more, which is 7.
        EXPECT_GE(speed, 5.0f - 1e-4f) << c.what << " seed " << seed;
        EXPECT_LE(speed, 7.0f + 1e-4f) << c.what << " seed " << seed;
        // Life runs from 0.6 up to 0.6 x 1.4 = 0.84.
        EXPECT_GE(spark.life, 0.6f - 1e-6f) << c.what;
        EXPECT_LE(spark.life, 0.84f + 1e-6f) << c.what;
        // The dot product divided by the speed is the cosine of the angle to the axis. The clamp
        // keeps rounding from pushing it outside [-1, 1] before acos. With a cone of 0, every
        // spark must be within 0.05 degrees of the axis.
        const float angle = ToDegree(std::acos(std::clamp(Vec3Dot(spark.velocity, d) / speed, -1.0f, 1.0f)));
        EXPECT_LE(angle, c.cone + 0.05f) << c.what << " seed " << seed << ": the spark leaves the cone";
        EXPECT_EQ(spark.position, Vec3(1, 2, 3));
        // The fall of (0, 0, -9) is not in the parameters, so every spark of every case gets it.
        EXPECT_EQ(spark.acceleration, Vec3(0, 0, -9)) << "every spark falls the same";
        EXPECT_FLOAT_EQ(spark.size, 0.15f);
        EXPECT_TRUE(spark.fade);
      }
    }
  }
}

TEST_F(SparksTest, AWideConeSendsSparksEveryWayAndCountZeroSendsNone) {
  int backwards = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    for (const Particle& spark : Launch(seed, Vec3(0, 0, 1), 180.0f)) {
      // Twenty launches of 16 sparks give 320 sparks; more than 40 of them must head down against
      // the +z direction.
      backwards += spark.velocity.z < 0.0f ? 1 : 0;
    }
  }
  EXPECT_GT(backwards, 40) << "with 180 degrees sparks also leave against the direction";
  // SetParams accepts a count of 0 or below (Launch checks it), but such a launch emits no
  // particles.
  EXPECT_TRUE(Launch(1, Vec3(0, 0, 1), 50.0f, 0).empty());
  EXPECT_TRUE(Launch(1, Vec3(0, 0, 1), 50.0f, -3).empty());
}

TEST_F(SparksTest, ABurstOfMoreThanTheLargestCountIsRefused) {
  // Exactly MAX_COUNT is accepted and emits that many; one more is refused, as is 2000000000,
  // which still fits in an int.
  EXPECT_EQ(Launch(1, Vec3(0, 0, 1), 50.0f, CPSparks::MAX_COUNT).size(), static_cast<size_t>(CPSparks::MAX_COUNT));
  for (const int count : {CPSparks::MAX_COUNT + 1, 2000000000}) {
    CPRef<CPSparks> shot(new CPSparks("s"));
    EXPECT_FALSE(shot->SetParams(SparksParams("none", count, 50.0f))) << count;
  }
}

// Launching twice with one sound: the second launch starts the sound again
// from its beginning, at its own position.
class ShotSoundTest : public soundtest::LoopbackTest {
 protected:
  // The base SetUp may skip when there is no loopback device; in that case nothing below runs. The
  // sound is one second of sine at 22050 Hz, mono, 16 bits. The device moves into the audio
  // object, so the test reaches it only through audio.
  void SetUp() override {
    LoopbackTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    WriteSound("ping.wav", 1, 22050, 16, soundtest::Sine16(22050));
    audio = std::make_unique<CNAudio>();
    audio->InitWithDevice(nullptr, std::move(device));
  }
  // Objects are collected first, then the audio is shut down, and only then the loopback base is
  // torn down.
  void TearDown() override {
    IPMMObject::CollectGarbage();
    audio.reset();
    LoopbackTest::TearDown();
  }
  std::unique_ptr<CNAudio> audio;
};

TEST_F(ShotSoundTest, ASecondLaunchRestartsTheSharedSound) {
  CPRef<CPSparks> prototype(new CPSparks("s"));
  // A count of 0 keeps the particles out of the way, so only the sound is under test.
  ASSERT_TRUE(prototype->SetParams(SparksParams("ping.wav", 0)));
  CPRef<CPShot> first = prototype->Clone();
  CPRef<CPShot> second = prototype->Clone();
  ASSERT_TRUE(first->sound && first->sound->HasBuffer());
  first->Launch(Vec3(4, 5, 6), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
  EXPECT_TRUE(first->sound->IsPlaying()) << "a count of 0 emits nothing but still plays the sound";
  EXPECT_EQ(first->sound->Get3DParameters().position, Vec3(4, 5, 6)) << "placed at the launch";
  // Render 11025 frames of the device, so that the sound's play position moves past 5000.
  audio->GetDevice()->Render(11025);
  const int played = first->sound->GetPlayPosition();
  EXPECT_GT(played, 5000);
  second->Launch(Vec3(-1, 0, 0), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
  // Falling below a quarter of the earlier position shows that the second launch rewound the sound
  // they share instead of leaving it to run on.
  EXPECT_LT(first->sound->GetPlayPosition(), played / 4) << "the shared sound starts again";
  EXPECT_TRUE(first->sound->IsPlaying());
  EXPECT_EQ(first->sound->Get3DParameters().position, Vec3(-1, 0, 0));

  CPRef<CPSparks> flat(new CPSparks("f"));
  ASSERT_TRUE(flat->SetParams(SparksParams("ping.wav,2d", 0)));
  EXPECT_TRUE(flat->sound2d);
  // The mode field does not produce a second sound: the cache hands back the object it already has
  // for ping.wav.
  EXPECT_EQ(flat->sound, first->sound) << "the cache gives one sound per file, whatever the mode";
  flat->Launch(Vec3(9, 9, 9), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
  // The position is still the one from the second launch at (-1, 0, 0); a 2-D launch leaves it
  // alone.
  EXPECT_EQ(flat->sound->Get3DParameters().position, Vec3(-1, 0, 0)) << "a 2-D launch does not place the sound";
}

}  // namespace
