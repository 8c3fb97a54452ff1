// The world-side functions of the game tables called from scripts: the
// answers without a level, an object or a player, the strict texts, and the
// car's damage and death, named shots, found parts, rays and headings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/World/PLevelBranch.h"
#include "LevelTestHelpers.h"
#include "Script/ObjectRegistry.h"
#include "WorldScriptTestHelpers.h"

namespace {

class WorldFunctionsTest : public WorldScriptTest {};

// With no level, CrossPlayerRay answers not clear and makes the direction a unit, so (0, 0, 2)
// gives 0 0 1 and a zero direction stays zero; DamagePlayer without a player answers alive, and
// FindObject gives an object value rather than nil.
TEST_F(WorldFunctionsTest, WithoutALevelOrAnObjectEachFunctionGivesItsFixedAnswer) {
  ShotRecorder world;
  ExpectCalls({
      // Nothing to look through: not clear, and the direction made a unit.
      {"CrossPlayerRay(1, 2, 3, 0, 0, 2)", "false 0 0 1"},
      {"CrossPlayerRay(1, 2, 3, 0, 0, 0)", "false 0 0 0"},
      {"CrossInterfaceRay(0.5, 0.5)", ""},
      {"DamagePlayer(nil, 5)", "true"},
      {"DamagePlayer(12, 5)", "true"},
      {"IsRigid(nil)", "false"},
      {"IsRigid('text')", "false"},
      {"FindObject(nil, 'gun')", "object"},
      {"FindObject(nil, 'gun') == nil", "false"},
      {"KillPlayer(nil)", ""},
      {"Shot('rocket', nil, 1, 2, 3, 0, 1, 0)", ""},
      {"Jump(nil, 1, 2, 3)", ""},
      {"StartAnimation(nil, 'run', 1, nil)", ""},
      {"SetCurrentWeapon(nil, 'gun')", ""},
      {"PlayerShot()", ""},
      {"ChangeCheckpointPosition(1, 2)", ""},
      {"SetCameraPos(1, 2, 3)", ""},
      {"SetCameraZAngle(1)", ""},
      {"SetDefaultCamera()", ""},
      {"EngineState(nil, true)", ""},
      {"InitGameInterface(nil)", ""},
      {"UpdateGameInterface(nil)", ""},
      {"UpdateScore(nil, 10)", ""},
      {"UpdateTime(nil)", ""},
  });
  // ShotRecorder collects the shots fired while it lives; Shot with a nil object records none.
  EXPECT_TRUE(world.shots.empty()) << "a missing object fires nothing";
}

// A nil or a table where text is required ends the calling script, shown as "<ended>", while a
// number is taken as text.
TEST_F(WorldFunctionsTest, AStrictTextGivenNilEndsOnlyTheCaller) {
  ExpectCalls({
      {"FindObject(nil, nil)", "<ended>"},
      {"FindObject(nil, {})", "<ended>"},
      {"Shot(nil, nil)", "<ended>"},
      {"SetCurrentWeapon(nil, nil)", "<ended>"},
      // A number is text enough.
      {"FindObject(nil, 12) == nil", "false"},
      {"Shot(5, nil)", ""},
  });
  CPRef<CPLuaScript> other = MakeScript("other", "Shot(nil, nil)\nreached = 1\n");
  CPRef<CPLuaScript> bystander = MakeScript("bystander", "reached = 1\n");
  // Each script runs once: the one that passed nil stops before setting reached, and the other
  // sets it and keeps running.
  other->Update();
  bystander->Update();
  EXPECT_TRUE(other->CanKill()) << "the script that passed nil is finished";
  EXPECT_EQ(GlobalType(other, "reached"), LUA_TNIL);
  EXPECT_FALSE(bystander->CanKill()) << "another script runs on";
  EXPECT_EQ(GlobalNumber(bystander, "reached"), 1.0);
}

// The heading is measured from -y and wrapped into one turn, so (1, 0) is a quarter turn and (-1,
// -1) is seven eighths; arguments are cut to integers first, so (0.9, 1) becomes (0, 1) and points
// along +y.
TEST_F(WorldFunctionsTest, MoveDirectionsAreHeadingsFromMinusYWrappedIntoOneTurn) {
  const std::string near = "local function near(a, b) return math.abs(a - b) < 1e-5 end\n";
  ExpectCalls({
                  {"near(GetMoveDirection(0, -1), 0)", "true"},
                  {"near(GetMoveDirection(0, 1), math.pi)", "true"},
                  {"near(GetMoveDirection(1, 0), math.pi / 2)", "true"},
                  {"near(GetMoveDirection(-1, 0), 3 * math.pi / 2)", "true"},
                  {"near(GetMoveDirection(-1, -1), 7 * math.pi / 4)", "true"},
                  // Integers: 0.9 is 0; numbers as text count.
                  {"near(GetMoveDirection(0.9, 1), math.pi)", "true"},
                  {"near(GetMoveDirection('1', '0'), math.pi / 2)", "true"},
              },
              near);
}

// The armour falls by amount times damageFactor, so 2.5 at factor 2 takes 25 to 20, and
// levelTimeFactor plays no part in these numbers; falling from above 20 to 20 or below sends the
// warning, exactly 0 is alive, and below 0 the armour is held at 0, the call answers false and the
// death is reported once.
TEST_F(WorldFunctionsTest, DamageFallsByTheDamageFactorWithAWarningAndOneDeathReport) {
  data.damageFactor = 2.0f;
  data.levelTimeFactor = 3.0f;
  CPRef<CPPlayer> player(new CPPlayer());
  const struct {
    float armour;
    float amount;
    bool reported;
    const char* answer;
    float left;
    std::vector<std::string> main;
    bool deathReported;
    const char* what;
  } cases[] = {
      {25, 2.5f, false, "true", 20, {"say_critical"}, false, "from 25 to 20: the warning"},
      {20, 2.5f, false, "true", 15, {}, false, "already at 20: no warning"},
      {21, 0.5f, false, "true", 20, {"say_critical"}, false, "to exactly 20"},
      {10, 5, false, "true", 0, {}, false, "exactly 0 is alive"},
      {10, 5.5f, false, "false", 0, {"player_dead"}, true, "below 0: dead, held at 0, reported"},
      {0, 1, true, "false", 0, {}, true, "reported once only"},
      {100, 0, false, "true", 100, {}, false, "no damage"},
  };
  for (const auto& c : cases) {
    player->armour = c.armour;
    player->deathReported = c.reported;
    EXPECT_EQ(CallInScript("DamagePlayer(p, " + std::to_string(c.amount) + ")", Name("p", player.Get())),
              c.answer)
        << c.what;
    EXPECT_FLOAT_EQ(player->armour, c.left) << c.what;
    EXPECT_EQ(player->deathReported, c.deathReported) << c.what;
    std::vector<std::string> heard;
    for (const std::string& line : TakeCommands(*mainScript)) {
      // Only the command name before the first colon is compared.
      heard.push_back(line.substr(0, line.find(':')));
    }
    EXPECT_EQ(heard, c.main) << c.what;
    EXPECT_EQ(TakeGameMenuCommands(), std::vector<std::string>{"update_game_interface:"})
        << c.what << ": the display hears of every hit";
  }
}

// The burst leaves 1.5 above the car's position, at (4, 5, 2.5), the car stops being drawn or hit,
// and the level script gets the death command.
TEST_F(WorldFunctionsTest, AKilledCarVanishesInOneBurstAndTheMissionHearsOfItOnce) {
  ShotRecorder world;
  CPRef<CPPlayer> player(new CPPlayer());
  player->SetPosition(Vec3(4, 5, 1));
  EXPECT_EQ(CallInScript("KillPlayer(p)", Name("p", player.Get())), "");
  EXPECT_TRUE(player->dead);
  EXPECT_FALSE(player->visible);
  EXPECT_FALSE(player->collidable) << "shots pass where the car was";
  EXPECT_EQ(world.shots, std::vector<std::string>{"player_death at 4,5,2.5 toward 0,0,10"});
  EXPECT_EQ(TakeCommands(*levelScript), std::vector<std::string>{"death:"});
  EXPECT_FALSE(player->deathReported) << "only the armour's fall reports the death to the menu";

  // A dead car killed twice more neither bursts nor reports again.
  EXPECT_EQ(RunInScript(Name("p", player.Get()) + "KillPlayer(p) KillPlayer(p)"), "");
  EXPECT_EQ(world.shots.size(), 1u) << "a wreck killed again does not burst again";
  EXPECT_TRUE(TakeCommands(*levelScript).empty()) << "the mission hears of one death";
}

// The half turn about z maps the local point (1, 0, 5) to (-1, 0, 5), placed at (9, 20, 8) and
// then set to height 0; the direction (0, 2, 4) turns to (0, -2, 4), loses its height and becomes
// the unit (0, -1, 0).
TEST_F(WorldFunctionsTest, ShotsLeaveFromAPointOfTheObjectAtGroundHeightAndFlyLevel) {
  ShotRecorder world;
  // The object stands at (10, 20, 3), turned half round about z.
  CPRef<CPGameObject> tower(new CPGameObject("tower"));
  tower->SetPosition(Vec3(10, 20, 3));
  tower->SetRotation(Quat(0.0f, 0.0f, 1.0f, 0.0f));
  tower->UpdateTransform();
  const std::string before = Name("t", tower.Get());
  EXPECT_EQ(CallInScript("Shot('rocket', t, 1, 0, 5, 0, 2, 4)", before), "");
  EXPECT_EQ(CallInScript("Shot('spark', t, 0, 0, 0, 0, 0, 7)", before), "");
  ASSERT_EQ(world.shots.size(), 2u);
  EXPECT_EQ(world.shots[0], "rocket at 9,20,0 toward 0,-1,0") << "the object's own frame, turned";
  EXPECT_EQ(world.shots[1], "spark at 10,20,0 toward 0,0,0") << "straight up has no level direction";
}

TEST_F(WorldFunctionsTest, FindObjectHandsTheScriptOneReferenceOfAFoundPart) {
  CPRef<CPPlayer> player(new CPPlayer());
  CPRef<CPGameObject> body(new CPGameObject("body"));
  CPRef<CPGameObject> gun(new CPGameObject("gun"));
  body->AddChild(gun);
  player->AddChild(body);
  const std::string before = Name("p", player.Get());
  // The search reaches the gun below the body, and the script's copy adds one reference in the
  // registry.
  EXPECT_EQ(CallInScript("FindObject(p, 'gun') == StringToPointer('" + PointerToString(gun.Get()) + "')", before),
            "true")
      << "found below a child";
  EXPECT_EQ(CPObjectRegistry::GetInstance().GetScriptReferences(gun.Get()), 1);
  EXPECT_EQ(CallInScript("FindObject(p, 'wheel') == StringToPointer('0')", before), "true")
      << "a part the object lacks is null";
  // The set-up finds the gun and releases it, then the expression finds it again, so the count
  // rises by one.
  EXPECT_EQ(CallInScript("FindObject(p, 'gun')", before + "Release(FindObject(p, 'gun'))\n"), "object");
  EXPECT_EQ(CPObjectRegistry::GetInstance().GetScriptReferences(gun.Get()), 2) << "one per find, one given back";

  // SetCurrentWeapon takes the weapon model from a found part, and a name that finds nothing
  // leaves the player with none.
  EXPECT_EQ(CallInScript("", before + "SetCurrentWeapon(p, 'gun')"), "");
  EXPECT_EQ(player->weaponModel.Get(), gun.Get());
  EXPECT_EQ(CallInScript("", before + "SetCurrentWeapon(p, 'laser')"), "");
  EXPECT_FALSE(player->weaponModel) << "a name the car lacks leaves no weapon model";
  // Returns every reference the finds left, until the registry reports none, so nothing from this
  // test stays held in the shared registry.
  while (CPObjectRegistry::GetInstance().ReturnScriptReference(gun.Get())) {
  }
}

// The wall stands at y 20: a way of 8 or 10 units is clear and comes back as given, while one of
// 30 reaches the wall and only its unit direction comes back; numbers given as text are read as
// numbers.
TEST_F(WorldFunctionsTest, TheWayFromAPointIsClearOrTheUnitDirectionComesBack) {
  MakeLevel(200.0f, Vec3(0, 0, 0));
  level->root = new CPLevelBranch();
  level->root->SetObjects({MakePlacedBox("wall", Vec3(0, 20, 0))});
  level->root->Build(0);
  ExpectCalls({
      {"CrossPlayerRay(0, 0, 0, 0, -8, 0)", "true 0 -8 0"},
      {"CrossPlayerRay(0, 0, 0, 0, 30, 0)", "false 0 1 0"},
      {"CrossPlayerRay(0, 0, 0, 0, 10, 0)", "true 0 10 0"},
      {"CrossPlayerRay(0, 0, 0, 0, 0, 0)", "true 0 0 0"},
      {"CrossPlayerRay('0', 0, 0, 0, '30', 0)", "false 0 1 0"},
  });
}

// The part box gives the screen ray something to hit; the lens looks from above and behind at the
// origin, so the centre of the screen meets the car at the origin, on the ground.
TEST_F(WorldFunctionsTest, AScreenPointGivesWhatLiesUnderItAndWhereItsLineMeetsTheGround) {
  MakeLevel(200.0f, Vec3(0, 0, 0));
  level->player->partBoxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(1, 2, 0.5f, 0));
  level->player->SetPosition(Vec3(0, 0, 0));
  level->player->UpdateTransform();
  const std::string near = "local function near(a, b) return math.abs(a - b) < 1e-3 end\n";
  // Looking down on the car from above and behind.
  PlaceLens(Vec3(0, 30, 40), Vec3(0, 0, 0));
  EXPECT_EQ(CallInScript("hit, what == StringToPointer('" + PointerToString(level->player.Get()) +
                             "'), near(x, 0), near(y, 0), z",
                         near + "hit, what, x, y, z = CrossInterfaceRay(0.5, 0.5)"),
            "true true true true 0");
  // Off the car: nothing hit, the line still meets the ground.
  EXPECT_EQ(CallInScript("hit, what == StringToPointer('0'), x < 0, z",
                         near + "hit, what, x, y, z = CrossInterfaceRay(0.1, 0.5)"),
            "false true true 0");
  // Looking up at the sky: the line never comes down to the ground.
  PlaceLens(Vec3(3, 4, 10), Vec3(3, 14, 20));
  // Looking up, nothing is hit, and the answer holds the null object and the lens's x and y at
  // height 0.
  EXPECT_EQ(CallInScript("CrossInterfaceRay(0.5, 0.5)"), "false object 3 4 0");
}

}  // namespace
