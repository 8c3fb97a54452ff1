/*
 * Copies particle descriptions and builds a particle record from one. Each copy owns a separate
 * follow-up chain, cloned link by link through the copy constructor's own recursion. MakeParticle
 * clones the chain the same way and also keeps the callback and the user object.
 */
#include "Render/PParticle.h"

ParticleDesc::ParticleDesc(const ParticleDesc& other)
    : name(other.name),
      position(other.position),
      velocity(other.velocity),
      acceleration(other.acceleration),
      sizeBase(other.sizeBase),
      sizeGrowth(other.sizeGrowth),
      life(other.life),
      fade(other.fade),
      followUp(other.followUp ? std::make_unique<ParticleDesc>(*other.followUp) : nullptr) {}

ParticleDesc& ParticleDesc::operator=(const ParticleDesc& other) {
  if (this != &other) {
    // The copy is built first and then moved in, so the old chain is freed only after the new one
    // exists.
    ParticleDesc copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Particle MakeParticle(const ParticleDesc& desc) {
  Particle particle;
  particle.position = desc.position;
  particle.startPosition = desc.position;
  particle.velocity = desc.velocity;
  particle.acceleration = desc.acceleration;
  particle.size = desc.sizeBase;
  particle.sizeGrowth = desc.sizeGrowth;
  particle.life = desc.life;
  particle.fade = desc.fade;
  if (desc.followUp) {
    particle.followUp = std::make_unique<ParticleDesc>(*desc.followUp);
  }
  particle.callback = desc.callback;
  particle.userObject = desc.userObject;
  return particle;
}
