/*
 * SetParams reads the pulse's model, damage factor, light and times; Launch places it, damages
 * everything FindObjectsNear returns and starts the animation; each Update then queues the light
 * until the lifetime has passed.
 */
#include "Game/Weapons/PEmp.h"

#include <algorithm>
#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Weapons/ShotSupport.h"
#include "Game/World/PLevel.h"
#include "Render/PRender.h"
#include "Script/LuaScript.h"

bool CPEmp::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  CopyModelInto(*this, params[0] + ".rdf");
  isStatic = false;
  damageFactor = static_cast<float>(std::atof(params[1].c_str()));
  const Vec3 colour = ReadColour(params[2]) * 20.0f;
  baseColour = Vec4(colour.x, colour.y, colour.z, 1.0f);
  radius = static_cast<float>(std::atof(params[3].c_str()));
  lifetime = static_cast<float>(std::atof(params[4].c_str()));
  light = GfxLight();
  light.type = GFX_LIGHT_POINT;
  light.diffuse = baseColour;
  light.specular = baseColour;
  light.ambient = Vec4();
  // Launch overwrites this range with LIGHT_REACH radii at every launch: a radius of 4 lights 120
  // units.
  light.range = 3.0f * radius;
  light.attenuation0 = 0.0f;
  light.attenuation1 = 0.5f;
  light.attenuation2 = 0.0f;
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPEmp::Clone() {
  CPRef<CPEmp> copy(new CPEmp(shotName));
  CopySoundTo(*copy);
  copy->CopyFrom(CPRef<CPGameObject>(this));
  copy->damageFactor = damageFactor;
  copy->light = light;
  copy->baseColour = baseColour;
  copy->radius = radius;
  copy->lifetime = lifetime;
  return CPRef<CPShot>(copy.Get());
}

void CPEmp::Launch(const Vec3& at, const Vec3& launchDirection, float launchDamage, const CPRef<CPGameObject>&,
                   const float*) {
  elapsed = 0.0f;
  SetPosition(at);
  UpdateTransform();
  light.range = LIGHT_REACH * radius;
  CPShot::Launch(at, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);

  if (CPLevel* level = CPLevel::GetInstance()) {
    std::vector<CPRef<CPGameObject>> found;
    level->FindObjectsNear(at, radius, found);
    LOG_PRINT(3, "Pulse %s at (%.1f, %.1f) reaches %zu objects\n", shotName.c_str(), static_cast<double>(at.x),
              static_cast<double>(at.y), found.size());
    for (const CPRef<CPGameObject>& object : found) {
      const Vec3 d = object->position - at;
      const Vec3 n = Vec3Normalize(d);
      const Vec3 h = Vec3Normalize(Vec3(n.x, n.y, 0.0f));
      // Damage falls with distance and is never negative: radius 10, distance 4 and factor 5 give
      // 30; the direction given, -h, is horizontal and points toward the centre.
      object->Damage(object->position, -h, std::max(0.0f, (radius - Vec3Length(d)) * damageFactor), false, false,
                     false);
    }
  }

  AnimationRequest request;
  request.name = "exp";
  request.speed = 1.5f;
  request.loopLimit = 1;
  request.firstReport = -1;
  request.secondReport = -1;
  request.startOffset = 0.0f;
  StartAnimation(request, true);
  // The light is placed only after the damage, half a unit along the launch direction.
  light.position = at + launchDirection * 0.5f;
}

bool CPEmp::Update() {
  if (CPRender* render = CPRender::GetInstance()) {
    // Queued before the time is counted, so the update that ends the pulse still lights its frame;
    // a lifetime of 0 lights exactly one frame.
    render->AddLight(light);
  }
  elapsed += deltaTime;
  return elapsed <= lifetime;
}
