#include "Render/PParticleSystem.h"

#include <cmath>

#include "Core/GeometryUtils.h"
#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/World/PGameObject.h"
#include "Platform/Random.h"
#include "Render/PParticlesManager.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

CPParticleSystem::CPParticleSystem(CPGameObject* owner, const std::vector<std::string>& emitterNames)
    : names(emitterNames), owner(owner) {
  for (const std::string& emitterName : emitterNames) {
    AddEmitter(emitterName);
  }
}

CPParticleSystem::CPParticleSystem(CPGameObject* owner, const std::string& emitterName) : owner(owner) {
  AddEmitter(emitterName);
}

CPParticleSystem::~CPParticleSystem() = default;

void CPParticleSystem::AddEmitter(const std::string& emitterName) {
  CPParticlesManager* manager = CPParticlesManager::GetInstance();
  if (manager == nullptr) {
    return;
  }
  EmitterDef* def = manager->FindEmitter(emitterName);
  if (def == nullptr) {
    return;
  }
  // A zero direction stays zero: its particles then have no speed.
  def->direction = Vec3Normalize(def->direction);
  emitters.push_back(*def);
}

bool CPParticleSystem::SetInterval(float seconds) {
  LOG_PRINT(1, "DTime - %f\n", static_cast<double>(seconds));
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    LOG_PRINT(0, "CPParticleSystem: refused emission interval %f, keeping %f\n", static_cast<double>(seconds),
              static_cast<double>(interval));
    return false;
  }
  interval = seconds;
  return true;
}

bool CPParticleSystem::Start() {
  timeAccumulator = 0.0f;
  elapsed = 0.0f;
  return IPTask::Start();
}

void CPParticleSystem::Update() {
  const float old = timeAccumulator;
  timeAccumulator = old + deltaTime;
  const bool beforeHalf = lifetime * 0.5f > elapsed;
  int emitted = 0;
  while (timeAccumulator > interval) {
    if (emitted == kMaxEmissionsPerUpdate) {
      // A tiny interval (or a very long frame) would cost work without
      // bound, and below the float step of the accumulator subtracting it
      // changes nothing at all: the whole intervals left are let go unemitted,
      // their time still counting towards the lifetime.
      const float rest = std::fmod(timeAccumulator, interval);
      elapsed += timeAccumulator - rest;
      timeAccumulator = rest;
      if (lifetime > 0.0f && elapsed > lifetime) {
        Stop();
      }
      break;
    }
    timeAccumulator -= interval;
    elapsed += interval;
    Emit();
    ++emitted;
    if (lifetime > 0.0f && elapsed > lifetime) {
      Stop();
    }
  }
  if (beforeHalf && lifetime * 0.5f <= elapsed && owner != nullptr) {
    // The model starts to look burnt half way through its flame.
    CPRef<CPGameObject> burning = owner->GetScriptedOwner();
    if (burning) {
      burning->ApplyFireMaterial();
    }
  }
  elapsed += timeAccumulator - old;
}

ParticleDesc CPParticleSystem::MakeDesc(const EmitterDef& def, bool atOwner) const {
  ParticleDesc desc;
  desc.name = def.typeName;
  desc.life = def.life;
  desc.sizeBase = def.sizeBase;
  desc.sizeGrowth = def.sizeGrowth;
  desc.fade = def.fade;
  desc.acceleration = def.acceleration;
  const Mat4 w = owner != nullptr ? owner->worldMatrix : Mat4();

  const float sx = static_cast<float>(RandomInt()) * (1.0f / 32767.0f) * 2.0f * def.spread.x - def.spread.x;
  const float sy = static_cast<float>(RandomInt()) * (1.0f / 32767.0f) * 2.0f * def.spread.y - def.spread.y;
  const float sz = static_cast<float>(RandomInt()) * (1.0f / 32767.0f) * 2.0f * def.spread.z - def.spread.z;
  desc.position = Vec3(sx, sy, sz);
  if (atOwner) {
    desc.position += Vec3(w.m[3][0], w.m[3][1], w.m[3][2]);
  }

  const int phiDegrees = RandomInt() % 360;
  // A cone of -1..1 degrees halves to nothing: straight along the direction.
  const int halfCone = def.coneAngle / 2;
  const int thetaDegrees = halfCone != 0 ? RandomInt() % halfCone : 0;
  const float phi = static_cast<float>(phiDegrees) * kDegreesToRadians;
  const float theta = static_cast<float>(thetaDegrees) * kDegreesToRadians;
  Vec3 v = def.speed * Vec3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
  const Vec3& d = def.direction;
  const Mat4 r = MatrixRotationAxis(Vec3(-d.y, d.x, 0.0f), SafeAcos(d.z));
  v = Vec3TransformCoord(v, r);
  desc.velocity = Vec3TransformNormal(v, w);
  return desc;
}

void CPParticleSystem::Emit() {
  CPParticlesManager* manager = CPParticlesManager::GetInstance();
  if (manager == nullptr) {
    return;
  }
  if (emitters.empty()) {
    return;
  }
  // Built in line order (the random draws follow it), then linked from the
  // tail so that each description owns the next.
  std::vector<std::unique_ptr<ParticleDesc>> descs;
  descs.reserve(emitters.size());
  for (size_t i = 0; i < emitters.size(); ++i) {
    descs.push_back(std::make_unique<ParticleDesc>(MakeDesc(emitters[i], i == 0)));
  }
  for (size_t i = descs.size() - 1; i > 0; --i) {
    descs[i - 1]->followUp = std::move(descs[i]);
  }
  manager->AddParticle(*descs.front());
}

CPRef<IPTask> CPParticleSystem::Clone() const {
  CPRef<CPParticleSystem> copy(new CPParticleSystem(owner, names));
  copy->interval = interval;
  copy->lifetime = lifetime;
  copy->storedNumber = storedNumber;
  copy->names = names;
  copy->emitters = emitters;
  return CPRef<IPTask>(copy.Get());
}
