// The physics task: fixed steps, removal and parking, the moving set, the
// end of a level and the damage the player's contacts deal.
#include <cmath>

#include "PhysicsTestHelpers.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"
#include "TestSupport.h"

namespace {

TEST_F(PhysicsTaskTest, FrameTimeOfTwoHundredthsRunsFourStepsAndKeepsTheRest) {
  InitFlatLevel();
  Frames(1, 0.02f);
  EXPECT_EQ(physics->GetStepCount(), 4) << "0.02 s of frame time is 0.03 s of simulation: four steps of 1/150";
  EXPECT_NEAR(physics->GetStepAccumulator(), 0.03f - 4.0f / 150.0f, 1e-6f) << "the remainder carries over";
}

TEST_F(PhysicsTaskTest, OneSecondOfFramesRunsOneAndAHalfSecondsOfSteps) {
  InitFlatLevel();
  Frames(60, 1.0f / 60.0f);
  // 1 s of frame time × 1.5 = 1.5 s, and 1.5 × 150 = 225 steps. The tolerance of one step allows
  // for float rounding as 60 frames add up.
  EXPECT_NEAR(physics->GetStepCount(), 225, 1) << "225 steps of 1/150 s for one second of frame time";
}

TEST_F(PhysicsTaskTest, ZeroFrameTimeRunsNoStepButStillCountsDownAndWritesPoses) {
  InitFlatLevel();
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 5.0f), 1.0f);
  physics->AddMovingObject(box);
  box->physics->AddToPhysics();
  CPGameObject* doomed = MakeBox("doomed", Vec3(10.0f, 0.0f, 5.0f), 1.0f);
  doomed->physics->AddToPhysics();
  const PhysicsHandle doomedBody = doomed->physics->rigidBody;

  Frames(1, 0.01f);  // 0.015 s: two steps, 0.00167 s left over
  ASSERT_EQ(physics->GetStepCount(), 2);
  // Removal queues the body in the deferred-free list with a countdown that starts at 4, as the
  // next test shows.
  physics->RemoveObject(doomed->physics);
  box->position = Vec3();  // only a pose write-back restores it
  // The accumulator still holds about 0.00167 s, less than one step. That leftover is what makes
  // this zero-time update count as one that simulates.
  Frames(1, 0.0f);
  EXPECT_EQ(physics->GetStepCount(), 2) << "no step without frame time";
  EXPECT_LT(box->position.z, 5.0f) << "the poses were written back";
  EXPECT_GT(box->position.z, 4.9f);
  ASSERT_EQ(physics->GetDeferredFrees().size(), 1u);
  // The countdown has dropped from its starting 4 to 3.
  EXPECT_EQ(physics->GetDeferredFrees().front().countdown, 3) << "the countdown went on";
  // The countdown has not run out, so the body still exists.
  EXPECT_TRUE(World().IsBody(doomedBody));
}

TEST_F(PhysicsTaskTest, EmptyAccumulatorAndZeroFrameTimeDoNothing) {
  InitFlatLevel();
  CPGameObject* doomed = MakeBox("doomed", Vec3(10.0f, 0.0f, 5.0f), 1.0f);
  doomed->physics->AddToPhysics();
  physics->RemoveObject(doomed->physics);
  Frames(10, 0.0f);
  // Here the accumulator is empty and every frame adds zero time, so unlike the previous test no
  // update takes the countdown down.
  EXPECT_EQ(physics->GetDeferredFrees().front().countdown, 4) << "updates that simulate nothing do not count down";
}

TEST_F(PhysicsTaskTest, StoppedTimerStopsStepsBodiesAndTheMovingSet) {
  InitFlatLevel();
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 5.0f), 1.0f);
  // The timer is stopped before AddToPhysics and AddMovingObject so that both calls take the
  // stopped path.
  StopTimer();
  box->physics->AddToPhysics();
  EXPECT_FALSE(box->physics->HasBody()) << "no body is made while the timer is stopped";
  physics->AddMovingObject(box);
  EXPECT_FALSE(physics->IsMoving(box)) << "nor does anything join the moving set";
  Frames(5, 0.02f);
  EXPECT_EQ(physics->GetStepCount(), 0) << "and no step runs";
  // Frame time is not even gathered while the timer is stopped, so the accumulator stays 0.
  EXPECT_EQ(physics->GetStepAccumulator(), 0.0f);
}

TEST_F(PhysicsTaskTest, RemovedBodyIsParkedAndFreedInTheFifthUpdate) {
  InitFlatLevel();
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 0.5f), 1.0f);
  physics->AddMovingObject(box);
  box->physics->AddToPhysics();
  const PhysicsHandle body = box->physics->rigidBody;
  box->physics->RemoveFromPhysics();

  EXPECT_FALSE(box->physics->HasBody()) << "the description forgets the body at once";
  // Removal also clears the description's moving flag, so the set and the flag stay in agreement.
  EXPECT_FALSE(physics->IsMoving(box)) << "a member that loses its body leaves the moving set";
  EXPECT_FALSE(box->physics->moving);
  EXPECT_EQ(World().GetPosition(body), Vec3(0.0f, 0.0f, -1000.0f)) << "parked far below the level";
  EXPECT_FALSE(World().IsActive(body)) << "and out of the simulation";
  // Each park lowers the next slot by 500: −1000 for this body, then −1500.
  EXPECT_EQ(physics->GetParkHeight(), -1500.0f) << "the next body parks lower";
  // The countdown starts at 4 and each simulating update takes one off. The body survives updates
  // one to four and is freed in the fifth.
  for (int update = 1; update <= 4; ++update) {
    Frames(1, 0.02f);
    EXPECT_TRUE(World().IsBody(body)) << "still parked after update " << update;
  }
  Frames(1, 0.02f);
  EXPECT_FALSE(World().IsBody(body)) << "freed in the fifth update";
  EXPECT_TRUE(physics->GetDeferredFrees().empty());

  box->physics->RemoveFromPhysics();
  // A description without a body returns before parking anything, so the height stays at −1500.
  EXPECT_EQ(physics->GetParkHeight(), -1500.0f) << "a second removal without a body does nothing";
}

TEST_F(PhysicsTaskTest, ParkHeightWrapsAfterTheLowestSlot) {
  InitFlatLevel();
  CPRef<CPPhysicData> empty(new CPPhysicData(nullptr));
  for (int i = 0; i < 198; ++i) {
    physics->RemoveObject(empty);  // without a body it only lowers the park height
  }
  // −1000 − 198 × 500 = −100000. The slots run from −1000 down to −100000 in steps of 500, which
  // makes 199 of them.
  EXPECT_EQ(physics->GetParkHeight(), -100000.0f);
  CPGameObject* first = MakeBox("first", Vec3(), 1.0f);
  first->physics->AddToPhysics();
  const PhysicsHandle firstBody = first->physics->rigidBody;
  // This removal takes the last slot. Lowering again would go past −100000, so the height wraps
  // back to −1000.
  physics->RemoveObject(first->physics);
  EXPECT_EQ(World().GetPosition(firstBody).z, -100000.0f) << "the 199th removal parks at the lowest slot";
  CPGameObject* second = MakeBox("second", Vec3(), 1.0f);
  second->physics->AddToPhysics();
  const PhysicsHandle secondBody = second->physics->rigidBody;
  physics->RemoveObject(second->physics);
  EXPECT_EQ(World().GetPosition(secondBody).z, -1000.0f) << "the 200th starts again at -1000";
}

TEST_F(PhysicsTaskTest, AnimatedBodyIsParkedAndFreedLikeARigidOne) {
  InitFlatLevel();
  CPGameObject* wall = MakeBox("wall", Vec3(3.0f, 0.0f, 1.0f), -1.0f);
  // The wall's mass of −1 gives it an animated body rather than a rigid one.
  physics->AddObject(wall, false);
  const PhysicsHandle body = wall->physics->animatedBody;
  ASSERT_NE(body, NO_PHYSICS_HANDLE);
  wall->physics->RemoveFromPhysics();
  EXPECT_EQ(World().GetPosition(body), Vec3(0.0f, 0.0f, -1000.0f));
  // Each of the five 0.02 s updates simulates, so the countdown of 4 runs out within them.
  Frames(5, 0.02f);
  EXPECT_FALSE(World().IsBody(body));
}

TEST_F(PhysicsTaskTest, DestroyedObjectLeavesTheMovingSetAndItsBodyIsRemoved) {
  InitFlatLevel();
  CPRef<CPGameObject> box(new CPGameObject("box"));
  box->physics = MakeBoxData(box.Get(), Vec3(1.0f, 1.0f, 1.0f), 1.0f);
  box->SetPosition(Vec3(0.0f, 0.0f, 3.0f));
  physics->AddMovingObject(box);
  box->physics->AddToPhysics();
  const PhysicsHandle body = box->physics->rigidBody;
  // The raw pointer is only compared against the moving set afterwards and is never dereferenced.
  const CPGameObject* raw = box.Get();
  // This drops the last reference, so CollectGarbage frees both the object and its description.
  box = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_FALSE(physics->IsMoving(raw)) << "the moving set keeps no pointer to a dead object";
  EXPECT_EQ(World().GetUserData(body), nullptr) << "its body no longer names it";
  EXPECT_FALSE(World().IsActive(body)) << "the dying description handed its body back";
  Frames(5, 0.02f);
  EXPECT_FALSE(World().IsBody(body));
}

TEST_F(PhysicsTaskTest, WritePosesSkipsMembersWithoutARigidBody) {
  InitFlatLevel();
  CPGameObject* wall = MakeBox("wall", Vec3(3.0f, 0.0f, 1.0f), -1.0f);
  CPGameObject* bodiless = MakeBox("bodiless", Vec3(5.0f, 0.0f, 1.0f), 1.0f);
  physics->AddMovingObject(wall);
  physics->AddMovingObject(bodiless);
  // Only the wall gets a body, and it is animated. The bodiless box has no body at all.
  physics->AddObject(wall, true);
  Frames(3, 0.02f);
  EXPECT_EQ(wall->position, Vec3(3.0f, 0.0f, 1.0f)) << "a member without a rigid body keeps its pose";
  EXPECT_EQ(bodiless->position, Vec3(5.0f, 0.0f, 1.0f));
}

TEST_F(PhysicsTaskTest, MovingSetMembersFollowTheirBodies) {
  InitFlatLevel();
  CPGameObject* box = MakeBox("box", Vec3(1.0f, 2.0f, 4.0f), 1.0f);
  physics->AddMovingObject(box);
  box->physics->AddToPhysics();
  Frames(120, 1.0f / 60.0f);
  // The default box is one unit high, so it rests with its centre 0.5 above the flat ground. Its
  // 120 frames are 3 s of simulation.
  EXPECT_NEAR(box->position.z, 0.5f, 0.03f) << "the object sits where its body came to rest";
  // m[3][2] is the z of the translation row, so it must match the written position.
  EXPECT_NEAR(box->worldMatrix.m[3][2], box->position.z, 1e-5f) << "and its world matrix was rebuilt";
  EXPECT_FALSE(box->dirty);

  // Deactivating removes the object from the moving set and takes its body out of the simulation.
  // The handle itself is kept, which is why the next check can still read it.
  physics->DeactivateObject(box);
  EXPECT_FALSE(physics->IsMoving(box));
  EXPECT_FALSE(World().IsActive(box->physics->rigidBody)) << "deactivating takes the body out of the simulation";
}

TEST_F(PhysicsTaskTest, ClearAllForgetsEveryBodyHandleAndCanRunTwice) {
  InitFlatLevel();
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 3.0f), 1.0f);
  box->physics->holdRequest = true;
  physics->AddMovingObject(box);
  box->physics->AddToPhysics();
  ASSERT_NE(box->physics->holdController, NO_PHYSICS_HANDLE);
  // ClearAll drops the world and resets every handle the descriptions hold, including the hold
  // controller, so none of them points into a freed simulator.
  physics->ClearAll();
  EXPECT_EQ(physics->GetWorld(), nullptr);
  EXPECT_FALSE(box->physics->HasBody()) << "no stale handle survives the simulator";
  EXPECT_EQ(box->physics->holdController, NO_PHYSICS_HANDLE);
  EXPECT_FALSE(physics->IsMoving(box));
  physics->ClearAll();  // nothing left to do

  // The next level starts clean, and the object can join it again.
  InitFlatLevel();
  // holdRequest is still set, so setup in the new level also creates a new controller.
  box->physics->AddToPhysics();
  EXPECT_TRUE(box->physics->HasBody());
  EXPECT_NE(box->physics->holdController, NO_PHYSICS_HANDLE);
}

// A level loaded over one that was loaded and never started: the new
// level's ground, queued before the old simulator is cleared, is its ground.
TEST_F(PhysicsTaskTest, ALevelLoadedOverAnUnstartedOneKeepsItsGround) {
  InitFlatLevel();
  const int triangles = physics->GetWorld()->GetStats().terrainTriangles;
  ASSERT_GT(triangles, 0);
  // The second level is loaded straight away, with no update between, over a level that never ran
  // a step.
  InitFlatLevel();
  EXPECT_EQ(physics->GetWorld()->GetStats().terrainTriangles, triangles);
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 3.0f), 1.0f);
  physics->AddMovingObject(box);
  box->physics->AddToPhysics();
  // Sixty frames of 1/30 s are 3 s of simulation, long enough to fall the 3 units and settle.
  Frames(60, 1.0f / 30.0f);
  EXPECT_GT(box->position.z, 0.0f) << "it lands on the ground instead of falling through";
}

TEST_F(PhysicsTaskTest, StopEndsTheLevelAndMarksTheTask) {
  InitFlatLevel();
  physics->Stop();
  EXPECT_EQ(physics->GetWorld(), nullptr);
  EXPECT_TRUE(physics->CanKill());
  Frames(1, 0.02f);  // an update without a simulator does nothing
  EXPECT_EQ(physics->GetStepCount(), 0);
}

TEST_F(PhysicsTaskTest, TerrainMeshesArePlacedByTheirWorldMatrixAndBadIndicesDropped) {
  LogRecorder log;
  PhysicsTerrainMesh raised = MakeDemoTerrain(2, 10.0f, false);
  // Translating the mesh by 2 along z puts every vertex 2 higher.
  raised.world = MatrixTranslation(0.0f, 0.0f, 2.0f);
  // Index 200 lies beyond the grid's vertices, so this appended triangle is the one dropped. That
  // leaves the grid's 8 triangles.
  raised.indices.insert(raised.indices.end(), {0, 1, 200});
  physics->AddTerrainMesh(raised);
  // Init builds the terrain from the queued meshes and then empties the list.
  physics->Init();
  EXPECT_EQ(physics->GetTerrainMeshCount(), 0u) << "the list is emptied once the terrain is built";
  EXPECT_EQ(World().GetStats().terrainTriangles, 8);
  EXPECT_TRUE(log.Contains("1 terrain triangles with bad indices dropped"));
  Vec3 point;
  Vec3 normal;
  ASSERT_TRUE(World().RayTest(Vec3(1.0f, 1.0f, 10.0f), Vec3(1.0f, 1.0f, -10.0f), point, normal));
  EXPECT_NEAR(point.z, 2.0f, 1e-4f) << "the mesh's vertices were moved by its world matrix";
}

// A level hands its static meshes over as render objects: the model vertices
// placed by the world matrix the owner last handed the object, which the
// object keeps, so the owner need not outlive the hand-over.
TEST_F(PhysicsTaskTest, RenderObjectsBecomeTerrainWhereTheirOwnersPlacedThem) {
  const PhysicsTerrainMesh grid = MakeDemoTerrain(2, 10.0f, false);
  CPRef<CPRenderObject> mesh;
  {
    CPRef<CPGameObject> owner(new CPGameObject("terrain"));
    mesh = new CPRenderObject(owner.Get());
    for (const Vec3& position : grid.positions) {
      Vertex48 vertex;
      vertex.position = position;
      mesh->modelVertices.push_back(vertex);
    }
    mesh->indices = grid.indices;
    owner->renderKind = RENDER_KIND_OBJECT;
    // The render object is linked to its owner only so that UpdateTransform hands it the world
    // matrix that lifts it by 3.
    owner->renderObject = CPRef<IPMMObject>(mesh.Get());
    owner->SetPosition(Vec3(0.0f, 0.0f, 3.0f));
    owner->UpdateTransform();
    // Unlinking the render object leaves the owner with nothing to keep it alive once the scope
    // ends.
    owner->renderObject = nullptr;
  }
  IPMMObject::CollectGarbage();
  physics->AddTerrainMesh(mesh);
  // An empty reference is ignored, so the count stays at 1.
  physics->AddTerrainMesh(CPRef<CPRenderObject>());  // nothing to add
  EXPECT_EQ(physics->GetTerrainMeshCount(), 1u);
  physics->Init();
  EXPECT_EQ(World().GetStats().terrainTriangles, 8);
  Vec3 point;
  Vec3 normal;
  ASSERT_TRUE(World().RayTest(Vec3(-4.0f, 2.0f, 10.0f), Vec3(-4.0f, 2.0f, -10.0f), point, normal));
  EXPECT_NEAR(point.z, 3.0f, 1e-4f) << "the mesh stands where its owner placed it";
}

// A car model without one of its wheels is no car: its body stands where the
// model stands, with the model's mass, as any other body.
TEST_F(PhysicsTaskTest, CarIsRefusedWithoutItsFourWheels) {
  InitFlatLevel();
  // Each pass removes one wheel from both the child list and the name map, then checks that the
  // car is refused for that wheel alone.
  for (const char* wheel : CPCar::WHEEL_NAMES) {
    LogRecorder log;
    CPRef<CPGameObject> car = MakeDemoCar(Vec3(30.0f, 20.0f, 2.0f), 6.0f);
    car->children.remove_if([wheel](const CPRef<CPGameObject>& child) { return child->name == wheel; });
    car->childMap.erase(wheel);
    // The body is added first so that the refusal can only come from the missing wheel, not from a
    // missing body.
    physics->AddObject(car, true);
    EXPECT_FALSE(physics->CreateCar(car));
    EXPECT_FALSE(car->car) << "no car without the wheel node " << wheel;
    EXPECT_TRUE(log.Contains(std::string("lacks the wheel node ") + wheel));
    EXPECT_EQ(World().GetStats().controllers, 0);
    Frames(60, 1.0f / 60.0f);
    const Vec3 at = World().GetPosition(car->physics->rigidBody);
    // Without a car controller it is a plain rigid body that drops the 2 units onto the ground, so
    // it stays within a unit of where it was put across the ground.
    EXPECT_NEAR(at.x, 30.0f, 1.0f) << wheel << ": the body stays where the car was put";
    EXPECT_NEAR(at.y, 20.0f, 1.0f) << wheel;
    EXPECT_FLOAT_EQ(World().GetMass(car->physics->rigidBody), car->physics->mass) << wheel;
    // Removing the car keeps each pass's controller and body checks from seeing an earlier car.
    physics->RemoveObject(car->physics);
  }

  // This car is never added to the physics, so it has no rigid body.
  CPRef<CPGameObject> bodiless = MakeDemoCar(Vec3(0.0f, 0.0f, 2.0f), 6.0f);
  EXPECT_FALSE(physics->CreateCar(bodiless)) << "nor without a rigid body";
  physics->SetCarDrive(bodiless, 1.0f, 0.0f);  // an object without a car ignores the drive
}

// The player's contacts with other rigid bodies, as the step reports them.
class PlayerContactTest : public PhysicsTaskTest {
 protected:
  void SetUp() override {
    PhysicsTaskTest::SetUp();
    InitFlatLevel();
    player = MakeBox("player", Vec3(0.0f, 0.0f, 0.5f), 1.0f);
    // The other object is a DamageRecorder, so every damage call it receives can be inspected. It
    // stands at (3, 4) against the player's (0, 0), so the expected direction is (−3, −4, 0).
    other = MakeBox<DamageRecorder>("other", Vec3(3.0f, 4.0f, 0.5f), 1.0f);
    for (CPGameObject* object : {static_cast<CPGameObject*>(player), static_cast<CPGameObject*>(other)}) {
      physics->AddMovingObject(object);
      object->physics->AddToPhysics();
    }
    // The contact rules only apply to the body of the object registered as the player.
    physics->SetPlayer(player);
  }

  // The report puts the player as body and user A and the other object as B. The tests swap or
  // blank these fields to try other cases.
  PhysicsContactReport Contact() const {
    return PhysicsContactReport{player->physics->rigidBody, other->physics->rigidBody, player, other};
  }

  CPGameObject* player = nullptr;
  DamageRecorder* other = nullptr;
};

// Above 15 the blow is speed / 15, not a ram: 30 gives 2 and 15.5 gives 1.0333. From just above 5
// up to 15 inclusive it is a ram worth a fixed 6. At 5 and below there is no damage.
TEST_F(PlayerContactTest, DamageDependsOnThePlayersSpeed) {
  const struct {
    float speed;
    bool damaged;
    float amount;
    bool ramming;
  } cases[] = {{30.0f, true, 2.0f, false}, {15.5f, true, 15.5f / 15.0f, false}, {15.0f, true, 6.0f, true},
               {12.0f, true, 6.0f, true},  {5.0f, false, 0.0f, false},          {4.0f, false, 0.0f, false}};
  for (const auto& test : cases) {
    other->calls.clear();
    World().SetLinearVelocity(player->physics->rigidBody, Vec3(0.0f, test.speed, 0.0f));
    // The handler is called directly with no step, so the velocity set just before is the one it
    // reads.
    physics->OnPhysicsCollision(Contact());
    ASSERT_EQ(other->calls.size(), test.damaged ? 1u : 0u) << "player speed " << test.speed;
    if (test.damaged) {
      const DamageCall& call = other->calls.front();
      EXPECT_NEAR(call.amount, test.amount, 1e-4f) << "player speed " << test.speed;
      EXPECT_EQ(call.ramming, test.ramming) << "player speed " << test.speed << ": a ram between 5 and 15";
      EXPECT_FALSE(call.noHitEffect);
      EXPECT_FALSE(call.oilOnly);
      EXPECT_EQ(call.hitPoint, other->position);
      EXPECT_EQ(call.direction, player->position - other->position) << "from the hit object towards the player";
    }
  }
}

TEST_F(PlayerContactTest, EitherOrderOfTheBodiesCountsAndTheHoldRequestIsCleared) {
  // A hold request on the partner is set to show that a player contact clears it.
  other->physics->holdRequest = true;
  World().SetLinearVelocity(player->physics->rigidBody, Vec3(0.0f, 12.0f, 0.0f));
  PhysicsContactReport reversed = Contact();
  std::swap(reversed.bodyA, reversed.bodyB);
  std::swap(reversed.userA, reversed.userB);
  physics->OnPhysicsCollision(reversed);
  EXPECT_EQ(other->calls.size(), 1u);
  EXPECT_FALSE(other->physics->holdRequest) << "a body the player touches is no longer held";
}

TEST_F(PlayerContactTest, ContactsWithoutThePlayerOrItsPartnerDoNothing) {
  World().SetLinearVelocity(player->physics->rigidBody, Vec3(0.0f, 30.0f, 0.0f));
  PhysicsContactReport noPlayer = Contact();
  // Each of the three reports below lacks one piece, the player's user, the partner's user or a
  // registered player, while the speed of 30 would otherwise deal damage.
  noPlayer.userA = nullptr;
  physics->OnPhysicsCollision(noPlayer);
  PhysicsContactReport noPartner = Contact();
  noPartner.userB = nullptr;
  physics->OnPhysicsCollision(noPartner);  // a body whose object is gone
  physics->SetPlayer(nullptr);
  physics->OnPhysicsCollision(Contact());
  EXPECT_TRUE(other->calls.empty());
}

// The player's car hits with the speed it had as the step began: the step
// that reports the contact has slowed it against what it hit, to nothing
// against a heavy body.
TEST_F(PlayerContactTest, AHitCountsTheSpeedThePlayerHitWith) {
  // The fixture's other box is removed so that only each lane's struck box can be hit.
  physics->RemoveObject(other->physics);
  const struct {
    float speed;
    float otherMass;
    bool ramming;
  } cases[] = {{25.0f, 0.5f, false}, {25.0f, 1.2f, false}, {25.0f, 10.0f, false}, {10.0f, 1.2f, true}};
  float across = 0.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " into a mass of " << c.otherMass);
    // Each hit on a lane of its own, the player's car placed at its start.
    across += 10.0f;
    DamageRecorder* struck = MakeBox<DamageRecorder>("struck", Vec3(across, 1.3f, 0.5f), c.otherMass);
    physics->AddMovingObject(struck);
    struck->physics->AddToPhysics();
    // The player's body is removed and added again so that it starts at the lane's start.
    physics->RemoveObject(player->physics);
    player->SetPosition(Vec3(across, 0.0f, 0.5f));
    player->physics->AddToPhysics();
    physics->SetPlayer(player);
    World().SetLinearVelocity(player->physics->rigidBody, Vec3(0.0f, c.speed, 0.0f));
    // Each frame is one step: PHYSICS_STEP / PHYSICS_TIME_FACTOR of frame time scales back to
    // exactly one step, 1/225 s with the 1.5 factor. The 1e-6 keeps rounding from leaving the
    // accumulator just short, and the loop stops at the first reported hit.
    for (int steps = 0; steps < 150 && struck->calls.empty(); ++steps) {
      Frames(1, PHYSICS_STEP / PHYSICS_TIME_FACTOR + 1e-6f);
    }
    ASSERT_FALSE(struck->calls.empty()) << "the hit was reported";
    EXPECT_EQ(struck->calls.front().ramming, c.ramming);
    if (!c.ramming) {
      // For 25 the bound is 0.9 × 25 / 15 = 1.5. It holds even against the mass of 10, which the
      // reporting step brings the player to a stop against.
      EXPECT_GT(struck->calls.front().amount, 0.9f * c.speed / 15.0f) << "the speed at the hit, over 15";
    }
    physics->RemoveObject(struck->physics);
  }
}

TEST_F(PlayerContactTest, RammingInTheSimulationDamagesOncePerStepOfContact) {
  // The player slides into the other box at 12 units a second.
  other->SetPosition(Vec3(0.0f, 3.0f, 0.5f));
  // The body is removed and added again so that it starts from the object's new pose, since a
  // rigid body does not follow its object.
  physics->RemoveObject(other->physics);
  other->physics->AddToPhysics();
  int steps = 0;
  for (; steps < 150 && other->calls.empty(); ++steps) {
    // The speed is set again each frame so that friction cannot take it below the ram range before
    // contact.
    World().SetLinearVelocity(player->physics->rigidBody, Vec3(0.0f, 12.0f, 0.0f));
    Frames(1, PHYSICS_STEP / PHYSICS_TIME_FACTOR + 1e-6f);
  }
  ASSERT_FALSE(other->calls.empty()) << "the ram was reported";
  // The loop stops in the first step with a report, so this counts the reports made in that single
  // step.
  EXPECT_EQ(other->calls.size(), 1u) << "one report for the pair in that step";
  EXPECT_TRUE(other->calls.front().ramming);
  EXPECT_FLOAT_EQ(other->calls.front().amount, 6.0f);
}

}  // namespace
