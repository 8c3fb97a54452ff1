#include "Physics/PCar.h"

#include <algorithm>
#include <cmath>

#include "Game/World/PGameObject.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"

namespace {

// Wheel sensors hang from (node x, node y, MOUNT_HEIGHT) straight down.
constexpr float MOUNT_HEIGHT = 0.2f;
constexpr float SENSOR_LENGTH = 1.5f;
// The drawn wheel sits this far above the sensor's deepest reach.
constexpr float WHEEL_DRAW_OFFSET = 0.5f;

constexpr float FRONT_SPRING = 280.0f;
constexpr float REAR_SPRING = 320.0f;
constexpr float DAMPER = 280.3f;
// The damper's push turns the body less than its lift.
constexpr float DAMPER_TORQUE_SHARE = 0.2f;
// Front tyres grip with a fixed force against any sideways slide; rear tyres
// grip in proportion to the slide.
constexpr float FRONT_GRIP = 960.0f;
constexpr float REAR_GRIP = 400.0f;
// The share of a wheel's part of the car's motion that grip and damper may
// stop within one step (see OnController).
constexpr float STOP_SHARE = 0.5f;
constexpr float DRIVE_FORCE = 3.5f;
constexpr float DRIVE_TORQUE_SHARE = -0.1f;
// Drive falls off with a wheel's rolling speed: to nothing at 15 rolling
// backwards (reversing) and at 30 rolling forwards.
constexpr float REVERSE_TOP_SPEED = 15.0f;
constexpr float FORWARD_TOP_SPEED = 30.0f;
constexpr float MINIMUM_DRIVE = 0.1f;
// With no throttle a car rolls on, slowed only by its body's damping; once
// a wheel rolls slower than HOLD_SPEED it holds as the tyres hold a slide,
// and a parked car stays put. Without the hold nothing keeps a car still
// along its wheels, and the springs, pushing along the body's slightly
// pitched axis, roll a parked car slowly forward for ever.
constexpr float HOLD_SPEED = 0.5f;

constexpr float TRACK_SPACING = 0.3f;
constexpr float DUST_TIMER_JITTER = 0.1f;
constexpr float DUST_INTERVAL = 15.0f;

CarParticleSink particleSink;

PhysicsWorld* World() {
  CPPhysics* physics = CPPhysics::GetInstance();
  return physics == nullptr ? nullptr : physics->GetWorld();
}

}  // namespace

CPCar::CPCar(CPGameObject* owner) : owner(owner) {
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->RegisterCar(this);
  }
}

CPCar::~CPCar() {
  if (controller != NO_PHYSICS_HANDLE) {
    if (PhysicsWorld* world = World()) {
      world->RemoveController(controller);
    }
  }
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->UnregisterCar(this);
  }
}

void CPCar::SetParticleSink(CarParticleSink sink) { particleSink = std::move(sink); }

void CPCar::Emit(const CarParticle& particle) const {
  if (particleSink) {
    particleSink(particle);
  }
}

float CPCar::DriveFactor(float rollBack, float throttle) {
  float factor = 0.0f;
  if (rollBack >= 0.0f) {
    factor = rollBack <= REVERSE_TOP_SPEED ? (REVERSE_TOP_SPEED - rollBack) / REVERSE_TOP_SPEED : -1.0f;
  } else {
    const float forward = std::fabs(rollBack);
    factor = forward <= FORWARD_TOP_SPEED ? (FORWARD_TOP_SPEED - forward) / FORWARD_TOP_SPEED : -1.0f;
  }
  if (throttle == 1.0f) {
    return 1.0f;
  }
  return factor < MINIMUM_DRIVE ? MINIMUM_DRIVE : factor;
}

std::vector<Vec3> CPCar::LayTracks(Vec3& trackPoint, const Vec3& groundPoint) {
  std::vector<Vec3> marks;
  const Vec3 offset = Vec3(groundPoint.x, groundPoint.y, 0.0f) - trackPoint;
  const float distance = Vec3Length(offset);
  if (!(distance > 0.0f)) {
    return marks;
  }
  const Vec3 unit = offset / distance;
  for (int n = 1; TRACK_SPACING * static_cast<float>(n) <= distance; ++n) {
    trackPoint += unit * TRACK_SPACING;
    marks.push_back(trackPoint);
  }
  return marks;
}

bool CPCar::SetupWheels() {
  PhysicsWorld* world = World();
  if (owner == nullptr || !owner->physics || owner->physics->rigidBody == NO_PHYSICS_HANDLE ||
      world == nullptr) {
    return false;
  }
  for (int i = 0; i < WHEEL_COUNT; ++i) {
    spinAngles[i] = 0.0f;
    if (!owner->GetChild(WHEEL_NAMES[i])) {
      return false;
    }
  }
  const PhysicsHandle body = owner->physics->rigidBody;
  for (int i = 0; i < WHEEL_COUNT; ++i) {
    const CPRef<CPGameObject> node = owner->GetChild(WHEEL_NAMES[i]);
    wheelMounts[i] = Vec3(node->position.x, node->position.y, MOUNT_HEIGHT);
    wheelSensors[i] = world->AddLineSensor(body, wheelMounts[i], Vec3(0.0f, 0.0f, -SENSOR_LENGTH));
    trackPoints[i] = Vec3(wheelMounts[i].x, wheelMounts[i].y, 0.0f);
  }
  if (controller != NO_PHYSICS_HANDLE) {
    world->RemoveController(controller);
  }
  controller = world->AddController(
      body, 0, [this](PhysicsHandle handle, float seconds) { OnController(handle, seconds); });
  owner->physics->SetupRigidBody();
  return true;
}

void CPCar::OnController(PhysicsHandle handle, float dt) {
  PhysicsWorld* world = World();
  if (world == nullptr || owner == nullptr || !owner->physics) {
    return;
  }
  const PhysicsHandle body = owner->physics->rigidBody;
  const Vec3 bodyPosition = world->GetPosition(body);
  const Mat4 rotation = MatrixRotationQuaternion(world->GetRotation(body));
  // Rows of the row-vector rotation are the body's axes in the world.
  const Vec3 axisY(rotation.m[1][0], rotation.m[1][1], rotation.m[1][2]);

  bool onGround[WHEEL_COUNT] = {false, false, false, false};
  Vec3 contacts[WHEEL_COUNT];

  steerDirection = Vec3TransformNormal(Vec3(std::sin(steering), std::cos(steering), 0.0f), rotation);
  steerDirection.z = 0.0f;

  Vec3 force;
  Vec3 torque;
  float gripSum = 0.0f;

  // Grip and damper act in steps: a force that more than stops a wheel's
  // slide (or its bounce) within one step flips it instead, and the car
  // shakes from step to step, or for a light car springs off into the air.
  // Each wheel's grip and damper are therefore held to what stops its share
  // of the car's motion in one step (halved for the coupling between the
  // wheels); below that they act as designed.
  const float wheelMass = world->GetMass(body) / static_cast<float>(WHEEL_COUNT);
  const float stopLimit = dt > 0.0f ? STOP_SHARE * wheelMass / dt : 0.0f;
  const float damper = std::min(DAMPER, stopLimit);

  for (int i = 0; i < WHEEL_COUNT; ++i) {
    const float spring = i < 2 ? FRONT_SPRING : REAR_SPRING;
    const PhysicsSensorState sensor = world->GetSensorState(wheelSensors[i]);
    const float depth = sensor.depth;
    if (!(depth > 0.0f)) {
      airborne[i] = true;
      continue;
    }
    const Vec3 contact = sensor.point;
    contacts[i] = contact;
    onGround[i] = true;

    // Tracks: one mark every TRACK_SPACING along the ground; a wheel that
    // lands starts afresh where it touches.
    if (airborne[i]) {
      trackPoints[i] = Vec3(contact.x, contact.y, 0.0f);
    } else {
      for (const Vec3& mark : LayTracks(trackPoints[i], contact)) {
        CarParticle track;
        track.type = "trace";
        track.position = mark;
        track.size = 0.2f;
        track.life = 2.0f;
        track.fade = true;
        Emit(track);
      }
    }
    suspensionOffsets[i] = depth - WHEEL_DRAW_OFFSET;
    airborne[i] = false;

    const Vec3 normal = sensor.normal;
    const Vec3 line = Vec3TransformNormal(sensor.lineUnit, rotation);
    const Vec3 mount = Vec3TransformNormal(sensor.lineOrigin, rotation) + bodyPosition;
    const Vec3 lever = mount - bodyPosition;

    // Spring along the line, pushing the body up.
    const Vec3 lift = line * (-spring * depth);
    force += lift;
    torque += Vec3Cross(lever, lift);

    // Damper against the motion along the contact normal.
    const Vec3 mountVelocity = world->GetVelocityAtPoint(body, lever);
    const Vec3 damping = line * (damper * Vec3Dot(normal, mountVelocity));
    force += damping;
    torque += Vec3Cross(lever, damping * DAMPER_TORQUE_SHARE);

    // Grip: what is left of the contact's velocity after taking away the
    // part along the normal and the part along the rolling direction.
    const Vec3 contactLever = contact - bodyPosition;
    const Vec3 contactVelocity = world->GetVelocityAtPoint(body, contactLever);
    Vec3 slide = contactVelocity - normal * Vec3Dot(normal, contactVelocity);
    Vec3 grip;
    if (i < 2) {
      slide -= steerDirection * Vec3Dot(steerDirection, slide);
      const float slideSq = Vec3LengthSq(slide);
      const float slideLength = std::sqrt(slideSq);
      if (!(slideSq < 1e-6f) && slideLength != 0.0f) {
        grip = slide * (-std::min(FRONT_GRIP, stopLimit * slideLength) / slideLength);
      }
    } else {
      slide -= axisY * Vec3Dot(axisY, slide);
      grip = slide * -std::min(REAR_GRIP, stopLimit);
    }
    force += grip;
    torque.z += Vec3Cross(contactLever, grip).z;

    // Drive along the flattened forward direction (-y of the car).
    const float rolling = Vec3Dot(axisY, contactVelocity);
    const float factor = DriveFactor(rolling, throttle);
    gripSum += factor;
    const Vec3 drive = Vec3(-axisY.x, -axisY.y, 0.0f) * (factor * throttle * DRIVE_FORCE);
    force += drive * (1.0f + 0.5f * std::fabs(steering));
    torque += Vec3Cross(contactLever, drive * DRIVE_TORQUE_SHARE);
    // Let go, a wheel that has all but stopped rolling holds.
    if (throttle == 0.0f && std::fabs(rolling) < HOLD_SPEED) {
      const Vec3 hold = axisY * (-stopLimit * rolling);
      force += hold;
      torque.z += Vec3Cross(contactLever, hold).z;
    }
  }

  // Held, the wheels on the ground also take up what pushes the car along
  // them: the springs push a little along the body's pitched axis.
  const Vec3 rollingLine = Vec3Normalize(Vec3(axisY.x, axisY.y, 0.0f));
  if (throttle == 0.0f && (onGround[0] || onGround[1] || onGround[2] || onGround[3]) &&
      std::fabs(Vec3Dot(world->GetLinearVelocity(body), rollingLine)) < HOLD_SPEED) {
    force -= rollingLine * Vec3Dot(force, rollingLine);
  }

  for (float& timer : dustTimers) {
    timer += dt + static_cast<float>(RandomInt()) / static_cast<float>(RANDOM_MAX) * DUST_TIMER_JITTER;
  }

  float scale = throttle != 0.0f ? (1.0f - 0.5f * gripSum) * 0.5f : 1.0f;
  speed = Vec3Length(world->GetLinearVelocity(body));
  if ((0.5f < speed && speed < 10.0f) || throttle != 0.0f) {
    scale = std::max(scale, 0.2f);
    const float threshold = DUST_INTERVAL * scale;
    for (int j = 0; j < WHEEL_COUNT; ++j) {
      if (dustTimers[j] > threshold) {
        dustTimers[j] = 0.0f;
        if (onGround[j]) {
          CarParticle dust;
          dust.type = "pil";
          dust.position = contacts[j];
          dust.velocity = Vec3(0.0f, 0.0f, 1.5f);
          dust.size = 0.5f;
          dust.growth = 2.0f;
          dust.life = 1.5f;
          dust.fade = true;
          Emit(dust);
        }
      }
    }
  }

  for (int i = 0; i < WHEEL_COUNT; ++i) {
    if (onGround[i]) {
      spinAngles[i] += (throttle < 0.0f ? 1.0f : -1.0f) * speed * dt / 3.0f;
    } else {
      spinAngles[i] -= dt * throttle;
    }
    Quat turn;
    switch (i) {
      case 0: turn = QuaternionRotationYawPitchRoll(-MATHS_PI / 2.0f, -steering, spinAngles[0]); break;
      case 1: turn = QuaternionRotationYawPitchRoll(MATHS_PI / 2.0f, steering, -spinAngles[1]); break;
      case 2: turn = QuaternionRotationYawPitchRoll(-MATHS_PI / 2.0f, 0.0f, spinAngles[2]); break;
      default: turn = QuaternionRotationYawPitchRoll(MATHS_PI / 2.0f, 0.0f, -spinAngles[3]); break;
    }
    // Assigning the pose also moves a wheel's own animated body, if it has one.
    const CPRef<CPGameObject> node = owner->GetChild(WHEEL_NAMES[i]);
    if (node) {
      node->SetRotation(turn);
      node->SetPosition(Vec3(wheelMounts[i].x, wheelMounts[i].y, suspensionOffsets[i]));
    }
  }

  world->SetControllerForce(handle, force, torque);
}
