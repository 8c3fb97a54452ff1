// The player's car, frame by frame: the engine heats while driven and cools
// at rest, warns the display and loses pull when overheated; armour grows
// back to its cap; equipment earns money every step; a dead car does
// nothing; and the engine's three sounds follow the throttle.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../Render/RenderTestSupport.h"
#include "../Sound/SoundTestHelpers.h"
#include "MathsMatchers.h"
#include "Platform/Random.h"
#include "PlayerTestHelpers.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticlesManager.h"
#include "Sound/NAudio.h"

namespace {

// Adds nothing to PlayerFixture; the tests below use its player, data, menu, Run, Drive and
// TakeCommands, and the game-wide deltaTime that Step reads.
class PlayerStepTest : public PlayerFixture {};

TEST_F(PlayerStepTest, HeatWarnsAtEightTenthsAndOverheatingCutsThePull) {
  // Heat rate 0.2 a second reaches the 0.8 warning after 4 s, which is 200 frames of 0.02 s, and
  // the cap of 1.0 after 5 s, frame 250.
  player->engineRecord.heatRate = 0.2f;
  player->engineRecord.coolRate = 0.1f;
  player->SetCarParams(1.0f, 0.25f);
  const float frame = 0.02f;
  // Four seconds and a bit: the warning.
  std::vector<TimedCommand> heard = Run(210, frame);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text, "engine_temp:1");
  // The tolerance of 0.03 s is one and a half frames either way of the 4 s the rate gives.
  EXPECT_NEAR(heard[0].time, 4.0f, 0.03f) << "0.8 at 0.2 a second";
  EXPECT_EQ(Drive(), 1.0f) << "full pull until the engine is hot through";
  EXPECT_EQ(static_cast<const CPCar*>(player->car.Get())->steering, 0.25f);

  // The fifth second: from 1.0 on, 40 % of the throttle.
  float overheatedAt = -1.0f;
  // Frames 1 to 210 have already run, so i counts frames from the start and i * frame is the
  // elapsed time; the bound of 300 stops the loop if the pull never drops, leaving overheatedAt at
  // -1 so the next check fails.
  for (int i = 211; i <= 300 && overheatedAt < 0.0f; ++i) {
    Run(1, frame);
    if (Drive() < 1.0f) {
      overheatedAt = static_cast<float>(i) * frame;
    }
  }
  EXPECT_NEAR(overheatedAt, 5.0f, 0.03f);
  // With throttle 1.0, 40 % gives 0.4 reaching the physics car.
  EXPECT_FLOAT_EQ(Drive(), 0.4f);
  EXPECT_EQ(player->engineTemperature, 1.0f) << "never hotter than 1";
  // The engine stays at 1.0 over these 50 frames, and no second "engine_temp:1" is sent.
  EXPECT_TRUE(Run(50, frame).empty()) << "one warning only";

  // Let go: it cools at 0.1 a second and the all-clear comes below 0.8.
  player->SetCarParams(0.0f, 0.0f);
  // Cooling from 1.0 at 0.1 a second passes 0.8 after 2 s (frame 100) and reaches 0 after 10 s
  // (frame 500); 550 frames leave room past the floor. The expected 2.0 s shows that heard times
  // count from the start of each Run call.
  heard = Run(550, frame);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text, "engine_temp:0");
  EXPECT_NEAR(heard[0].time, 2.0f, 0.03f);
  EXPECT_EQ(player->engineTemperature, 0.0f) << "never colder than 0";
  EXPECT_EQ(Drive(), 0.0f);
}

// Each case runs ten frames of 0.1 s, one second in all, so expected is start + heat when the
// throttle is not zero and start - cool when it is: 0.0 + 0.2 = 0.2 for either sign of throttle,
// 0.5 - 0.1 = 0.4 at rest.
TEST_F(PlayerStepTest, TemperatureByThrottleAndEngine) {
  const struct {
    float throttle;
    float heat;
    float cool;
    float start;
    float expected;
    const char* what;
  } cases[] = {
      {1.0f, 0.2f, 0.1f, 0.0f, 0.2f, "driving heats"},
      {-1.0f, 0.2f, 0.1f, 0.0f, 0.2f, "reversing heats the same"},
      {0.3f, 0.2f, 0.1f, 0.0f, 0.2f, "whatever the throttle"},
      {0.0f, 0.2f, 0.1f, 0.5f, 0.4f, "standing cools"},
      {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, "no engine never heats"},
      {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, "nor cools"},
  };
  for (const auto& c : cases) {
    // Every field a case depends on is set afresh, so no case inherits the temperature or rates of
    // the one before.
    player->engineRecord.heatRate = c.heat;
    player->engineRecord.coolRate = c.cool;
    player->engineTemperature = c.start;
    player->SetCarParams(c.throttle, 0.0f);
    Run(10, 0.1f);
    EXPECT_NEAR(player->engineTemperature, c.expected, 1e-5f) << c.what;
  }
}

// Twenty frames of 0.1 s are 2 s: 97 + 2 * 2 = 101 is held at the cap of 100, 90 + 4 = 94 stays
// under it, no regen leaves 60, and 120 already above the cap is brought down to 100 though
// nothing regenerates.
TEST_F(PlayerStepTest, ArmourGrowsBackToItsCapOnly) {
  const struct {
    float armour;
    float regen;
    float expected;
  } cases[] = {{97.0f, 2.0f, 100.0f}, {90.0f, 2.0f, 94.0f}, {60.0f, 0.0f, 60.0f}, {120.0f, 0.0f, 100.0f}};
  for (const auto& c : cases) {
    player->maxArmour = 100.0f;
    player->armour = c.armour;
    player->armourRegen = c.regen;
    Run(20, 0.1f);
    EXPECT_NEAR(player->armour, c.expected, 1e-4f) << "from " << c.armour << " at " << c.regen << " a second";
  }
}

// Step is called directly with deltaTime 0.5, so rate 4 adds 2 per step: 100 goes to 102, 104,
// 106. The rate-0 pass leaves money at 100, so the second pass starts from the same total.
TEST_F(PlayerStepTest, MoneyIsReportedEveryStep) {
  data.money = 100.0f;
  deltaTime = 0.5f;
  for (float rate : {0.0f, 4.0f}) {
    player->moneyRate = rate;
    std::vector<std::string> totals;
    for (int i = 0; i < 3; ++i) {
      player->Step();
      // Whatever the menu received during this one step is taken, so each step's reports are
      // counted apart.
      for (const std::string& text : TakeCommands(*menu)) {
        totals.push_back(text);
      }
    }
    if (rate == 0.0f) {
      EXPECT_EQ(totals, (std::vector<std::string>(3, "change_money:100.000000"))) << "the unchanged total, each step";
    } else {
      EXPECT_EQ(totals, (std::vector<std::string>{"change_money:102.000000", "change_money:104.000000",
                                                  "change_money:106.000000"}));
    }
  }
}

TEST_F(PlayerStepTest, ADeadCarDoesNothing) {
  // Heat, regen, money and throttle are all set to act, so any one of them working on a dead car
  // would show.
  player->engineRecord.heatRate = 0.2f;
  player->armour = 50.0f;
  player->maxArmour = 100.0f;
  player->armourRegen = 5.0f;
  player->moneyRate = 5.0f;
  player->SetCarParams(1.0f, 0.0f);
  player->dead = true;
  EXPECT_TRUE(Run(10, 0.1f).empty());
  EXPECT_TRUE(TakeCommands(*menu).empty()) << "not even the money";
  EXPECT_EQ(Drive(), 0.0f) << "no drive reaches the physics car";
  EXPECT_EQ(player->engineTemperature, 0.0f);
  EXPECT_EQ(player->armour, 50.0f);
  // The fixture's money starts at 0, and a dead car's money rate adds nothing to it.
  EXPECT_EQ(data.money, 0.0f);
}

TEST_F(PlayerStepTest, TheMuzzleFlashGoesOutAfterItsTime) {
  CPRef<CPGameObject> flash(new CPGameObject("flare_lgun_02"));
  // The flash object is placed in slot 2 and flareIndex points at that same slot, so that is the
  // flare Step times out.
  player->flares[2] = flash;
  player->flareIndex = 2;
  player->flareTimer = CPPlayer::FLARE_TIME;
  player->flareVisible = true;
  // Four frames are 0.08 s and leave it lit; one more of 0.021 s brings the total to 0.101 s, just
  // past the flare time.
  Run(4, 0.02f);
  EXPECT_TRUE(flash->visible);
  Run(1, 0.021f);
  EXPECT_FALSE(flash->visible) << "hidden once its 0.1 s have run out";
  EXPECT_FALSE(player->flareVisible);
}

class PlayerShellTest : public RenderFixture {};

TEST_F(PlayerShellTest, ABrassCaseFliesUpAndToTheWeaponsLeft) {
  CPRef<CPParticlesManager> particles(new CPParticlesManager());
  // A single particle-type line whose first word names the type "gilze", which EjectShell throws
  // into.
  const std::string line = "gilze shell.tga a.fx 1 1 0 0 10\n";
  particles->LoadParticleTypes(reinterpret_cast<const uint8_t*>(line.data()), line.size(), false);
  ASSERT_EQ(particles->types.count("gilze"), 1u);
  CPRef<CPPlayer> player(new CPPlayer());
  CPRef<CPGameObject> gun(new CPGameObject("lgun"));
  // A quarter turn about z maps the weapon's local x to world y and its local y to world -x, which
  // the velocity check below relies on.
  gun->SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), 3.14159265f / 2.0f));
  gun->SetPosition(Vec3(1, 2, 3));
  gun->UpdateTransform();
  // Seeding with 7, drawing two values and seeding with 7 again makes EjectShell see the same two
  // draws, u1 and u2, that the checks use.
  RandomSeed(7);
  const float u1 = RandomUnit();
  const float u2 = RandomUnit();
  RandomSeed(7);
  player->EjectShell(gun);
  const auto& thrown = particles->types.at("gilze")->particles;
  ASSERT_EQ(thrown.size(), 1u);
  const Particle& shell = thrown.front();
  EXPECT_TRUE(Near(shell.position, Vec3(1, 2, 3)));
  // (-1, 0, 2) turned a quarter about z is (0, -1, 2), not normalised.
  EXPECT_TRUE(Near(shell.velocity, Vec3(0, -1, 2) * (4.0f + u1), 1e-4f)) << "the first draw sets the speed";
  EXPECT_FLOAT_EQ(shell.life, 1.0f + u2) << "the second the life";
  EXPECT_TRUE(Near(shell.acceleration, Vec3(0, 0, -24.8f)));
  EXPECT_EQ(shell.size, 0.2f);
  EXPECT_EQ(shell.sizeGrowth, 0.0f);
  EXPECT_FALSE(shell.fade);
  // Every reference is dropped before the collection, so the player, gun and particle manager are
  // all freed within this test.
  player = nullptr;
  gun = nullptr;
  particles = nullptr;
  IPMMObject::CollectGarbage();
}

// The engine's sounds on a loopback device: a short rising note and two hums.
class EngineSoundTest : public soundtest::LoopbackTest {
 protected:
  // When the loopback device is unavailable the test is skipped and no sounds are written. med.wav
  // is built from a tenth as many as the two hums, 2205 against 22050 at 22050 Hz, so it is 0.1 s
  // long: still playing after 0.02 s and over after a further 0.2 s.
  void SetUp() override {
    LoopbackTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    WriteSound("low.wav", 1, 22050, 16, soundtest::Sine16(22050));
    WriteSound("med.wav", 1, 22050, 16, soundtest::Sine16(2205));
    WriteSound("high.wav", 1, 22050, 16, soundtest::Sine16(22050));
  }
  // The car is released and collected before the audio system is reset, so its motor sounds are
  // let go while audio still exists; deltaTime is shared by the whole game and is put back to 0
  // for the next test.
  void TearDown() override {
    player = nullptr;
    IPMMObject::CollectGarbage();
    audio.reset();
    deltaTime = 0.0f;
    LoopbackTest::TearDown();
  }
  // Each line of the list is "name;file". The loopback device is moved into the audio system, so
  // Start can run once per test, and the car is made only after the audio so its motor sounds can
  // be found.
  void Start(const std::string& list) {
    folder.WriteFile("Data/Sounds/Sounds.dat", list);
    audio = std::make_unique<CNAudio>();
    audio->InitWithDevice(nullptr, std::move(device));
    player = new CPPlayer();
  }
  // Which of low, med and high are playing, as "L M H" with "-" for silence.
  std::string Playing() const {
    std::string state;
    for (const auto* sound : {&player->motorLow, &player->motorMed, &player->motorHigh}) {
      // A motor whose sound was never loaded counts as silence, so a missing sound shows as "-"
      // rather than failing.
      state += (*sound && (*sound)->IsPlaying()) ? "+" : "-";
    }
    return state;
  }
  // Lets the device play on for the seconds and steps the car once.
  void PlayOn(double seconds) {
    // The device first mixes the given seconds of sound at the loopback mix rate so sounds can
    // reach their end; the car is then stepped with that same time.
    audio->GetDevice()->Render(static_cast<int>(seconds * soundtest::kMixRate));
    deltaTime = static_cast<float>(seconds);
    player->Step();
  }

  std::unique_ptr<CNAudio> audio;
  CPRef<CPPlayer> player;
};

TEST_F(EngineSoundTest, StartingPlaysTheRisingNoteOnceThenTheHumStoppingIdles) {
  Start("motor_low;low.wav\nmotor_med;med.wav\nmotor_high;high.wav\n");
  EXPECT_EQ(Playing(), "+--") << "a new car idles";
  // The switch from idle to the rising note happens inside SetCarParams itself, with no Step in
  // between.
  player->SetCarParams(1.0f, 0.0f);
  EXPECT_EQ(Playing(), "-+-") << "starting off: the rising note";
  player->SetCarParams(0.5f, 0.2f);
  EXPECT_EQ(Playing(), "-+-") << "another non-zero throttle changes nothing";
  PlayOn(0.02);
  EXPECT_EQ(Playing(), "-+-") << "the note plays to its end";
  // After 0.02 + 0.2 = 0.22 s the 0.1 s note has ended, and the step that follows starts the high
  // hum.
  PlayOn(0.2);
  EXPECT_EQ(Playing(), "--+") << "then the running hum takes over";
  PlayOn(0.5);
  EXPECT_EQ(Playing(), "--+") << "and loops";
  player->SetCarParams(0.0f, 0.0f);
  EXPECT_EQ(Playing(), "+--") << "stopping brings the idle hum back";
  player->SetCarParams(0.0f, 0.3f);
  EXPECT_EQ(Playing(), "+--");
  // The sound itself is fetched from the audio system by name, so it outlives the car and can be
  // asked whether it still plays.
  player = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_FALSE(audio->GetSound("motor_low")->IsPlaying()) << "the hum ends with the car";
}

// A level made over another within one frame: the old car is only freed at
// the next collection, after the new one has started its hum.
TEST_F(EngineSoundTest, ANewCarKeepsItsHumWhenTheOldOneIsFreedAfterIt) {
  Start("motor_low;low.wav\nmotor_med;med.wav\nmotor_high;high.wav\n");
  struct Case {
    const char* what;
    bool dropOldFirst;
  };
  for (const Case& c : {Case{"the old car let go before the new one is made", true},
                        Case{"the new car made while the old one is held", false}}) {
    // On the first pass old takes the car made by Start, on the second the car made by the first
    // pass.
    CPRef<CPPlayer> old = player;
    player = nullptr;
    if (c.dropOldFirst) {
      old = nullptr;
    }
    player = new CPPlayer();
    // In both cases the old car is released only after the new car has started its low hum, and
    // the collection that frees it must not stop the hum the new car now holds.
    old = nullptr;
    IPMMObject::CollectGarbage();
    EXPECT_EQ(Playing(), "+--") << c.what << ": the new car idles with its hum";
  }
  player = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_FALSE(audio->GetSound("motor_low")->IsPlaying()) << "the hum ends with the last car";
}

TEST_F(EngineSoundTest, AMissingSoundIsSkipped) {
  // motor_med is left out of the list, so the car's medium motor stays empty.
  Start("motor_low;low.wav\nmotor_high;high.wav\n");
  EXPECT_FALSE(player->motorMed);
  player->SetCarParams(1.0f, 0.0f);
  // The throttle stops the idle hum and there is no rising note to start, so all three are silent
  // until the next step.
  EXPECT_EQ(Playing(), "---");
  PlayOn(0.02);
  EXPECT_EQ(Playing(), "--+") << "without the rising note the hum comes at once";
}

}  // namespace
