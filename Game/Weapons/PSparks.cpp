/*
 * Defines the spark burst. SetParams reads seven leading fields and caps the count, and Clone
 * copies them into a fresh shot without a model. Launch hands the whole burst to the particles
 * manager in one go: it turns a cone laid around +z onto the launch direction, then draws a life,
 * azimuth, cone angle and speed for each spark. Once added, the particles fall under GRAVITY on
 * their own.
 */
#include "Game/Weapons/PSparks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Platform/Random.h"
#include "Render/PParticlesManager.h"

bool CPSparks::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  particleType = params[0];
  count = std::atoi(params[1].c_str());
  particleSize = static_cast<float>(std::atof(params[2].c_str()));
  speed = static_cast<float>(std::atof(params[3].c_str()));
  coneAngle = static_cast<float>(std::atof(params[4].c_str()));
  fade = std::atoi(params[5].c_str()) != 0;
  life = static_cast<float>(std::atof(params[6].c_str()));
  // A zero or negative count passes this check, and its launch loop then adds no particle.
  if (count > MAX_COUNT) {
    return false;
  }
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPSparks::Clone() {
  CPRef<CPSparks> copy(new CPSparks(shotName));
  CopySoundTo(*copy);
  copy->particleType = particleType;
  copy->count = count;
  copy->particleSize = particleSize;
  copy->speed = speed;
  copy->coneAngle = coneAngle;
  copy->fade = fade;
  copy->life = life;
  return CPRef<CPShot>(copy.Get());
}

void CPSparks::Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                      const CPRef<CPGameObject>& owner, const float*) {
  CPShot::Launch(position, launchDirection, launchDamage, owner, nullptr);
  // Normalized so that the acos below gets a cosine it can use; a direction of (0, 0, 1) gives a
  // zero axis and a zero angle, which is no turn.
  direction = Vec3Normalize(direction);
  CPParticlesManager* particles = CPParticlesManager::GetInstance();
  if (particles == nullptr) {
    return;
  }
  // The cone is built around +z, then +z is turned onto the direction. Straight
  // down the turn's axis vanishes and the half turn reverses every spark.
  const Mat4 turn = MatrixRotationAxis(Vec3(-direction.y, direction.x, 0.0f),
                                       std::acos(std::clamp(direction.z, -1.0f, 1.0f)));
  ParticleDesc desc;
  desc.name = particleType;
  desc.position = position;
  desc.acceleration = Vec3(0.0f, 0.0f, GRAVITY);
  desc.sizeBase = particleSize;
  desc.sizeGrowth = 0.0f;
  desc.fade = fade;
  for (int i = 0; i < count; ++i) {
    // The draws keep this order: life, azimuth, cone angle, speed.
    desc.life = life * (1.0f + 0.4f * RandomUnit());
    // The remainder keeps the azimuth in whole degrees below 360.
    const float azimuth = ToRadian(static_cast<float>(RandomInt() % 360));
    const float polar = ToRadian(RandomUnit() * coneAngle);
    // This uses the same 1 + 0.4 x draw spread as the life: with a speed of 10, a draw of 0.5
    // gives 12.
    const float sparkSpeed = speed * (1.0f + 0.4f * RandomUnit());
    const Vec3 local(std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar));
    desc.velocity = Vec3TransformNormal(local * sparkSpeed, turn);
    particles->AddParticle(desc);
  }
}
