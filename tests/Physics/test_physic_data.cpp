// Physics descriptions: the kind of body each gets, inertia, damping, the
// hold controller and the guards on operations without a body.
#include <cmath>

#include "PhysicsTestHelpers.h"

namespace {

// The box cases take the largest of the three extents on every axis. For sizes (1, 2, 3) and mass
// 3 that is (2/3)·3·3² = 18 on each axis, so the smaller extents play no part.
TEST(PhysicDataInertia, BoxIsIsotropicAndCylinderStandsAlongY) {
  // A box uses its largest extent on every axis: (2/3) m d^2.
  EXPECT_EQ(CPPhysicData::BoxInertia(Vec3(1.0f, 2.0f, 3.0f), 3.0f), Vec3(18.0f, 18.0f, 18.0f));
  // An extent of 0.5 with mass 6 gives (2/3)·6·0.25 = 1.
  EXPECT_EQ(CPPhysicData::BoxInertia(Vec3(0.5f, 0.5f, 0.5f), 6.0f), Vec3(1.0f, 1.0f, 1.0f));
  // A cylinder stands along y: m h^2 / 12 + m r^2 / 4 across, m r^2 / 2 along.
  EXPECT_EQ(CPPhysicData::CylinderInertia(2.0f, 3.0f, 4.0f), Vec3(4.0f, 2.0f, 4.0f));
}

// This pins PHYSICS_BODY_DAMPING against the 150 steps per second. A loss of d per step compounds
// to 1 − (1 − d)^150 per second, and only d = 0.01 lands on 0.7786. Changing the constant or the
// step rate breaks this check.
TEST(PhysicDataDamping, OnePercentPerStepIsTheEquivalentPerSecondRate) {
  // 0.99 kept per step at 150 steps a second leaves 0.2214 after a second.
  EXPECT_NEAR(1.0f - std::pow(1.0f - PHYSICS_BODY_DAMPING, 150.0f), 0.7786f, 1e-4f);
}

// Every test in this fixture starts from the base task setup with a flat level loaded, so falling
// bodies have ground under them.
class PhysicDataTest : public PhysicsTaskTest {
 protected:
  void SetUp() override {
    PhysicsTaskTest::SetUp();
    InitFlatLevel();
  }
};

// MakeBox takes a name, position, mass and size. The size (1, 4, 2) has largest extent 4, so its
// order does not change the inertia.
TEST_F(PhysicDataTest, SetupUsesTheSizesInModelOrderAndTheOwnersPose) {
  CPGameObject* box = MakeBox("box", Vec3(1.0f, 2.0f, 3.0f), 2.0f, Vec3(1.0f, 4.0f, 2.0f));
  box->SetRotation(Quat(0.0f, 0.0f, 2.0f, 0.0f));  // not unit: the body takes it normalised
  box->physics->AddToPhysics();
  const PhysicsHandle body = box->physics->rigidBody;
  ASSERT_NE(body, NO_PHYSICS_HANDLE);
  EXPECT_EQ(World().GetMass(body), 2.0f);
  // The mass of 2 and the largest extent of 4 give the (2/3)·2·16 = 64/3 stated in the message.
  EXPECT_EQ(World().GetInertia(body), Vec3(64.0f / 3.0f, 64.0f / 3.0f, 64.0f / 3.0f)) << "(2/3) x 2 x 4^2";
  EXPECT_EQ(World().GetPosition(body), Vec3(1.0f, 2.0f, 3.0f));
  const Quat rotation = World().GetRotation(body);
  // (0, 0, 2, 0) divided by its length 2 is (0, 0, 1, 0). fabs is needed because q and −q are the
  // same rotation, and the body may store either sign.
  EXPECT_NEAR(std::fabs(rotation.z), 1.0f, 1e-6f);

  CPGameObject* roller = MakeBox("roller", Vec3(5.0f, 0.0f, 3.0f), 4.0f);
  // The inertia kind is switched before AddToPhysics, which is what makes setup use the cylinder
  // formula in place of the box one. The roller keeps its mass of 4 from MakeBox.
  roller->physics->inertiaKind = PHYSIC_SHAPE_CYLINDER;
  roller->physics->cylinderDiameter = 2.0f;
  roller->physics->boxSize2 = 3.0f;
  roller->physics->AddToPhysics();
  // Diameter 2 (r = 1), height 3 and mass 4 give the same numbers as the direct CylinderInertia
  // call: across 4·9/12 + 4·1/4 = 4, along 4·1/2 = 2.
  EXPECT_EQ(World().GetInertia(roller->physics->rigidBody), Vec3(4.0f, 2.0f, 4.0f));
}

TEST_F(PhysicDataTest, BodyKindFollowsMassAndParticleFlag) {
  CPGameObject* still = MakeBox("still", Vec3(0.0f, 0.0f, 5.0f), 0.0f);
  CPGameObject* animated = MakeBox("animated", Vec3(3.0f, 0.0f, 5.0f), -1.0f);
  animated->physics->particle = true;
  CPGameObject* piece = MakeBox("piece", Vec3(6.0f, 0.0f, 5.0f), 1.0f);
  piece->physics->particle = true;
  // Each object joins the moving set before it gets its body, so the steps write its pose back to
  // the object.
  for (CPGameObject* object : {still, animated, piece}) {
    physics->AddMovingObject(object);
    object->physics->AddToPhysics();
  }
  EXPECT_NE(still->physics->rigidBody, NO_PHYSICS_HANDLE) << "mass 0 is still a rigid body";
  EXPECT_EQ(World().GetMass(still->physics->rigidBody), 0.0f);
  EXPECT_NE(animated->physics->animatedBody, NO_PHYSICS_HANDLE) << "a negative mass wins over the particle flag";
  EXPECT_EQ(animated->physics->rigidBody, NO_PHYSICS_HANDLE);
  EXPECT_NE(piece->physics->rigidBody, NO_PHYSICS_HANDLE);
  Frames(30, 1.0f / 60.0f);
  EXPECT_EQ(still->position, Vec3(0.0f, 0.0f, 5.0f)) << "a body of mass 0 stays put instead of breaking the simulation";
  EXPECT_LT(piece->position.z, 4.0f) << "the particle falls";
}

// A rigid body ignores SetBodyPosition and SetBodyRotation. An animated body is moved through its
// object instead.
TEST_F(PhysicDataTest, OnlyAnimatedBodiesFollowSetBodyPosition) {
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 0.5f), 1.0f);
  CPGameObject* wall = MakeBox("wall", Vec3(5.0f, 0.0f, 1.0f), -1.0f);
  box->physics->AddToPhysics();
  wall->physics->AddToPhysics();
  const Vec3 before = World().GetPosition(box->physics->rigidBody);
  box->physics->SetBodyPosition(Vec3(20.0f, 0.0f, 0.5f));
  box->physics->SetBodyRotation(Quat(0.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_EQ(World().GetPosition(box->physics->rigidBody), before) << "the simulator alone moves a rigid body";
  // The owning object is moved here rather than calling SetBodyPosition, so the check covers the
  // link from object to animated body.
  wall->SetPosition(Vec3(6.0f, 1.0f, 1.0f));
  EXPECT_EQ(World().GetPosition(wall->physics->animatedBody), Vec3(6.0f, 1.0f, 1.0f))
      << "moving the object moves its animated body";
}

TEST_F(PhysicDataTest, SecondAddAndBodilessRemoveDoNothing) {
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 0.5f), 1.0f);
  box->physics->RemoveFromPhysics();
  // Removing through the description returns at once when there is no body. It leaves the park
  // height at its starting −1000, unlike RemoveObject on a bodiless description in the park-height
  // test, which lowers it.
  EXPECT_EQ(physics->GetParkHeight(), -1000.0f);
  box->physics->AddToPhysics();
  const PhysicsHandle body = box->physics->rigidBody;
  box->physics->AddToPhysics();
  // A second AddToPhysics keeps the existing handle and creates no second body, as the body count
  // of 1 confirms.
  EXPECT_EQ(box->physics->rigidBody, body);
  EXPECT_EQ(World().GetStats().bodies, 1);
}

TEST_F(PhysicDataTest, HoldControllerForcesTheStoredMotionEverySecondStep) {
  CPGameObject* enemy = MakeBox("enemy", Vec3(0.0f, 0.0f, 0.5f), 1.0f);
  // All three fields are set before AddToPhysics because setup only reads holdRequest then, as the
  // next test shows. holdFlag turns the forcing on, and storedLinearVelocity is the motion it
  // forces.
  enemy->physics->holdRequest = true;
  enemy->physics->storedLinearVelocity = Vec3(2.0f, 0.0f, 0.0f);
  enemy->physics->holdFlag = true;
  physics->AddMovingObject(enemy);
  enemy->physics->AddToPhysics();
  // Sixty frames of 1/60 s are one second of frame time, which the task runs as 1.5 s of
  // simulation (225 steps). That is where the expected 1.5 × 2 = 3 units of travel comes from.
  Frames(60, 1.0f / 60.0f);
  // Ground friction slows it down in the steps between two holds.
  EXPECT_NEAR(World().GetLinearVelocity(enemy->physics->rigidBody).x, 2.0f, 0.25f) << "held at the stored velocity";
  EXPECT_NEAR(enemy->position.x, 1.5f * 2.0f, 0.4f) << "about 1.5 s of simulation at 2 units a second";

  enemy->physics->holdFlag = false;  // as when the enemy is hit
  Frames(60, 1.0f / 60.0f);
  EXPECT_LT(World().GetLinearVelocity(enemy->physics->rigidBody).x, 0.5f) << "released, friction stops it";
}

TEST_F(PhysicDataTest, HoldRequestAfterSetupHasNoEffectUntilSetupRunsAgain) {
  CPGameObject* enemy = MakeBox("enemy", Vec3(0.0f, 0.0f, 0.5f), 1.0f);
  enemy->physics->AddToPhysics();
  enemy->physics->holdRequest = true;
  enemy->physics->holdFlag = true;
  enemy->physics->storedLinearVelocity = Vec3(2.0f, 0.0f, 0.0f);
  // No controller exists, so nothing pushes the box and its x velocity stays near zero.
  Frames(30, 1.0f / 60.0f);
  EXPECT_EQ(enemy->physics->holdController, NO_PHYSICS_HANDLE);
  EXPECT_NEAR(World().GetLinearVelocity(enemy->physics->rigidBody).x, 0.0f, 0.05f);
  // Running setup again reads the hold request and creates the controller.
  enemy->physics->SetupRigidBody();
  EXPECT_NE(enemy->physics->holdController, NO_PHYSICS_HANDLE);
}

TEST_F(PhysicDataTest, DestroyedDescriptionTakesItsControllerAndBodyAlong) {
  CPGameObject* enemy = MakeBox("enemy", Vec3(0.0f, 0.0f, 0.5f), 1.0f);
  enemy->physics->holdRequest = true;
  enemy->physics->holdFlag = true;
  enemy->physics->AddToPhysics();
  const PhysicsHandle body = enemy->physics->rigidBody;
  ASSERT_EQ(World().GetStats().controllers, 1);
  // Dropping the object's reference leaves CollectGarbage to free the description. The description
  // must take its controller out of the world and hand its body back as it dies.
  enemy->physics = nullptr;
  IPMMObject::CollectGarbage();
  EXPECT_EQ(World().GetStats().controllers, 0) << "no controller calls into a freed description";
  // The body is deactivated but still exists; it is freed only once the deferred-free countdown
  // has run out.
  EXPECT_FALSE(World().IsActive(body));
  Frames(10, 1.0f / 60.0f);  // steps run safely
  EXPECT_FALSE(World().IsBody(body));
}

TEST_F(PhysicDataTest, ImpulseAndSpinReachTheRigidBody) {
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 10.0f), 2.0f);
  box->physics->AddToPhysics();
  // The impulse acts at the body's centre, so it adds no spin. Its change in velocity is 4 / 2 = 2
  // along x.
  box->physics->ApplyImpulse(Vec3(4.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 10.0f));
  EXPECT_NEAR(World().GetLinearVelocity(box->physics->rigidBody).x, 2.0f, 1e-4f);
  box->physics->SetAngularMomentum(Vec3(0.0f, 0.0f, 4.0f / 3.0f));
  // Inertia (2/3) x 2 x 1 = 4/3 on every axis.
  EXPECT_NEAR(World().GetAngularVelocity(box->physics->rigidBody).z, 1.0f, 1e-4f);
}

TEST_F(PhysicDataTest, CopyTakesParametersButNoBody) {
  CPGameObject* box = MakeBox("box", Vec3(0.0f, 0.0f, 0.5f), 3.0f, Vec3(1.0f, 2.0f, 3.0f));
  box->physics->AddToPhysics();
  box->physics->holdFlag = true;
  // The copy is made with no owner, so it can only hold parameters.
  CPRef<CPPhysicData> copy(new CPPhysicData(nullptr));
  copy->CopyParametersFrom(*box->physics);
  EXPECT_EQ(copy->mass, 3.0f);
  // 2 is the y of the size passed to MakeBox.
  EXPECT_EQ(copy->boxSize3, 2.0f);
  ASSERT_EQ(copy->shapes.size(), 1u);
  // The shape's description is copied, but not the world geometry handle built for it.
  EXPECT_EQ(copy->shapes[0].geometry, NO_PHYSICS_HANDLE);
  EXPECT_FALSE(copy->HasBody());
  // holdFlag was set after setup, as runtime state, and is not carried over.
  EXPECT_FALSE(copy->holdFlag);
}

// A box of sizes (a, b, c) collides as extents a, c, b along its x, y, z,
// turned by the conjugate of the stored rotation.
TEST_F(PhysicDataTest, ShapeSizesAndRotationFollowTheModelConvention) {
  // A mass of −1 gives the post an animated body, so it stays at z = 10 while the rays are cast.
  CPGameObject* post = MakeBox("post", Vec3(0.0f, 0.0f, 10.0f), -1.0f);
  PhysicShape& shape = post->physics->shapes[0];
  shape.sizeA = 1.0f;  // x
  shape.sizeB = 4.0f;  // z
  shape.sizeC = 2.0f;  // y
  shape.position = Vec3(0.0f, 0.0f, 0.0f);
  physics->AddObject(post, false);
  Vec3 point;
  Vec3 normal;
  ASSERT_TRUE(World().RayTest(Vec3(0.0f, 0.0f, 20.0f), Vec3(0.0f, 0.0f, 0.0f), point, normal));
  // The post is centred at z = 10 with a height of 4, so its top is at 10 + 2.
  EXPECT_NEAR(point.z, 12.0f, 1e-3f) << "b = 4 is the height";
  ASSERT_TRUE(World().RayTest(Vec3(0.0f, 20.0f, 10.0f), Vec3(0.0f, 0.0f, 10.0f), point, normal));
  // The half-length along y is 1, so a ray coming in along −y stops at y = 1.
  EXPECT_NEAR(point.y, 1.0f, 1e-3f) << "c = 2 is the length along y";

  // Stored a quarter turn about x: the frame turns back a quarter, so the 4 units of height lie along y.
  CPGameObject* beam = MakeBox("beam", Vec3(20.0f, 0.0f, 10.0f), -1.0f);
  PhysicShape& turned = beam->physics->shapes[0];
  turned.sizeA = 1.0f;
  turned.sizeB = 4.0f;
  turned.sizeC = 1.0f;
  turned.rotation = QuaternionRotationAxis(Vec3(1.0f, 0.0f, 0.0f), MATHS_PI / 2.0f);
  physics->AddObject(beam, false);
  ASSERT_TRUE(World().RayTest(Vec3(20.0f, 20.0f, 10.0f), Vec3(20.0f, 0.0f, 10.0f), point, normal));
  // After the turn, the 4 units of b lie along y, and the ray stops at half of that, y = 2.
  EXPECT_NEAR(point.y, 2.0f, 1e-3f);
}

}  // namespace
