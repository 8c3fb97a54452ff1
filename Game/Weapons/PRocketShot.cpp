/*
 * Reads and copies the settings both rockets share, and holds the steps their Update methods call:
 * StartFlight at launch, TurnAlong and LayTrail (through DropTrail) in flight, and ReportHit at a
 * hit. Trail timing runs on flightTime and lastTrailTime, which StartFlight resets together.
 */
#include "Game/Weapons/PRocketShot.h"

#include <cstdio>
#include <cstdlib>

#include "Game/Weapons/ShotFlight.h"
#include "Game/World/PRayQuery.h"
#include "Render/PModelLoader.h"
#include "Script/LuaScript.h"
#include "Render/PParticlesManager.h"
#include "Script/ScriptManager.h"

namespace {

// Shot models are loaded at the base layer of everything the world loads.
constexpr int ROCKET_MODEL_LAYER = 20;

}  // namespace

bool CPRocketShot::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  // The interval is read and checked first, so a refused line loads no model. A non-number reads
  // as 0 and NaN fails the test, so both are refused.
  trailInterval = static_cast<float>(std::atof(params[8].c_str()));
  if (!(trailInterval > 0.0f)) {
    return false;
  }
  // A missing model file gives the loader's stand-in model.
  if (CPModelLoader* loader = CPModelLoader::GetInstance()) {
    // The model is copied into this prototype. Without a loader or a model, the shot keeps what it
    // had.
    if (CPRef<CPGameObject> model = loader->LoadModel(params[0], ROCKET_MODEL_LAYER)) {
      CopyFrom(model);
    }
  }
  playerShot = params[1] != "enemy";
  speed = static_cast<float>(std::atof(params[2].c_str()));
  ownDamage = static_cast<float>(std::atof(params[3].c_str()));
  hitDamage = ownDamage;
  impactEffect = params[4];
  trailType = params[5];
  trailSize = static_cast<float>(std::atof(params[6].c_str()));
  trailLife = static_cast<float>(std::atof(params[7].c_str()));
  rayExtension = static_cast<float>(std::atof(params[9].c_str()));
  return CPShot::SetParams(params);
}

void CPRocketShot::CopyRocketTo(CPRocketShot& copy) {
  CopySoundTo(copy);
  copy.CopyFrom(CPRef<CPGameObject>(this));
  copy.speed = speed;
  copy.ownDamage = ownDamage;
  // The clone starts from the line's damage rather than any flight damage the source carries. Its
  // clocks are set by StartFlight at launch.
  copy.hitDamage = ownDamage;
  copy.impactEffect = impactEffect;
  copy.playerShot = playerShot;
  copy.rayExtension = rayExtension;
  copy.trailType = trailType;
  copy.trailSize = trailSize;
  copy.trailLife = trailLife;
  copy.trailInterval = trailInterval;
}

void CPRocketShot::StartFlight(float launchDamage) {
  // Both clocks restart together. A lastTrailTime left ahead by an earlier flight would hold
  // LayTrail back until the new clock caught up.
  flightTime = 0.0f;
  lastTrailTime = 0.0f;
  hitDamage = FlightDamage(launchDamage, ownDamage);
}

void CPRocketShot::TurnAlong(const Vec3& flightDirection) {
  Quat turn;
  if (ShotOrientation(flightDirection, turn)) {
    SetRotation(turn);
  }
}

void CPRocketShot::ReportHit(const CPRayQuery& query) const {
  if (!query.hitOwner) {
    return;
  }
  if (CPRef<CPLuaScript> script = query.hitOwner->GetScript()) {
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      char text[96];
      // The text is cut off at 96 bytes. The damage prints with six decimals, so 25 becomes
      // 25.000000.
      std::snprintf(text, sizeof(text), "%s,%s,%f", PointerToString(query.hitOwner.Get()).c_str(),
                    PointerToString(query.hitObject.Get()).c_str(), hitDamage);
      scripts->SendCommandByObject(script, "shot", text);
    }
  }
  // The flag is set on any struck owner, scripted or not.
  query.hitOwner->SetGibOnDeath(true);
}

void CPRocketShot::DropTrail(const Vec3& point) const {
  CPParticlesManager* particles = CPParticlesManager::GetInstance();
  if (particles == nullptr) {
    return;
  }
  ParticleDesc desc;
  desc.name = trailType;
  desc.position = point;
  desc.sizeBase = trailSize;
  desc.sizeGrowth = 0.0f;
  desc.life = trailLife;
  desc.fade = true;
  particles->AddParticle(desc);
}
