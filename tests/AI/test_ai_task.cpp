// The AI task: loading the kinds once per run, refusing names that leave
// their folders, making enemies from the prototypes, the per-kind counts
// with their group sounds, the bound on their number, the target vehicle,
// and idling while the timer is stopped.
#include <gtest/gtest.h>

#include <string>

#include "../Sound/SoundTestHelpers.h"
#include "AITestHelpers.h"
#include "AI/AIKindFile.h"
#include "AI/PAI.h"
#include "AI/PEnemyList.h"
#include "Core/Archive.h"
#include "Core/GlobalTimer.h"
#include "Game/Data/PGameData.h"
#include "Sound/NAudio.h"
#include "TestSupport.h"

namespace {

// Two kinds: a hand-to-hand one with a group sound and a shooter.
const char* const kTwoKinds =
    "// kinds of the test\n"
    "mute 40 1 4 50 0 5 0 1 none 2 0.5 0 -1 0 mute.atk blood1 mute_group 100\n"
    "scav 20 0.8 6 50 20 5 1 0 mgun 0 0.5 0 -1 0 scav.atk blood1 scav_group 150\n";

// Each test unmounts the archives and writes its own data files into a scratch folder; the two
// attack files here are the ones kTwoKinds names.
class AITaskTest : public ::testing::Test {
 protected:
  AITaskTest() {
    UnmountArchives();
    // A melee attack striking on frame 6 at (0, -1.5, 1), pushing along (0, -1, 0) with strength 3
    // for 8 damage, then a run sound line.
    folder.WriteFile("Data/Ai/mute.atk", "melee 6 0 -1.5 1 0 -1 0 3 8\nrun mute_run\n");
    folder.WriteFile("Data/Ai/scav.atk", "fire 4 0.3 -1 1.2 0 0 0 0 3\n");
  }
  // The task reference is dropped first, so the garbage collection that follows no longer finds
  // the task held by the fixture.
  ~AITaskTest() override {
    task = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Loads the kinds and gives every prototype a model to copy (no model
  // loader runs here).
  void Load(const std::string& kinds = kTwoKinds) {
    folder.WriteFile("Data/ai.dat", kinds);
    task->LoadLevelData();
    // A refused kind has no prototype, so the if skips it instead of dereferencing null.
    for (const char* name : {"mute", "scav"}) {
      if (CPRef<AI_Entity> prototype = task->GetPrototype(name)) {
        prototype->SetModel(MakeEnemyModel(name));
      }
    }
  }

  // Members are built in declaration order, so the game data and the recording world exist before
  // the task is made.
  ScratchFolder folder;
  CPGameData data;
  RecordingAIWorld world;
  CPRef<AI_Task> task{new AI_Task()};
};

// Only the first LoadLevelData reads the kinds; later calls keep them even after ai.dat has
// changed.
TEST_F(AITaskTest, ThreeLevelLoadsReadTheKindsOnce) {
  LogRecorder log;
  Load();
  ASSERT_EQ(task->GetKindTotal(), 2u);
  const AIKind* mute = task->FindKind("mute");
  ASSERT_NE(mute, nullptr);
  // The file's give-up distance of 50, times 3.
  EXPECT_FLOAT_EQ(mute->giveUpDistance, 150.0f);
  EXPECT_EQ(mute->melee1Attack.firstStrikeFrame, 6) << "the attack file was read";
  EXPECT_EQ(mute->sounds.at("run"), "mute_run");
  EXPECT_EQ(task->FindKind("scav")->fireAttack.firstPoint, Vec3(0.3f, -1, 1.2f));
  EXPECT_TRUE(data.IsKnownEnemy("mute") && data.IsKnownEnemy("scav"))
      << "the database knows the kinds read";

  folder.WriteFile("Data/ai.dat", "tankjr 300 1 3\n");
  task->LoadLevelData();
  task->LoadLevelData();
  EXPECT_EQ(task->GetKindTotal(), 2u);
  EXPECT_FALSE(data.IsKnownEnemy("tankjr"));
  EXPECT_EQ(log.WithPrefix("AI: 2 enemy kinds loaded").size(), 1u) << "one load report for the run";
}

// No ai.dat exists on the first call, yet the task counts as loaded, so the file written
// afterwards is never read.
TEST_F(AITaskTest, AMissingKindFileLoadsNothingAndIsNotTriedAgain) {
  task->LoadLevelData();
  EXPECT_TRUE(task->IsLoaded());
  folder.WriteFile("Data/ai.dat", kTwoKinds);
  task->LoadLevelData();
  EXPECT_EQ(task->GetKindTotal(), 0u);
  EXPECT_FALSE(data.IsKnownEnemy("mute"));
}

// Kind names holding .., starting with / or carrying a drive colon are refused and logged; an
// attack file that climbs out of Data\Ai is refused and a missing one is logged, and in both cases
// the kind is kept with default attacks.
TEST_F(AITaskTest, RepeatedKindsAndNamesThatLeaveTheirFolder) {
  LogRecorder log;
  Load(std::string(kTwoKinds) +
       "mute 99 1 4 50 0 5 0 1 none 2 0.5 0 -1 0 mute.atk blood1 mute_group 100\n"
       "../evil 10 1\n"
       "/abs 10 1\n"
       "c:drive 10 1\n"
       "boxer 10 1 1 1 1 1 0 1 none 1 0 0 -1 0 ../../secret.atk blood1 \"\" 5\n"
       "brute 10 1 1 1 1 1 0 1 none 1 0 0 -1 0 missing.atk blood1 \"\" 5\n");
  // The second mute line replaces the first whole, and its attack file is read again, so frame 6
  // is still there.
  EXPECT_FLOAT_EQ(task->FindKind("mute")->life, 99.0f) << "a later line replaces the kind";
  EXPECT_EQ(task->FindKind("mute")->melee1Attack.firstStrikeFrame, 6);
  for (const char* refused : {"../evil", "/abs", "c:drive"}) {
    EXPECT_FALSE(task->HasEnemyKind(refused)) << refused;
    EXPECT_TRUE(log.Contains(std::string("refused the enemy kind \"") + refused)) << refused;
  }
  EXPECT_TRUE(log.Contains("refused the attack file \"../../secret.atk\"")) << "an attack file outside Data\\Ai";
  for (const char* kind : {"boxer", "brute"}) {
    ASSERT_NE(task->FindKind(kind), nullptr) << kind << " is loaded without its attacks";
    // A default attack has strike frame -1 and damage 0.
    EXPECT_EQ(task->FindKind(kind)->melee1Attack.firstStrikeFrame, -1) << kind << ": no strike frame";
    EXPECT_EQ(task->FindKind(kind)->melee1Attack.damage, 0.0f) << kind;
  }
  EXPECT_TRUE(log.Contains("cannot read the attack file Data\\Ai\\missing.atk"));
}

// atof reads "inf", "nan" and overflows: such a number sends the enemy's body
// to no place, where it is neither seen nor removed, so the kind is refused.
TEST_F(AITaskTest, KindsWithNumbersThatAreNotFiniteAreRefused) {
  // The push strength column here reads as infinity.
  folder.WriteFile("Data/Ai/bad.atk", "fire 4 0.3 -1 1.2 0 0 0 inf 3\n");
  LogRecorder log;
  // Each refused line puts one bad value in a different column: a speed of 1e39 is past the float
  // range, height and heading x are nan, the tilt factor is inf, and a give-up distance of 2e38 is
  // finite as read but times 3 gives 6e38, past the float maximum near 3.4e38; pusher fails
  // through bad.atk.
  Load(std::string(kTwoKinds) +
       "fast 20 0.8 1e39 50 20 5 1 0 mgun 0 0.5 0 -1 0 scav.atk blood1 \"\" 150\n"
       "tall 20 nan 6 50 20 5 1 0 mgun 0 0.5 0 -1 0 scav.atk blood1 \"\" 150\n"
       "tilted 20 0.8 6 50 20 5 1 0 mgun 0 inf 0 -1 0 scav.atk blood1 \"\" 150\n"
       "facing 20 0.8 6 50 20 5 1 0 mgun 0 0.5 nan -1 0 scav.atk blood1 \"\" 150\n"
       "far 20 0.8 6 2e38 20 5 1 0 mgun 0 0.5 0 -1 0 scav.atk blood1 \"\" 150\n"
       "pusher 20 0.8 6 50 20 5 1 0 mgun 0 0.5 0 -1 0 bad.atk blood1 \"\" 150\n"
       "plain 20 0.8 6 50 20 5 1 0 mgun 0 0.5 0 -1 0 scav.atk blood1 \"\" 150\n");
  for (const char* refused : {"fast", "tall", "tilted", "facing", "far", "pusher"}) {
    EXPECT_FALSE(task->HasEnemyKind(refused)) << refused;
    EXPECT_TRUE(log.Contains(std::string("refused the enemy kind ") + refused)) << refused;
  }
  EXPECT_TRUE(task->HasEnemyKind("plain")) << "the sound line around them is read";
  // mute, scav and plain remain.
  EXPECT_EQ(task->GetKindTotal(), 3u);
}

TEST_F(AITaskTest, EnemiesFromPrototypesWithTheLifeFactor) {
  // The enemy's life is the kind's 40 times this factor, 50, and maxLife takes the same value.
  data.enemyLifeFactor = 1.25f;
  Load();
  CPRef<AI_Entity> enemy = task->AddEnemy("mute", 10.0f, 20.0f);
  ASSERT_TRUE(enemy);
  EXPECT_FLOAT_EQ(enemy->life, 50.0f);
  EXPECT_FLOAT_EQ(enemy->maxLife, 50.0f);
  EXPECT_EQ(enemy->model->position, Vec3(10, 20, 1));
  EXPECT_EQ(task->GetEnemyList()->GetSize(), 1u);
  EXPECT_EQ(task->GetKindCount("mute"), 1);
  EXPECT_EQ(world.enemyObjects.size(), 1u);
}

// An enemy that would be born without life would never act nor go.
TEST_F(AITaskTest, NoEnemyIsMadeWithoutLife) {
  // The life comes out at or below zero in every case: 0, -5, or 40 x 0 = 0.
  const struct {
    const char* what;
    float factor;
    const char* life;
  } cases[] = {{"a kind of life 0", 1.0f, "0"}, {"a kind of negative life", 1.0f, "-5"},
               {"a life factor of 0", 0.0f, "40"}};
  for (const auto& c : cases) {
    LogRecorder log;
    data.enemyLifeFactor = c.factor;
    // A fresh task for each case, since a task reads ai.dat on its first load only.
    task = new AI_Task();
    Load(std::string("mute ") + c.life + " 1 4 50 0 5 0 1 none 2 0.5 0 -1 0 mute.atk blood1 mute_group 100\n");
    EXPECT_FALSE(task->AddEnemy("mute", 10.0f, 20.0f)) << c.what;
    EXPECT_TRUE(log.Contains("no enemy made")) << c.what;
    EXPECT_EQ(task->GetEnemyList()->GetSize(), 0u) << c.what;
    EXPECT_EQ(task->GetKindCount("mute"), 0) << c.what;
  }
}

TEST_F(AITaskTest, AnUnknownKindStaysUnknown) {
  LogRecorder log;
  Load();
  EXPECT_FALSE(task->AddEnemy("ghost", 0.0f, 0.0f));
  EXPECT_TRUE(log.Contains("no enemy kind \"ghost\""));
  EXPECT_FALSE(data.IsKnownEnemy("ghost")) << "asking for a kind does not make it known";
  EXPECT_EQ(task->GetEnemyList()->GetSize(), 0u);
  EXPECT_EQ(task->GetKindCount("ghost"), 0);
  EXPECT_TRUE(world.added.empty());
}

TEST_F(AITaskTest, PastTheCapNoEnemyIsMadeAndTheLogSaysSoOnceAFrame) {
  // frameCount is global; incrementing it below lets the next refusal be logged, and it is put
  // back at the end for later tests.
  const int32_t frameBefore = frameCount;
  Load();
  const size_t cap = AI_Task::MAX_ENEMIES;
  for (size_t i = 0; i < cap; ++i) {
    ASSERT_TRUE(task->AddEnemy("mute", static_cast<float>(i), 0.0f)) << "enemy " << i << " is below the cap";
  }
  LogRecorder log;
  EXPECT_FALSE(task->AddEnemy("mute", 0.0f, 5.0f));
  // Both refusals fall in one frame, so only the first is logged even though the kind differs.
  EXPECT_FALSE(task->AddEnemy("scav", 0.0f, 5.0f));
  EXPECT_EQ(task->GetEnemyList()->GetSize(), cap);
  EXPECT_EQ(world.enemyObjects.size(), cap) << "no model enters the level past the cap";
  EXPECT_EQ(task->GetKindCount("scav"), 0);
  EXPECT_EQ(log.WithPrefix("AI: no mute added").size(), 1u);
  EXPECT_TRUE(log.WithPrefix("AI: no scav added").empty()) << "one line in a frame";
  ++frameCount;
  task->AddEnemy("scav", 0.0f, 5.0f);
  EXPECT_EQ(log.WithPrefix("AI: no scav added").size(), 1u) << "and one in the next";
  // Emptying the list frees room under MAX_ENEMIES.
  task->GetEnemyList()->RemoveAll();
  EXPECT_TRUE(task->AddEnemy("scav", 0.0f, 5.0f)) << "once the enemies are gone there is room again";
  frameCount = frameBefore;
}

// SetTarget flattens the heading onto the ground, normalizes it and, for a negative speed, turns
// it round and keeps the speed's size: (3, 4, 9) becomes (0.6, 0.8, 0), and (0, 1, 0.5) at -3
// becomes (0, -1, 0) at 3.
TEST_F(AITaskTest, SetTargetMovesTheTargetOntoThePlayer) {
  // With a box of 2 x 4 x 1.5 the half sizes are 1, 2 and 0.75, so the target's radius is 2.
  CPRef<CPGameObject> car = MakeEnemyModel("car", Vec3(2.0f, 4.0f, 1.5f));
  car->SetPosition(5, 6, 0.5f);
  car->UpdateTransform();
  SimpleVehicle& target = *task->GetTarget();
  // Odd side and up vectors show that SetTarget leaves them as they were.
  target.side = Vec3(7, 7, 7);
  target.up = Vec3(8, 8, 8);
  struct Case {
    const char* what;
    Vec3 heading;
    float speed;
    Vec3 headingAfter;
    float speedAfter;
  };
  const Case cases[] = {
      {"a negative speed turns the heading round", Vec3(0, 1, 0.5f), -3.0f, Vec3(0, -1, 0), 3.0f},
      {"a forward speed keeps it", Vec3(3, 4, 9), 2.0f, Vec3(0.6f, 0.8f, 0), 2.0f},
      {"a car at rest", Vec3(0, 2, 0), 0.0f, Vec3(0, 1, 0), 0.0f},
  };
  for (const Case& c : cases) {
    Vec3 heading = c.heading;
    task->SetTarget(car, heading, c.speed);
    EXPECT_EQ(heading, c.headingAfter) << c.what << ": the argument is changed in place";
    EXPECT_EQ(target.GetForward(), c.headingAfter) << c.what;
    EXPECT_FLOAT_EQ(target.GetSpeed(), c.speedAfter) << c.what;
    EXPECT_FLOAT_EQ(target.GetMaxSpeed(), c.speedAfter) << c.what;
    EXPECT_EQ(target.GetPosition(), Vec3(5, 6, 0.5f)) << c.what;
    EXPECT_FLOAT_EQ(target.GetRadius(), 2.0f) << c.what << ": the largest half size of the car's box";
    EXPECT_EQ(target.GetSide(), Vec3(7, 7, 7)) << c.what << ": side is not rebuilt";
    EXPECT_EQ(target.GetUp(), Vec3(8, 8, 8)) << c.what << ": nor up";
  }
}

TEST_F(AITaskTest, UpdateIdlesWhileTheGlobalTimerIsStopped) {
  Load();
  world.player = MakeEnemyModel("car");  // the enemies step only toward a car
  CPRef<AI_Entity> enemy = task->AddEnemy("scav", 0.0f, 0.0f);
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  timer->Start();
  // Stopped right after starting, the timer leaves Update nothing to do, so the enemy enters no
  // state.
  timer->Stop();
  task->Update();
  EXPECT_EQ(enemy->currentState, nullptr) << "no step while the timer is stopped";
  timer->Start();
  task->Update();
  EXPECT_NE(enemy->currentState, nullptr);
  // deltaTime is global and is set back to 0 so later tests start from it.
  deltaTime = 0.0f;
}

// With a loopback sound device and a group sound per kind.
class AITaskSoundTest : public soundtest::LoopbackTest {
 protected:
  // A skipped loopback test returns before any file or object is made.
  void SetUp() override {
    LoopbackTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    UnmountArchives();
    WriteSound("group.wav", 1, 22050, 16, soundtest::Sine16(22050));
    // Both group sounds use the same wav, so the tests tell them apart by name only.
    folder.WriteFile("Data/Sounds/Sounds.dat", "mute_group;group.wav;3d\nscav_group;group.wav;3d\n");
    folder.WriteFile("Data/ai.dat", kTwoKinds);
    audio = std::make_unique<CNAudio>();
    // The audio takes over the loopback device made by the base SetUp.
    audio->InitWithDevice(nullptr, std::move(device));
    data = std::make_unique<CPGameData>();
    task = new AI_Task();
    task->LoadLevelData();
    for (const char* name : {"mute", "scav"}) {
      task->GetPrototype(name)->SetModel(MakeEnemyModel(name));
    }
  }
  // Teardown reverses SetUp: the task and game data go first, garbage is collected, and the audio
  // with its device goes last.
  void TearDown() override {
    task = nullptr;
    data.reset();
    IPMMObject::CollectGarbage();
    audio.reset();
    LoopbackTest::TearDown();
  }

  // Dereferences the sound without a check; both names used are defined in Sounds.dat.
  bool Playing(const char* sound) { return audio->GetSound(sound)->IsPlaying(); }

  std::unique_ptr<CNAudio> audio;
  std::unique_ptr<CPGameData> data;
  RecordingAIWorld world;
  CPRef<AI_Task> task;
};

// A kind's group sound plays while two or more of that kind are counted: the count runs 1, 2, 3,
// then 2 after ReleaseKindCount, then 1 after the killing blow.
TEST_F(AITaskSoundTest, TheGroupSoundLoopsFromTwoOfAKind) {
  task->AddEnemy("mute", 0, 0);
  EXPECT_FALSE(Playing("mute_group")) << "count 1: the first of a kind plays nothing";
  task->AddEnemy("mute", 5, 0);
  EXPECT_TRUE(Playing("mute_group")) << "count 2: the second starts it";
  task->AddEnemy("mute", 10, 0);
  EXPECT_TRUE(Playing("mute_group")) << "count 3";
  task->ReleaseKindCount("mute");
  EXPECT_TRUE(Playing("mute_group")) << "back to 2";
  task->GetEnemyList()->GetEnemies()[0]->Damage(Vec3(), Vec3(0, 1, 0), 1000.0f, true, false, false);
  EXPECT_EQ(task->GetKindCount("mute"), 1) << "a killing blow releases the count";
  EXPECT_FALSE(Playing("mute_group")) << "count 1: stopped";
  EXPECT_FALSE(Playing("scav_group")) << "the other kind's sound is its own";
}

// RemoveAll sets every count back to 0 and stops the sounds, so the next two enemies count 1 and 2
// again.
TEST_F(AITaskSoundTest, RemovingAllEnemiesResetsTheCountsAndStopsTheGroupSounds) {
  for (int i = 0; i < 3; ++i) {
    task->AddEnemy("mute", static_cast<float>(i), 0);
  }
  ASSERT_TRUE(Playing("mute_group"));
  task->GetEnemyList()->RemoveAll();
  EXPECT_FALSE(Playing("mute_group")) << "no group sound plays on after the level";
  EXPECT_EQ(task->GetKindCount("mute"), 0);
  task->AddEnemy("mute", 0, 0);
  EXPECT_FALSE(Playing("mute_group")) << "the next level counts from nothing";
  task->AddEnemy("mute", 1, 0);
  EXPECT_TRUE(Playing("mute_group"));
}

}  // namespace
