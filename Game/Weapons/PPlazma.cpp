/*
 * Runs a plasma charge: sprites scattered on a sphere around the muzzle draw in toward the centre
 * over chargeTime, fading in and playing through an atlas, then the follow-up shot is fired along
 * the gun's facing. SetParams builds the atlas rectangles and sprite children once; Clone relinks
 * sprites to the copied children; Launch rescatters them and binds the charge to the firing
 * object, whose world matrix Update takes as the parent frame each step.
 */
#include "Game/Weapons/PPlazma.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Game/Weapons/ShotFlight.h"
#include "Render/PMaterialManager.h"
#include "Platform/Random.h"
#include "Render/PSprite.h"
#include "Render/PTextureAnimation.h"

namespace {

constexpr float TWO_PI = 6.2831855f;

}  // namespace

CPPlazma::CPPlazma(const std::string& name) : CPShot(name) {}

CPPlazma::~CPPlazma() = default;

// Rotating (0, 0, distance) by any angles keeps its length, so every offset lies exactly at that
// distance from the centre.
Vec3 CPPlazma::RandomSphereOffset(float distance) {
  const float roll = RandomUnit() * TWO_PI;
  const float pitch = RandomUnit() * TWO_PI;
  const float yaw = RandomUnit() * TWO_PI;
  return Vec3TransformCoord(Vec3(0.0f, 0.0f, distance), MatrixRotationYawPitchRoll(yaw, pitch, roll));
}

bool CPPlazma::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  chargeTime = static_cast<float>(std::atof(params[0].c_str()));
  radius = static_cast<float>(std::atof(params[1].c_str()));
  spriteCount = std::atoi(params[2].c_str());
  columns = std::atoi(params[7].c_str());
  rows = std::atoi(params[8].c_str());
  frameTime = static_cast<float>(std::atof(params[9].c_str()));
  followUpShot = params[10];
  // The frame number divides by the frame time and wraps on the frame
  // count, and the sprites' distance divides by the charge time.
  const long long cells = static_cast<long long>(columns) * rows;
  // The product is taken in long long, so a huge columns × rows is caught by kMaxSheetCells
  // instead of overflowing int; the !(x > 0) forms also turn away NaN.
  if (columns < 1 || rows < 1 || cells > kMaxSheetCells || !(frameTime > 0.0f) || !std::isfinite(frameTime) ||
      !(chargeTime > 0.0f) || !std::isfinite(chargeTime) || spriteCount < 0 || spriteCount > MAX_SPRITES) {
    return false;
  }
  renderKind = RENDER_KIND_GROUP;
  frameCount = static_cast<int32_t>(cells);
  frameRects.resize(static_cast<size_t>(frameCount));
  // Row-major: with 4 columns and 2 rows, frame 5 is r 1, c 1, spanning u 0.25 to 0.5 and v 0.5 to
  // 1.
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      AtlasRect& rect = frameRects[static_cast<size_t>(r * columns + c)];
      rect.left = static_cast<float>(c) / static_cast<float>(columns);
      rect.top = static_cast<float>(r) / static_cast<float>(rows);
      rect.right = static_cast<float>(c + 1) / static_cast<float>(columns);
      rect.bottom = static_cast<float>(r + 1) / static_cast<float>(rows);
    }
  }
  const CPRef<CPMaterial> material = ShotMaterial(std::atoi(params[3].c_str()) + LAYER_BASE, params[5], params[4]);
  const float size = static_cast<float>(std::atof(params[6].c_str()));
  for (int32_t i = 0; i < spriteCount; ++i) {
    CPRef<CPGameObject> child(new CPGameObject(SPRITE_NAME));
    child->renderKind = RENDER_KIND_SPRITE;
    CPRef<CPSprite> sprite(new CPSprite(size));
    sprite->SetOwner(child);
    sprite->SetMaterial(material);
    child->renderObject = CPRef<IPMMObject>(sprite.Get());
    sprites.push_back(sprite);
    child->SetPosition(RandomSphereOffset(radius));
    child->transformChanged = false;
    AddChild(child);
    SetFrame(sprites.size() - 1, 0);
  }
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPPlazma::Clone() {
  CPRef<CPPlazma> copy(new CPPlazma(shotName));
  CopySoundTo(*copy);
  copy->CopyFrom(CPRef<CPGameObject>(this));
  copy->followUpShot = followUpShot;
  copy->chargeTime = chargeTime;
  copy->radius = radius;
  copy->spriteCount = spriteCount;
  copy->columns = columns;
  copy->rows = rows;
  copy->frameTime = frameTime;
  copy->frameCount = frameCount;
  copy->frameRects = frameRects;
  // The children copied by CopyFrom hold their own sprites; rebuilding sprites from them in child
  // order makes SetFrame and colour writes reach the copy's sprites, not the template's.
  for (const CPRef<CPGameObject>& child : copy->children) {
    if (auto* sprite = dynamic_cast<CPSprite*>(child->renderObject.Get())) {
      copy->sprites.emplace_back(sprite);
    }
  }
  return CPRef<CPShot>(copy.Get());
}

void CPPlazma::Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                      const CPRef<CPGameObject>& firingObject, const float*) {
  owner = firingObject;
  CPShot::Launch(position, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);
  SetPosition(position);
  UpdateTransform();
  age = 0.0f;
  size_t i = 0;
  for (const CPRef<CPGameObject>& child : children) {
    child->SetPosition(RandomSphereOffset(radius));
    child->UpdateTransform();
    SetFrame(i++, 0);
  }
}

void CPPlazma::SetFrame(size_t sprite, int frame) {
  if (sprite < sprites.size() && frame >= 0 && frame < frameCount) {
    const AtlasRect& rect = frameRects[static_cast<size_t>(frame)];
    CPSprite& target = *sprites[sprite];
    target.uMin = rect.left;
    target.vMin = rect.top;
    target.uMax = rect.right;
    target.vMax = rect.bottom;
  }
}

bool CPPlazma::Update() {
  // A charge with no firing object ends at once without firing anything.
  if (!owner) {
    return false;
  }
  // With age 0.25 and frameTime 0.1, steps is 2; over 8 frames, step 10 wraps back to frame 2.
  const double steps = std::floor(static_cast<double>(age) / frameTime);
  const int frame = std::isfinite(steps) ? static_cast<int>(std::fmod(steps, frameCount)) : 0;
  // f falls from 1 to 0: with radius 2, chargeTime 1 and age 0.25, f is 0.75, distance 1.5, fade
  // 191 and alpha 64.
  const float f = (chargeTime - age) / chargeTime;
  const float distance = f * radius;
  const int fade = ((static_cast<int>(f * 255.0f) % 256) + 256) % 256;
  const uint32_t colour = 0x00FFFFFFu | (static_cast<uint32_t>(255 - fade) << 24);
  size_t i = 0;
  for (const CPRef<CPGameObject>& child : children) {
    child->SetPosition(Vec3Normalize(child->position) * distance);
    child->transformChanged = false;
    SetFrame(i, frame);
    if (i < sprites.size()) {
      sprites[i]->colour = colour;
    }
    ++i;
  }
  // The charge's place is read in the firing object's frame: the cloud
  // follows the muzzle.
  parentMatrix = owner->worldMatrix;
  transformChanged = false;
  dirty = true;
  UpdateTransform();

  if (age >= chargeTime) {
    // The direction is read in the firing object's frame and turned into world space before the
    // owner is dropped, after which that matrix is out of reach.
    direction = Vec3TransformNormal(direction, owner->worldMatrix);
    // The charge lets go of its gun: a pooled charge must not keep the
    // muzzle node, and with it the whole car, alive.
    owner = nullptr;
    FireEffect(followUpShot, Vec3(worldMatrix.m[3][0], worldMatrix.m[3][1], worldMatrix.m[3][2]), direction, -1.0f);
    return false;
  }
  // Clamping lands the last step exactly on f = 0, distance 0 and full alpha; the release check
  // passes on the step after.
  age = std::fmin(age + deltaTime, chargeTime);
  return true;
}
