/*
 * Launches debris pieces into the physics and retires them once their lifetime has passed, with
 * two kinds read from weapons.dat: a gib that carries a particle trail as a child, and a gib1 that
 * drops ground spots. Launch restarts the age, places the piece at its start point, activates its
 * tasks and hands it to the physics with a jittered push point; Update counts time until the
 * lifetime passes. Clone copies the model and the kind's own fields, and makes the copy's body a
 * rigid particle.
 */
#include "Game/Weapons/PGib.h"

#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Weapons/ShotSupport.h"
#include "Physics/PPhysicData.h"
#include "Platform/Random.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"

void CPDebrisPiece::Launch(const Vec3& at, const Vec3& launchDirection, float launchDamage,
                           const CPRef<CPGameObject>&, const float*) {
  // The age restarts at each launch, so a piece launched again gets its full lifetime.
  elapsed = 0.0f;
  CPShot::Launch(at, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);
  SetPosition(StartPoint(at));
  UpdateTransform();
  Activate(TASK_PRIORITY);
  // For a RandomUnit of 0.75 the offset is 0.75 × 0.2 − 0.1 = 0.05.
  const float jx = RandomUnit() * 0.2f - 0.1f;
  const float jy = RandomUnit() * 0.2f - 0.1f;
  const float jz = RandomUnit() * 0.2f - 0.1f;
  AddPieceToPhysics(*this, launchDirection * 3.0f, at + Vec3(jx, jy, jz));
}

bool CPDebrisPiece::Update() {
  // The check runs before the increment: with a lifetime of 0, the first step counts deltaTime and
  // the second removes the piece.
  if (elapsed > lifetime) {
    Deactivate();
    RemovePieceFromPhysics(*this);
    return false;
  }
  elapsed += deltaTime;
  return true;
}

void CPDebrisPiece::CopyPieceTo(CPDebrisPiece& copy) {
  CopySoundTo(copy);
  copy.CopyFrom(CPRef<CPGameObject>(this));
  copy.lifetime = lifetime;
  // The copy may have no physics body; only one that exists is flagged.
  if (copy.physics) {
    copy.physics->particle = true;
  }
}

bool CPGib::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  CopyModelInto(*this, params[0]);
  systemNames = SplitNames(params[2]);
  // Text that is not a number reads as 0 through atof.
  emitInterval = static_cast<float>(std::atof(params[1].c_str()));
  lifetime = static_cast<float>(std::atof(params[3].c_str()));
  // Without a model loader or a built trail the gib still loads, just with no trail child.
  if (CPModelLoader* loader = CPModelLoader::GetInstance()) {
    CPRef<CPGameObject> trail = loader->CreateParticleObject(systemNames, emitInterval);
    if (trail) {
      AddChild(trail);
    }
  }
  return true;
}

CPRef<CPShot> CPGib::Clone() {
  CPRef<CPGib> copy(new CPGib(shotName));
  CopyPieceTo(*copy);
  copy->systemNames = systemNames;
  copy->emitInterval = emitInterval;
  return CPRef<CPShot>(copy.Get());
}

bool CPGib1::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  // Checked first, since Update picks a frame as RandomInt() % spotFrames, which needs at least 1.
  spotFrames = std::atoi(params[6].c_str());
  if (spotFrames < 1) {
    LOG_PRINT(0, "Debris %s: a spot of %d frames has no frame to show\n", shotName.c_str(), spotFrames);
    return false;
  }
  extraValue = static_cast<float>(std::atof(params[1].c_str()));
  spotName = params[2];
  spotSize = static_cast<float>(std::atof(params[3].c_str()));
  spotLife = static_cast<float>(std::atof(params[4].c_str()));
  spotInterval = static_cast<float>(std::atof(params[5].c_str()));
  lifetime = static_cast<float>(std::atof(params[7].c_str()));
  CopyModelInto(*this, params[0]);
  return true;
}

CPRef<CPShot> CPGib1::Clone() {
  CPRef<CPGib1> copy(new CPGib1(shotName));
  CopyPieceTo(*copy);
  copy->extraValue = extraValue;
  copy->spotLife = spotLife;
  copy->spotSize = spotSize;
  copy->spotInterval = spotInterval;
  copy->spotFrames = spotFrames;
  copy->spotName = spotName;
  return CPRef<CPShot>(copy.Get());
}

Vec3 CPGib1::StartPoint(const Vec3& at) const {
  const float half = collisionBox.halfSize.z;
  // With halfSize.z 0.5, a launch at height 0.2 starts at 0.51, while one at 0.7 stays where it
  // is.
  return at.z < half ? Vec3(at.x, at.y, half + 0.01f) : at;
}

void CPGib1::Launch(const Vec3& at, const Vec3& launchDirection, float launchDamage, const CPRef<CPGameObject>& owner,
                    const float* launcherSpeed) {
  spotTimer = 0.0f;
  CPDebrisPiece::Launch(at, launchDirection, launchDamage, owner, launcherSpeed);
}

bool CPGib1::Update() {
  if (!CPDebrisPiece::Update()) {
    return false;
  }
  spotTimer += deltaTime;
  // The timer is zeroed rather than reduced by the interval, so leftover time is dropped; it is
  // also zeroed when the piece is below ground and no spot is made.
  if (spotTimer >= spotInterval) {
    spotTimer = 0.0f;
    CPParticlesManager* particles = CPParticlesManager::GetInstance();
    if (position.z >= 0.0f && particles != nullptr) {
      ParticleDesc spot;
      spot.name = spotName;
      spot.position = position;
      // Size and life each grow by 20% of RandomUnit: a RandomUnit of 0.5 gives 1.1 × spotSize.
      spot.sizeBase = spotSize * (1.0f + 0.2f * RandomUnit());
      spot.life = spotLife * (1.0f + 0.2f * RandomUnit());
      spot.fade = true;
      const float spotFrame = static_cast<float>(RandomInt() % spotFrames);
      // The velocity slots carry the chosen atlas frame in x and a random angle in z.
      spot.velocity = Vec3(spotFrame, 0.0f, RandomAngle());
      particles->AddParticle(spot);
    }
  }
  return true;
}
