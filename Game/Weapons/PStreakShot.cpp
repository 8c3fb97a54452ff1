/*
 * Holds the flight machinery shared by streak shots. Subclasses read the leading parameters with
 * ReadStreakParams and start each flight with StartFlight. In their Fly step they call CastStep,
 * Advance and PlaceStreak, and they set gap and switch to CLOSING when the head stops. Update then
 * drives CloseStep with the subclass's TailShare until the tail counter reaches the head's
 * distance.
 */
#include "Game/Weapons/PStreakShot.h"

#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Game/Weapons/ShotFlight.h"
#include "Game/World/PRayQuery.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"

namespace {

// Texture u runs from the tail (0) to the head (1), v across the band.
const Vec2 kBandCorners[4] = {Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 1.0f)};

}  // namespace

CPStreakShot::CPStreakShot(const std::string& name) : CPShot(name) {}

CPStreakShot::~CPStreakShot() = default;

bool CPStreakShot::Update() {
  switch (state) {
    case FLYING:
      return Fly();
    case CLOSING:
      return CloseStep(TailShare());
    default:
      return true;
  }
}

bool CPStreakShot::CastStep(CPRayQuery& query, float length) const {
  query.origin = startPosition;
  query.direction = direction;
  query.length = length;
  return CastShotRay(query, playerShot, true);
}

void CPStreakShot::ReadStreakParams(const std::vector<std::string>& params) {
  playerShot = params[0] != "enemy";
  speed = static_cast<float>(std::atof(params[1].c_str()));
  ownDamage = static_cast<float>(std::atof(params[2].c_str()));
  hitDamage = ownDamage;
  halfWidth = static_cast<float>(std::atof(params[3].c_str()));
  texture = params[4];
  effect = params[5];
  layer = std::atoi(params[6].c_str());
  impactEffect = params[7];
  // The base's mesh becomes the band, so a mesh must exist before the parameters are read.
  streak = mesh;
  streak->SetMaterial(ShotMaterial(layer, effect, texture));
  MakeShotQuad(*streak, kBandCorners);
}

void CPStreakShot::CopyStreakTo(CPStreakShot& copy) {
  CopySoundTo(copy);
  copy.CopyFrom(CPRef<CPGameObject>(this));
  // The band is taken from the render object the clone holds after CopyFrom, not from this shot's
  // streak.
  copy.streak = dynamic_cast<CPRenderObject*>(copy.renderObject.Get());
  copy.mesh = copy.streak;
  copy.speed = speed;
  copy.ownDamage = ownDamage;
  // A clone starts from the line's own damage; StartFlight recomputes it for each flight.
  copy.hitDamage = ownDamage;
  copy.impactEffect = impactEffect;
  copy.texture = texture;
  copy.effect = effect;
  copy.playerShot = playerShot;
  copy.layer = layer;
  copy.halfWidth = halfWidth;
}

void CPStreakShot::StartFlight(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                               const CPRef<CPGameObject>& owner, float tailBehind) {
  headDistance = 0.0f;
  // The counter starts at tailBehind rather than zero. A head that stops before that distance
  // leaves gap at zero or below, so CloseStep ends at once.
  tailCounter = tailBehind;
  CPShot::Launch(position, launchDirection, launchDamage, owner, nullptr);
  tail = position - launchDirection * tailBehind;
  state = FLYING;
  hitDamage = FlightDamage(launchDamage, ownDamage);
  SetHeadU(1.0f);
}

void CPStreakShot::Advance(float distance, float tailShare) {
  headDistance += distance;
  // Each step grows the band by (1 - tailShare) x distance: at 0.99, a 100-unit flight lengthens
  // it by 1 unit.
  tailCounter += tailShare * distance;
  startPosition += direction * distance;
  tail += direction * (tailShare * distance);
}

void CPStreakShot::PlaceStreak() {
  if (!streak) {
    return;
  }
  const Vec3& head = startPosition;
  // Crossing the band's axis with the line to the eye gives a side at right angles to both, so the
  // quad faces the camera.
  const Vec3 across = Vec3Normalize(Vec3Cross(head - tail, ShotEyePosition(tail) - tail)) * halfWidth;
  PlaceShotQuad(*streak, tail, head, across);
  // The corners are the world's already: the node's matrix must not move them.
  transformChanged = false;
}

bool CPStreakShot::CloseStep(float tailShare) {
  const float s = speed * deltaTime * tailShare;
  tailCounter += s;
  // A band that had no length when the head stopped has nothing to show.
  const float left = gap > 0.0f ? (headDistance - tailCounter) / gap : 0.0f;
  bool running = true;
  // With a gap of 4 and 3 units left, the head's u is 0.75; the counter is clamped so that it
  // never passes the head.
  if (tailCounter >= headDistance) {
    tailCounter = headDistance;
    running = false;
  }
  tail += direction * s;
  PlaceStreak();
  SetHeadU(left);
  return running;
}

void CPStreakShot::SetHeadU(float u) {
  if (streak && streak->worldVertices.size() >= 4) {
    streak->worldVertices[1].tex0.x = u;
    streak->worldVertices[2].tex0.x = u;
  }
}
