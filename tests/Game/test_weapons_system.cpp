// The weapons system: prototypes from the file's lines (and the lines it
// refuses), pools that reuse the shot that finished last, the per-frame walk
// over the live shots, clearing them, and the bounds on both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Render/RenderTestSupport.h"
#include "Core/GlobalTimer.h"
#include "Game/Weapons/PSparks.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Render/PRenderObject.h"
#include "TestSupport.h"

namespace {

// A shot that runs for a set number of updates. It writes each update into
// a shared log under its serial number, and may fire another name or clear
// the live shots from its first update, and fire names as it is launched
// (as an explosion throws its pieces).
class TimedShot : public CPShot {
 public:
  // Every TimedShot, prototype or clone, takes the next serial from the shared counter, so labels
  // such as "puff#2" show the order in which shots were made.
  TimedShot(const std::string& name, int frames, std::vector<std::string>& log)
      : CPShot(name), serial(++made), frames(frames), log(log) {}

  // A clone copies the firing behaviour but starts with its own serial, zero age and zero
  // launches.
  CPRef<CPShot> Clone() override {
    CPRef<TimedShot> copy(new TimedShot(shotName, frames, log));
    copy->fires = fires;
    copy->clears = clears;
    copy->launchFires = launchFires;
    return CPRef<CPShot>(copy.Get());
  }
  // Logs the update, acts only on the first update, and reports the shot still running while its
  // age after this update is below frames, so a shot of one frame finishes in its first update.
  bool Update() override {
    log.push_back(Label() + " update");
    if (age == 0 && !fires.empty()) {
      CPWeaponsSystem::GetInstance()->FireByName(fires, Vec3(), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
    }
    if (age == 0 && clears) {
      // Clearing from inside the system's update walk is what the clearing test uses to show that
      // the walk stops there.
      CPWeaponsSystem::GetInstance()->ClearShots();
    }
    return ++age < frames;
  }
  // Resetting age lets a pooled shot run its full count again; the launch fires go out after the
  // base launch, at the same position and direction, which is how nested launches arise.
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override {
    age = 0;
    ++launches;
    CPShot::Launch(position, launchDirection, launchDamage, owner, launcherSpeed);
    for (const std::string& name : launchFires) {
      CPWeaponsSystem::GetInstance()->FireByName(name, position, launchDirection, -1.0f, CPRef<CPGameObject>(),
                                                 nullptr);
    }
  }

  std::string Label() const { return shotName + "#" + std::to_string(serial); }

  // Shared by all TimedShots; tests that compare labels reset it first.
  static inline int made = 0;
  int serial = 0;
  int frames = 0;
  int age = 0;
  int launches = 0;
  std::string fires;
  bool clears = false;
  std::vector<std::string> launchFires;
  // Refers to the fixture's log, which must outlive every shot that writes to it.
  std::vector<std::string>& log;
};

class WeaponsSystemTest : public ::testing::Test {
 protected:
  // The system is dropped and garbage collected here, so every shot holding the log is gone while
  // the log still exists.
  void TearDown() override {
    weapons = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Files a new prototype and returns it, so a test can set its fires, clears or launch fires
  // afterwards; the prototype takes a serial too.
  CPRef<TimedShot> File(const std::string& name, int frames) {
    CPRef<TimedShot> prototype(new TimedShot(name, frames, log));
    weapons->FilePrototype(CPRef<CPShot>(prototype.Get()));
    return prototype;
  }
  void Fire(const std::string& name) {
    weapons->FireByName(name, Vec3(1, 2, 3), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
  }
  // The cast holds because every shot these tests file is a TimedShot.
  std::vector<std::string> Live() const {
    std::vector<std::string> labels;
    for (const CPRef<CPShot>& shot : weapons->GetLiveShots()) {
      labels.push_back(static_cast<TimedShot*>(shot.Get())->Label());
    }
    return labels;
  }
  std::vector<std::string> Pool(const std::string& name) const {
    std::vector<std::string> labels;
    for (const CPRef<CPShot>& shot : weapons->GetPool(name)) {
      labels.push_back(static_cast<TimedShot*>(shot.Get())->Label());
    }
    return labels;
  }

  std::vector<std::string> log;
  CPRef<CPWeaponsSystem> weapons{new CPWeaponsSystem()};
};

// Trace: the prototype is puff#1 and the first fire clones puff#2; after its one update puff#2
// goes back behind the prototype; the next two fires take puff#2 and clone puff#3, and once both
// finish the next fire takes puff#3, the one pooled last.
TEST_F(WeaponsSystemTest, ThePoolReusesTheShotThatFinishedLastAndNeverLaunchesThePrototype) {
  TimedShot::made = 0;
  CPRef<TimedShot> prototype = File("puff", 1);
  Fire("puff");
  EXPECT_EQ(Live(), std::vector<std::string>{"puff#2"}) << "the first fire clones the prototype";
  weapons->Update();
  EXPECT_TRUE(Live().empty());
  EXPECT_EQ(Pool("puff"), (std::vector<std::string>{"puff#1", "puff#2"})) << "a finished shot goes back to its pool";

  Fire("puff");
  Fire("puff");
  EXPECT_EQ(Live(), (std::vector<std::string>{"puff#2", "puff#3"})) << "the idle copy, then a new clone";
  weapons->Update();
  EXPECT_EQ(Pool("puff"), (std::vector<std::string>{"puff#1", "puff#2", "puff#3"}));
  Fire("puff");
  EXPECT_EQ(Live(), std::vector<std::string>{"puff#3"}) << "last in, first out";
  EXPECT_EQ(prototype->launches, 0) << "the prototype is never launched";
  EXPECT_EQ(TimedShot::made, 3) << "no copy is made while one waits";
}

// Filing the same name twice puts the second prototype in the pool as an idle copy, so the first
// fire launches it directly and only the next fire clones the first prototype, giving puff#3.
TEST_F(WeaponsSystemTest, ASecondLineOfANameWaitsLikeAnIdleCopy) {
  TimedShot::made = 0;
  File("puff", 1);
  CPRef<TimedShot> second = File("puff", 1);
  EXPECT_EQ(weapons->GetIdleCount(), 1u) << "the second prototype counts as an idle copy";
  Fire("puff");
  EXPECT_EQ(Live(), std::vector<std::string>{"puff#2"}) << "the second prototype is launched as it stands";
  EXPECT_EQ(second->launches, 1);
  EXPECT_EQ(weapons->GetIdleCount(), 0u);
  Fire("puff");
  EXPECT_EQ(Live(), (std::vector<std::string>{"puff#2", "puff#3"})) << "then the first one is cloned";
}

// Each case clears and fires twice, so the bounds hold for freshly cloned shots and for shots
// taken back from the pools: a self-firing chain stops at MAX_LAUNCH_DEPTH shots, three fires per
// launch exhaust MAX_NESTED_LAUNCHES first, and rocket, blast and two chunks make four.
TEST_F(WeaponsSystemTest, ShotsThatFireThemselvesAtLaunchStopAfterABoundedNumberOfLaunches) {
  const size_t depth = CPWeaponsSystem::MAX_LAUNCH_DEPTH;
  const size_t budget = CPWeaponsSystem::MAX_NESTED_LAUNCHES;
  File("boom", 1)->launchFires = {"boom"};
  File("split", 1)->launchFires = {"split", "split", "split"};
  File("loop_a", 1)->launchFires = {"loop_b"};
  File("loop_b", 1)->launchFires = {"loop_a"};
  File("rocket", 1)->launchFires = {"blast"};
  File("blast", 1)->launchFires = {"chunk", "chunk"};
  File("chunk", 1);
  const struct {
    const char* name;
    size_t launched;
    const char* what;
  } cases[] = {
      {"boom", depth, "a shot that fires itself"},
      {"loop_a", depth, "two shots that fire each other"},
      {"split", 1 + budget, "a shot that fires itself three times: the nested launches run out"},
      {"rocket", 4, "an ordinary chain fires whole"},
  };
  for (const auto& c : cases) {
    for (int round = 0; round < 2; ++round) {
      weapons->ClearShots();
      Fire(c.name);
      EXPECT_EQ(weapons->GetLiveShots().size(), c.launched) << c.what << ", round " << round;
    }
  }
}

TEST_F(WeaponsSystemTest, AnUnknownNameFiresNothing) {
  Fire("nothing");
  EXPECT_TRUE(weapons->GetLiveShots().empty());
  EXPECT_TRUE(weapons->GetPool("nothing").empty());
}

// The refusal is logged once per frame of the global frameCount, so the test advances it by hand
// and restores it at the end; the cap + 1 shots made are the prototype and one clone per accepted
// fire.
TEST_F(WeaponsSystemTest, PastTheLiveCapAFireLaunchesNothingAndTheLogSaysSoOnceAFrame) {
  const int32_t frameBefore = frameCount;
  TimedShot::made = 0;
  File("beacon", 1000);
  LogRecorder lines;
  const size_t cap = CPWeaponsSystem::MAX_LIVE_SHOTS;
  for (size_t i = 0; i < cap + 50; ++i) {
    Fire("beacon");
  }
  EXPECT_EQ(weapons->GetLiveShots().size(), cap);
  EXPECT_EQ(TimedShot::made, static_cast<int>(cap) + 1) << "nothing is made for a fire refused";
  EXPECT_EQ(lines.WithPrefix("CPWeaponsSystem: beacon not fired").size(), 1u) << "one line in a frame";
  ++frameCount;
  Fire("beacon");
  Fire("beacon");
  EXPECT_EQ(lines.WithPrefix("CPWeaponsSystem: beacon not fired").size(), 2u) << "and one in the next";
  weapons->ClearShots();
  Fire("beacon");
  EXPECT_EQ(weapons->GetLiveShots().size(), 1u) << "once the shots are gone there is room again";

  File("blast", 1000)->launchFires = {"chunk", "chunk"};
  File("chunk", 1000);
  // With cap - 2 live shots, the blast's launch fires its two chunks first: one chunk fits, the
  // second is refused because the blast's own place already counts, and the blast is added last,
  // filling the cap.
  while (weapons->GetLiveShots().size() < cap - 2) {
    Fire("beacon");
  }
  Fire("blast");
  EXPECT_EQ(Live().back().substr(0, 5), "blast") << "the blast goes up, its one chunk before it";
  EXPECT_EQ(weapons->GetLiveShots().size(), cap) << "the pieces of a launch count with it against the cap";
  // Restores the shared frame number for the tests that follow.
  frameCount = frameBefore;
}

TEST_F(WeaponsSystemTest, ThePoolsTogetherKeepAtMostTheIdleCapOfFinishedShots) {
  // The pools are filled in one frame, so the idle cap must not be above the live one.
  const size_t cap = CPWeaponsSystem::MAX_IDLE_SHOTS;
  ASSERT_LE(cap, CPWeaponsSystem::MAX_LIVE_SHOTS);
  File("puff", 1);
  File("spark", 1);
  // Fills the pools in one update: cap puffs finish together and all are kept, with the prototype
  // standing in front and not counted as idle.
  for (size_t i = 0; i < cap; ++i) {
    Fire("puff");
  }
  weapons->Update();
  EXPECT_EQ(weapons->GetIdleCount(), cap);
  EXPECT_EQ(weapons->GetPool("puff").size(), cap + 1) << "every finished puff waits behind the prototype";
  // With the idle count at the cap, both finished sparks are released rather than pooled.
  Fire("spark");
  Fire("spark");
  weapons->Update();
  EXPECT_EQ(weapons->GetPool("spark").size(), 1u) << "with the pools full a finished spark is let go";
  EXPECT_EQ(weapons->GetIdleCount(), cap);

  // Taking a puff lowers the idle count, and ClearShots drops it without returning it, so one
  // place is free for the next finished spark.
  Fire("puff");
  weapons->ClearShots();
  Fire("spark");
  weapons->Update();
  EXPECT_EQ(weapons->GetPool("spark").size(), 2u) << "a puff taken and not given back leaves room for a spark";
  EXPECT_EQ(weapons->GetIdleCount(), cap);
}

// Serials: spark#1 and rocket#2 are prototypes and rocket#3 is fired; its first update fires
// spark#4, which is added to the live shots, then updated, finished and pooled within the same
// walk.
TEST_F(WeaponsSystemTest, AShotFiredDuringTheWalkIsUpdatedInTheSameWalk) {
  TimedShot::made = 0;
  File("spark", 1);
  CPRef<TimedShot> rocket = File("rocket", 3);
  rocket->fires = "spark";
  Fire("rocket");
  weapons->Update();
  EXPECT_EQ(log, (std::vector<std::string>{"rocket#3 update", "spark#4 update"}));
  EXPECT_EQ(Live(), std::vector<std::string>{"rocket#3"}) << "the spark finished in the walk that fired it";
  EXPECT_EQ(Pool("spark"), (std::vector<std::string>{"spark#1", "spark#4"}));
}

TEST_F(WeaponsSystemTest, ClearShotsDropsTheLiveShotsWithoutPoolingThem) {
  TimedShot::made = 0;
  File("mark", 100);
  Fire("mark");
  Fire("mark");
  // Both fired marks, mark#2 and mark#3, are discarded rather than returned to the pool.
  weapons->ClearShots();
  EXPECT_TRUE(weapons->GetLiveShots().empty());
  EXPECT_EQ(Pool("mark"), std::vector<std::string>{"mark#1"}) << "only the prototype stays";

  // A shot that ends the level from inside the walk stops the walk.
  CPRef<TimedShot> ender = File("ender", 100);
  ender->clears = true;
  // ender#4 is the prototype; mark#5, ender#6 and mark#7 are fired, and ender#6 clears the shots
  // on its first update, so mark#7 is never updated and the next update finds nothing to run.
  Fire("mark");
  Fire("ender");
  Fire("mark");
  weapons->Update();
  EXPECT_TRUE(weapons->GetLiveShots().empty());
  EXPECT_EQ(log, (std::vector<std::string>{"mark#5 update", "ender#6 update"})) << "the walk stopped there";
  weapons->Update();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(WeaponsSystemTest, LinesThatNameNoClassOrGiveTooFewParametersAreRefused) {
  LogRecorder recorder;
  const std::string text =
      "burst sparks sparks;4;0.1;5;30;1;0.5;none\n"
      "burst sparks sparks;8;0.1;5;30;1;0.5;none\n"
      "bogus laser a;b;c\n"
      "short sparks sparks;4;0.1;5;30;1;none\n"
      "bare sparks\n"
      "plain simple m.rdf;player;1;2\n";
  // Only the two burst lines load: "bogus" names a class the system lacks, "short" and "plain"
  // give too few parameters for their class, and "bare" gives none.
  EXPECT_EQ(weapons->LoadDefinitions(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 2);
  ASSERT_EQ(weapons->GetPool("burst").size(), 2u) << "a repeated name files both prototypes in order";
  // The second filed prototype took its count from the later line, 8.
  EXPECT_EQ(static_cast<CPSparks*>(weapons->GetPool("burst")[1].Get())->count, 8);
  for (const char* name : {"bogus", "short", "bare", "plain"}) {
    EXPECT_TRUE(weapons->GetPool(name).empty()) << name << " files no prototype";
    Fire(name);
    EXPECT_TRUE(weapons->GetLiveShots().empty()) << name << " fires nothing";
    bool named = false;
    for (const std::string& line : recorder.Lines()) {
      named = named || line.find(std::string("refused: ") + name + " ") != std::string::npos;
    }
    EXPECT_TRUE(named) << "the log names the refused line of " << name;
  }
  EXPECT_TRUE(recorder.Contains("2 shot definitions loaded, 4 refused"));
  EXPECT_TRUE(recorder.Contains("shot short gives 7 parameters, a sparks shot reads 8"));
}

// The walk queues running shots for drawing and never the ones that
// finished in it.
class WeaponsDrawingTest : public RenderFixture {
 protected:
  // The shots are released before the render fixture tears down.
  void TearDown() override {
    weapons = nullptr;
    IPMMObject::CollectGarbage();
    RenderFixture::TearDown();
  }

  CPRef<CPWeaponsSystem> weapons{new CPWeaponsSystem()};
  std::vector<std::string> log;
};

TEST_F(WeaponsDrawingTest, OnlyRunningShotsAreDrawn) {
  const struct {
    const char* name;
    int frames;
    CPRef<CPMaterial> material;
  } shots[] = {{"lasting", 5, materials->GetMaterial(20, "a.fx", {})}, {"brief", 1, materials->GetMaterial(20, "b.fx", {})}};
  for (const auto& shot : shots) {
    weapons->FilePrototype(CPRef<CPShot>(new TimedShot(shot.name, shot.frames, log)));
    weapons->FireByName(shot.name, Vec3(), Vec3(0, -1, 0), -1.0f, CPRef<CPGameObject>(), nullptr);
    // The material goes onto the live copy just fired, not onto the prototype, so each shot can be
    // told apart in the frame batches.
    weapons->GetLiveShots().back()->mesh->SetMaterial(shot.material);
  }
  weapons->Update();
  CPRef<CPRenderBlock> block = render->GetRenderBlock();
  EXPECT_NE(block->FindFrameBatch(shots[0].material.Get()), nullptr) << "the running shot is queued";
  EXPECT_EQ(block->FindFrameBatch(shots[1].material.Get()), nullptr) << "the one that finished is not drawn in that frame";
}

}  // namespace
