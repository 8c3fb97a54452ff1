#pragma once
// What a caller fills to start a particle or a decal, the emitter lines of
// "particlesystems.dat", and the record a particle type keeps per particle.
#include <memory>
#include <string>
#include <type_traits>

#include "Core/MMObject.h"
#include "Platform/Maths.h"

// Called once per update of a living particle with the description's user
// object and the particle's position, which the callback may move.
using ParticleCallback = void (*)(IPMMObject* userObject, Vec3* position);

struct ParticleDesc {
  ParticleDesc() = default;
  ~ParticleDesc() = default;
  // A copy takes a deep copy of the follow-up chain, but neither the
  // callback nor the user object: those belong to the first particle only.
  ParticleDesc(const ParticleDesc& other);
  ParticleDesc& operator=(const ParticleDesc& other);
  ParticleDesc(ParticleDesc&&) = default;
  ParticleDesc& operator=(ParticleDesc&&) = default;

  std::string name;
  Vec3 position;
  // For a decal: x picks the texture frame, z turns it about the vertical.
  Vec3 velocity;
  Vec3 acceleration;
  float sizeBase = 0.0f;    // half the square's edge at birth
  float sizeGrowth = 0.0f;  // per second
  float life = 0.0f;        // seconds
  bool fade = false;
  // Started when this particle passes half its life, placed relative to it.
  std::unique_ptr<ParticleDesc> followUp;
  ParticleCallback callback = nullptr;
  CPRef<IPMMObject> userObject;
};

// What a particle is at the moment: where it is and where it started, how it
// moves, its size and its age. A callback gets a pointer to the position,
// the first member, and may reach the rest through ParticleFromPosition; an
// age set beyond the life (1000, say) ends the particle at its next update.
struct ParticleState {
  Vec3 position;
  Vec3 startPosition;
  Vec3 velocity;
  Vec3 acceleration;
  float sizeGrowth = 0.0f;
  float size = 0.0f;
  float age = 0.0f;
  float life = 0.0f;
  bool fade = false;
  // Texture frames per second of age, so the frames run through once a life.
  float frameRate = 0.0f;
};
static_assert(std::is_standard_layout_v<ParticleState>, "the position pointer must lead back to the state");

// The state of the particle whose position a callback was handed.
inline ParticleState* ParticleFromPosition(Vec3* position) { return reinterpret_cast<ParticleState*>(position); }

// One living particle (or decal) of a type.
struct Particle : ParticleState {
  std::unique_ptr<ParticleDesc> followUp;
  ParticleCallback callback = nullptr;
  CPRef<IPMMObject> userObject;
};

// Builds the record of a new particle from its description: the follow-up
// chain copied, the callback and a new reference to the user object kept.
Particle MakeParticle(const ParticleDesc& desc);

// One emitter line: what every particle of one emission step gets.
struct EmitterDef {
  float life = 0.0f;
  float sizeGrowth = 0.0f;
  Vec3 direction;
  float speed = 0.0f;
  Vec3 acceleration;
  float sizeBase = 0.0f;
  bool fade = false;
  std::string typeName;
  int coneAngle = 0;  // degrees
  Vec3 spread;
};
