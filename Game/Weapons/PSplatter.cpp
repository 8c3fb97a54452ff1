/*
 * Lays splatter as particles only. SetParams checks the largest size and the trail count before it
 * stores anything, and Clone copies the six fields. Launch turns each trail's heading about z by a
 * random share of the spread, then walks along that heading in random steps, adding one spot per
 * step. Each trail reuses one particle description and moves its position on, so a trail's spots
 * follow one another out from the hit point.
 */
#include "Game/Weapons/PSplatter.h"

#include <cmath>
#include <cstdlib>

#include "Core/Log.h"
#include "Game/Weapons/ShotSupport.h"
#include "Platform/Random.h"
#include "Render/PParticlesManager.h"

bool CPSplatter::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  const float largest = static_cast<float>(std::atof(params[4].c_str()));
  // The test is negated so that a NaN, which compares false, is refused along with sizes below the
  // minimum; isfinite then turns away infinity.
  if (!(largest >= MIN_LARGEST_SIZE) || !std::isfinite(largest)) {
    LOG_PRINT(0, "Splatter %s: a largest size of %g is below %g or not a number\n", shotName.c_str(), largest,
              MIN_LARGEST_SIZE);
    return false;
  }
  const int trails = std::atoi(params[2].c_str());
  if (trails > MAX_TRAILS) {
    LOG_PRINT(0, "Splatter %s: %d trails are too many\n", shotName.c_str(), trails);
    return false;
  }
  spotName = params[0];
  extraText = params[1];
  trailCount = trails;
  minSize = static_cast<float>(std::atof(params[3].c_str()));
  maxSize = largest;
  spread = static_cast<float>(std::atof(params[5].c_str()));
  return true;
}

CPRef<CPShot> CPSplatter::Clone() {
  CPRef<CPSplatter> copy(new CPSplatter(shotName));
  CopySoundTo(*copy);
  copy->spotName = spotName;
  copy->extraText = extraText;
  copy->trailCount = trailCount;
  copy->minSize = minSize;
  copy->maxSize = maxSize;
  copy->spread = spread;
  return CPRef<CPShot>(copy.Get());
}

void CPSplatter::Launch(const Vec3& at, const Vec3& launchDirection, float launchDamage,
                        const CPRef<CPGameObject>& owner, const float* launcherSpeed) {
  CPShot::Launch(at, launchDirection, launchDamage, owner, launcherSpeed);
  const Vec3 d = Vec3Normalize(launchDirection);
  CPParticlesManager* particles = CPParticlesManager::GetInstance();
  for (int trail = 0; trail < trailCount; ++trail) {
    ParticleDesc spot;
    spot.name = spotName;
    spot.position = at;
    spot.life = 20.0f + 5.0f * RandomUnit();
    spot.acceleration = Vec3(0.0f, 0.0f, -9.0f);
    spot.fade = true;
    const float trailSize = minSize + RandomUnit() * (maxSize - minSize);
    // The turn is centred on the direction: with a spread of 60, draws of 0 and 1 give turns of
    // -30 and +30 degrees.
    const float turn = RandomUnit() * spread - 0.5f * spread;
    const Vec3 step = Vec3TransformNormal(d, MatrixRotationZ(ToRadian(turn)));
    const float length = RandomUnit() * MAX_TRAIL;
    // This test also keeps length above zero for the size division below.
    for (float t = 0.0f; t < length;) {
      const float k = RandomUnit() * maxSize;
      spot.position += step * k;
      const float spotFrame = static_cast<float>(RandomInt() % 4);
      spot.velocity = Vec3(spotFrame, 0.0f, RandomAngle());
      // A spot is half the trail size at the first step and near the whole size at the last: a
      // trail size of 2 and a length of 2 give 1 at t = 0 and 1.5 at t = 1.
      spot.sizeBase = 0.5f * trailSize * (t + length) / length;
      if (particles != nullptr) {
        particles->AddParticle(spot);
      }
      t += k;
    }
  }
}
