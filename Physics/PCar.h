#pragma once
// The player's car as a vehicle: one rigid body carried by four line-sensor
// wheels. A controller run in every simulation step turns what the wheels
// touch and the two drive inputs into suspension, damping, grip and drive
// forces, lays tyre tracks and dust, and poses the drawn wheel nodes.
//
// The car model faces -y of its frame (a positive throttle drives along -y)
// with z up. Wheels, in order: 0 "fr" front right, 1 "lf" front left,
// 2 "rr" rear right, 3 "lr" rear left; the front two steer.
#include <functional>
#include <string>
#include <vector>

#include "Core/MMObject.h"
#include "Platform/Maths.h"
#include "Platform/PhysicsWorld.h"

class CPGameObject;

// What a game object's car slot holds.
class IPCarBase : public IPMMObject {};

// A particle the car asks for: tyre tracks ("trace") and dust ("pil").
struct CarParticle {
  std::string type;
  Vec3 position;
  Vec3 velocity;
  Vec3 acceleration;
  float size = 0.0f;
  float growth = 0.0f;  // size gained per second
  float life = 0.0f;    // seconds
  bool fade = false;
};

// Where car particles go; the particle system installs the sink that feeds
// its manager. Without one they are dropped.
using CarParticleSink = std::function<void(const CarParticle&)>;

class CPCar : public IPCarBase {
 public:
  static constexpr int WHEEL_COUNT = 4;
  static constexpr const char* WHEEL_NAMES[WHEEL_COUNT] = {"fr", "lf", "rr", "lr"};

  explicit CPCar(CPGameObject* owner);
  ~CPCar() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPCar"; }

  // Adds the four wheel sensors and the car's controller to the owner's rigid
  // body and prepares the body. False when the owner lacks a wheel node or a body.
  bool SetupWheels();
  // The vehicle dynamics of one simulation step.
  void OnController(PhysicsHandle controller, float stepSeconds);
  // The simulator holding the controller is gone.
  void ForgetController() { controller = NO_PHYSICS_HANDLE; }
  PhysicsHandle GetController() const { return controller; }

  static void SetParticleSink(CarParticleSink sink);

  // How much of the drive a wheel gives at a rolling speed (positive when the
  // wheel rolls backwards, along +y of the car): it falls off towards the top
  // speed either way, never below a tenth, and is whole at full throttle.
  static float DriveFactor(float rollBack, float throttle);
  // Moves a wheel's last track mark towards where the wheel touches now
  // (height 0) in steps of the mark spacing and returns the marks laid; the
  // distance short of a whole step waits for the next contact.
  static std::vector<Vec3> LayTracks(Vec3& trackPoint, const Vec3& groundPoint);

  CPGameObject* owner = nullptr;  // not counted: the owner holds the car
  float dustTimers[WHEEL_COUNT] = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec3 trackPoints[WHEEL_COUNT];
  bool airborne[WHEEL_COUNT] = {true, true, true, true};
  float spinAngles[WHEEL_COUNT] = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec3 wheelMounts[WHEEL_COUNT];
  float throttle = 0.0f;
  float steering = 0.0f;  // radians
  Vec3 steerDirection;
  float suspensionOffsets[WHEEL_COUNT] = {0.0f, 0.0f, 0.0f, 0.0f};
  float speed = 0.0f;  // length of the body's velocity after the last step

  // The wheel sensors, in wheel order.
  PhysicsHandle wheelSensors[WHEEL_COUNT] = {NO_PHYSICS_HANDLE, NO_PHYSICS_HANDLE, NO_PHYSICS_HANDLE,
                                             NO_PHYSICS_HANDLE};

 private:
  void Emit(const CarParticle& particle) const;

  PhysicsHandle controller = NO_PHYSICS_HANDLE;
};
