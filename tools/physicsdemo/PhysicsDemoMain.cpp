// The physics demo, headless: the car drops onto the walled ground, settles,
// pushes a row of boxes up the ramp, backs off, turns both ways and circles,
// at 60 frames a second: the drive the game's test drive makes on autopilot.
// Every half second one line tells where the car is, how fast it goes, how
// its wheels sit and how many track marks and dust puffs it left.
//
// Usage: kordavan_physicsdemo [seconds]   (default 30)
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Core/MMObject.h"
#include "Game/World/PGameObject.h"
#include "Physics/PCar.h"
#include "Physics/PPhysics.h"
#include "tests/support/PhysicsDemo.h"

int main(int argc, char** argv) {
  const float seconds = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 30.0f;
  int traces = 0;
  int dust = 0;
  CPCar::SetParticleSink([&](const CarParticle& particle) { (particle.type == "trace" ? traces : dust) += 1; });
  {
    CPRef<CPPhysics> physics(new CPPhysics());
    PhysicsDemoScene scene;
    scene.Build(*physics);
    if (!scene.car || !scene.car->car) {
      std::fprintf(stderr, "the demo car has no wheels\n");
      return 1;
    }
    const CPCar* car = static_cast<const CPCar*>(scene.car->car.Get());
    std::printf("  time  leg             position (x, y, z)         heading  speed  wheel depths (fr lf rr lr)  "
                "tracks  dust  box2 (x, y)\n");
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int frame = 0; frame <= frames; ++frame) {
      const float now = static_cast<float>(frame) / 60.0f;
      const DemoDriveLeg& leg = DemoAutopilotLeg(now);
      scene.Frame(*physics, 1.0f / 60.0f, leg.throttle, leg.steering);
      if (frame % 30 == 0) {
        const Vec3& p = scene.car->position;
        const Mat4 rotation = MatrixRotationQuaternion(scene.car->orientation);
        const float heading = ToDegree(std::atan2(-rotation.m[1][0], rotation.m[1][1]));
        const Vec3& box = scene.boxes[2]->position;
        std::printf("%6.1f  %-14s (%7.2f, %7.2f, %5.2f)  %7.1f  %5.2f  %5.2f %5.2f %5.2f %5.2f  %6d  %4d  (%5.2f, %6.2f)\n",
                    now, leg.what, p.x, p.y, p.z, heading, car->speed, car->suspensionOffsets[0] + 0.5f,
                    car->suspensionOffsets[1] + 0.5f, car->suspensionOffsets[2] + 0.5f,
                    car->suspensionOffsets[3] + 0.5f, traces, dust, box.x, box.y);
      }
    }
    scene = PhysicsDemoScene();
    physics = nullptr;
    IPMMObject::CollectGarbage();
  }
  CPCar::SetParticleSink(nullptr);
  return 0;
}
