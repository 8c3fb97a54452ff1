#pragma once
// The test drive: until the game loads levels of its own, "New game" puts
// the player's car on the demo ground and lets the player drive it.
//
// It does what a level will do for the physics: the physics task joins the
// kernel at priority 400, the ground's render objects become the terrain,
// the car, the crates and the sliding platform are loaded from the demo's
// models (their physics descriptions come from the models' physics records)
// and added as bodies, and the car gets its vehicle. The car is the
// player's car, fitted with the committed car's equipment, under the level's
// chase camera. Every frame (at the level's priority, 500) it hands the
// driver's throttle and steering to the car and steps it (engine heat and
// sounds, armour, money), slides the platform, places the camera behind the
// car and the listener in it, and queues the scene for drawing.
//
// The driver's keys are the direction keys (the arrows, W A S D and the
// number pad's 8 4 2 6), which the input task reports whatever the bindings;
// the action "fire" throws sparks from the car's nose while it is held and
// "mine" sets a beacon down at the centre of the ground, both fired by name
// through the weapons system. A car that overturns is put back on its wheels
// after a moment, since the demo ground has no other way back. With the
// autopilot on, a fixed drive takes their place (for unattended runs): a
// beacon after a second, sparks while it pushes the boxes.
#include <string>

#include "Core/Task.h"
#include "Physics/PhysicsDemo.h"
#include "Platform/Maths.h"

class CPBaseCamera;
class CPCamera;
class CPGameObject;
class CPPlayer;

class CPTestDrive : public IPTask {
 public:
  CPTestDrive();
  ~CPTestDrive() override;

  static CPTestDrive* GetInstance() { return instance; }

  // Starts a test drive: a new task at the level's priority. False when one
  // is running or the scene cannot be built (no physics task, no models).
  static bool Begin(bool autopilot);
  // Ends the running test drive, if any; the demo scene comes back.
  static void End();

  bool Start() override;
  void Update() override;
  void Stop() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPTestDrive"; }

  void SetAutopilot(bool on) { autopilot = on; }
  const PhysicsDemoScene& GetScene() const { return scene; }
  CPPlayer* GetPlayer() const { return player.Get(); }
  CPCamera* GetCamera() const { return camera.Get(); }
  float GetThrottle() const { return throttle; }
  float GetSteering() const { return steering; }

  // The drive inputs a frame's keys give: throttle -1, 0 or 1, and steering
  // turning towards full lock at a steady rate (positive to the left) and
  // back to straight a little faster when no key is held.
  static float SteerTowards(float current, bool left, bool right, float seconds);

  // The priority a level's update runs at.
  static constexpr int PRIORITY = 500;
  static constexpr int PHYSICS_PRIORITY = 400;

 private:
  bool BuildScene();
  void ReadDriver(float seconds);
  // A car that overturned and stays so is put back on its wheels.
  void RightTheCar(float seconds);
  // Fires the weapons the keys (or the autopilot) ask for.
  void FireWeapons(float seconds);
  void FollowCar();
  void Report();
  void Clear();

  static CPTestDrive* instance;

  PhysicsDemoScene scene;
  CPRef<CPGameObject> ground;
  CPRef<CPGameObject> sky;
  CPRef<CPBaseCamera> skyCamera;
  CPRef<CPPlayer> player;
  CPRef<CPCamera> camera;
  bool autopilot = false;
  float throttle = 0.0f;
  float steering = 0.0f;
  float driveTime = 0.0f;
  int frames = 0;
  float nextReport = 0.0f;
  bool settledReported = false;
  Vec3 startPosition;
  float fade = 0.0f;
  float overturnedTime = 0.0f;
  float fireWait = 0.0f;       // seconds until the held fire key throws sparks again
  bool mineHeld = false;       // the mine key was down last frame: one beacon a press
  bool beaconDropped = false;  // the autopilot's one beacon
};
