/*
 * ReadExplosionParams checks the atlas and builds the fireball: stacked camera-facing flame
 * sprites, a glow sprite and a point light, added as the object's last children. Launch faces the
 * fireball toward the viewer, spawns sparks, debris, thrown shots and a scorch mark, and pushes
 * and damages whatever lies within 1.5 sizes. Update then fades the flash and steps every flame
 * through the atlas frames until the last has passed. CPGroundExplosion first loads its own model
 * pieces as children, reads the same parameters one place later, and moves trail points outward
 * from the centre.
 */
#include "Game/Weapons/PExplosion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/Weapons/ShotSupport.h"
#include "Game/World/PLevel.h"
#include "Physics/PPhysicData.h"
#include "Platform/Random.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Render/PRender.h"
#include "Render/PSprite.h"
#include "Render/PTextureAnimation.h"

namespace {

constexpr int FIREBALL_LAYER = 21;
constexpr int GLOW_LAYER = 24;
// The glow sits this far in front of the fireball and is this many times
// the size of the smallest flame.
constexpr float GLOW_DISTANCE = 10.0f;
constexpr float GLOW_SCALE = 7.0f;

// A camera-facing flame or glow: a node of its own holding one sprite.
CPRef<CPSprite> AddSpriteChild(CPGameObject& parent, const Vec3& at, float spriteSize,
                               const CPRef<CPMaterial>& material) {
  // The node is both the sprite's owner and a child of parent; callers keep the returned sprite to
  // change its frame and colour.
  CPRef<CPGameObject> node(new CPGameObject("explosion"));
  node->renderKind = RENDER_KIND_SPRITE;
  node->SetPosition(at);
  CPRef<CPSprite> sprite(new CPSprite(spriteSize));
  sprite->SetMaterial(material);
  sprite->SetOwner(node);
  node->renderObject = CPRef<IPMMObject>(sprite.Get());
  parent.AddChild(node);
  return sprite;
}

// The sprite of a copied child; null when the child holds none.
CPRef<CPSprite> SpriteOf(const CPRef<CPGameObject>& node) {
  return CPRef<CPSprite>(dynamic_cast<CPSprite*>(node->renderObject.Get()));
}

}  // namespace

// With variant 0, everything in reach is set alight; with 1, true is passed as the fifth Damage
// argument.
CPSExplosion::CPSExplosion(const std::string& name, int variantFlag) : CPShot(name), variant(variantFlag) {
  isStatic = false;
}

bool CPSExplosion::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  return ReadExplosionParams(params, 0);
}

bool CPSExplosion::ReadExplosionParams(const std::vector<std::string>& params, size_t first) {
  // Indices are counted from first: 0 for an explosion, 1 for a ground explosion, whose model list
  // comes first.
  const auto text = [&](size_t i) -> const std::string& { return params[first + i]; };
  const auto number = [&](size_t i) { return static_cast<float>(std::atof(text(i).c_str())); };
  const auto integer = [&](size_t i) { return std::atoi(text(i).c_str()); };

  const int columns = integer(6);
  const int rows = integer(7);
  framesPerSecond = number(8);
  // These checks come before any material is fetched or child added, so a rejected line adds no
  // sprites.
  if (columns < 1 || rows < 1) {
    LOG_PRINT(0, "Explosion %s: an atlas of %d x %d frames has no frame\n", shotName.c_str(), columns, rows);
    return false;
  }
  // Multiplied in 64 bits, so a huge columns times rows cannot wrap around and slip under the
  // limit.
  if (static_cast<long long>(columns) * rows > kMaxSheetCells) {
    LOG_PRINT(0, "Explosion %s: an atlas of %d x %d frames is too large\n", shotName.c_str(), columns, rows);
    return false;
  }
  // Written as a negation so that a NaN rate is refused along with 0 and negative ones.
  if (!(framesPerSecond > 0.0f)) {
    LOG_PRINT(0, "Explosion %s: %g frames a second never end it\n", shotName.c_str(), framesPerSecond);
    return false;
  }
  CPRef<CPMaterial> fireball;
  CPRef<CPMaterial> glowMaterial;
  if (CPMaterialManager* materials = CPMaterialManager::GetInstance()) {
    fireball = materials->GetMaterial(FIREBALL_LAYER, "light.fx", {text(0)});
    glowMaterial = materials->GetMaterial(GLOW_LAYER, "particle_light.fx", {"glow_shot.tga"});
  }
  thrownNames = SplitNames(text(1));
  extraText = text(2);
  throwSpeed = number(3);
  impulseFactor = number(4);
  damageFactor = number(5);
  frameCount = columns * rows;
  size = number(9);
  layerCount = std::max(0, integer(10));
  const float sizeStep = number(11);
  const float heightStep = number(12);
  const Vec3 colour = ReadColour(text(13));
  sparkName = text(14);
  sparkCount = integer(15);
  debrisName = text(16);
  debrisCount = integer(17);
  scorchName = text(18);
  if (layerCount > MAX_LAYERS || sparkCount > MAX_PARTICLES || debrisCount > MAX_PARTICLES) {
    LOG_PRINT(0, "Explosion %s: %d flames, %d sparks or %d debris particles are too many\n", shotName.c_str(),
              layerCount, sparkCount, debrisCount);
    return false;
  }

  light = GfxLight();
  light.type = GFX_LIGHT_POINT;
  light.diffuse = Vec4(colour.x, colour.y, colour.z, 1.0f);
  light.specular = light.diffuse;
  light.ambient = Vec4();
  light.range = 3.0f * size;
  light.attenuation0 = 0.0f;
  // Linear falloff over three sizes: size 2 gives range 6 and attenuation 1/6.
  light.attenuation1 = 1.0f / (3.0f * size);
  light.attenuation2 = 0.0f;
  baseColour = Vec4(colour.x, colour.y, colour.z, 1.0f);

  frameRects.assign(static_cast<size_t>(frameCount), FrameRect());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Frames run row by row: in a 4 x 2 atlas, frame 5 is row 1, column 1, with u from 0.25 to
      // 0.5 and v from 0.5 to 1.
      FrameRect& rect = frameRects[static_cast<size_t>(r * columns + c)];
      rect.uMin = static_cast<float>(c) / static_cast<float>(columns);
      rect.vMin = static_cast<float>(r) / static_cast<float>(rows);
      rect.uMax = static_cast<float>(c + 1) / static_cast<float>(columns);
      rect.vMax = static_cast<float>(r + 1) / static_cast<float>(rows);
    }
  }
  frame = 0;
  renderKind = RENDER_KIND_GROUP;

  LOG_PRINT(4, "layers %d\n", layerCount);
  layers.clear();
  for (int i = 0; i < layerCount; ++i) {
    LOG_PRINT(4, "num %d\n", i);
    const float fi = static_cast<float>(i);
    CPRef<CPSprite> sprite =
        AddSpriteChild(*this, Vec3(0.0f, 0.0f, fi * heightStep), size - fi * sizeStep, fireball);
    sprite->angle = RandomAngle();
    const FrameRect& first = frameRects[0];
    sprite->uMin = first.uMin;
    sprite->vMin = first.vMin;
    sprite->uMax = first.uMax;
    sprite->vMax = first.vMax;
    layers.push_back(sprite);
  }
  // Added last, after every flame, as CopyExplosionTo requires: size 3, three flames and step 0.5
  // make the glow 7 times 1.5, that is 10.5.
  glow = AddSpriteChild(*this, Vec3(0.0f, 0.0f, GLOW_DISTANCE),
                        GLOW_SCALE * (size - static_cast<float>(layerCount) * sizeStep), glowMaterial);
  UpdateTransform();
  return CPShot::SetParams(params);
}

void CPSExplosion::CopyExplosionTo(CPSExplosion& copy) {
  CopySoundTo(copy);
  copy.CopyFrom(CPRef<CPGameObject>(this));
  copy.thrownNames = thrownNames;
  copy.throwSpeed = throwSpeed;
  copy.impulseFactor = impulseFactor;
  copy.damageFactor = damageFactor;
  copy.baseColour = baseColour;
  copy.light = light;
  copy.frameCount = frameCount;
  copy.framesPerSecond = framesPerSecond;
  copy.frame = 0;
  copy.elapsed = 0.0f;
  copy.layerCount = layerCount;
  copy.extraText = extraText;
  copy.frameRects = frameRects;
  copy.size = size;
  copy.scorchName = scorchName;
  copy.debrisName = debrisName;
  copy.debrisCount = debrisCount;
  copy.sparkName = sparkName;
  copy.sparkCount = sparkCount;
  copy.variant = variant;
  // The flames and the glow are the last children, in that order.
  std::vector<CPRef<CPGameObject>> nodes(copy.children.begin(), copy.children.end());
  // Taken from the copy's own children, not copied: with 5 children (2 model pieces, 2 flames, the
  // glow), firstLayer is 2, the flames are nodes 2 and 3 and the glow is node 4; with fewer
  // children than flames plus one, all but the last become flames.
  const size_t firstLayer = nodes.size() - std::min(nodes.size(), static_cast<size_t>(layerCount) + 1);
  copy.layers.clear();
  for (size_t i = firstLayer; i + 1 < nodes.size(); ++i) {
    copy.layers.push_back(SpriteOf(nodes[i]));
  }
  copy.glow = nodes.empty() ? CPRef<CPSprite>() : SpriteOf(nodes.back());
}

CPRef<CPShot> CPSExplosion::Clone() {
  CPRef<CPSExplosion> copy(new CPSExplosion(shotName, variant));
  CopyExplosionTo(*copy);
  return CPRef<CPShot>(copy.Get());
}

void CPSExplosion::FaceViewer() {
  Vec3 eye;
  // With no eye, or the eye at the centre, the rotation is left as it was.
  if (!GetViewerEye(eye)) {
    return;
  }
  const Vec3 toEye = eye - position;
  if (Vec3LengthSq(toEye) == 0.0f) {
    return;
  }
  const Vec3 e = Vec3Normalize(toEye);
  // The turn is about a horizontal axis at right angles to the direction to the eye, by that
  // direction's angle from the z axis; the clamp keeps rounding past ±1 out of acos.
  const Vec3 axis(e.y, -e.x, 0.0f);
  // Straight above or below, the turn's axis vanishes: none, or a half turn.
  if (Vec3LengthSq(axis) < 1e-12f) {
    SetRotation(e.z > 0.0f ? Quat() : Quat(1.0f, 0.0f, 0.0f, 0.0f));
    return;
  }
  SetRotation(QuaternionRotationAxis(axis, -std::acos(std::clamp(e.z, -1.0f, 1.0f))));
}

void CPSExplosion::Launch(const Vec3& at, const Vec3& launchDirection, float launchDamage, const CPRef<CPGameObject>&,
                          const float*) {
  SetPosition(at);
  FaceViewer();
  UpdateTransform();
  elapsed = 0.0f;
  frame = 0;
  light.position = at - launchDirection * 0.5f;
  // Update dims the light and hides the glow as it runs, so each launch restores both.
  light.diffuse = baseColour;
  if (glow && glow->GetOwner() != nullptr) {
    glow->GetOwner()->visible = true;
  }

  CPParticlesManager* particles = CPParticlesManager::GetInstance();
  ParticleDesc spark;
  spark.name = sparkName;
  spark.sizeBase = 0.7f;
  for (int i = 0; i < sparkCount; ++i) {
    const Mat4 turn = RandomTumble();
    // With RandomUnit between 0 and 1, each spark starts 0.9 sizes from the centre in a random
    // direction, lives 0.5 to 0.9 s and rises at 0.5 to 3 with little sideways drift.
    spark.position = at + Vec3TransformNormal(Vec3(0.0f, 0.0f, 0.9f * size), turn);
    spark.life = 0.5f + 0.4f * RandomUnit();
    spark.sizeGrowth = 5.4f + 1.8f * RandomUnit();
    const float vx = 0.4f * RandomUnit() - 0.2f;
    const float vy = 0.4f * RandomUnit() - 0.2f;
    const float vz = 0.5f + 2.5f * RandomUnit();
    spark.velocity = Vec3(vx, vy, vz);
    if (particles != nullptr) {
      particles->AddParticle(spark);
    }
  }

  ParticleDesc debris;
  debris.name = debrisName;
  debris.acceleration = Vec3(0.0f, 0.0f, -2.0f);
  debris.sizeBase = 2.7f;
  for (int i = 0; i < debrisCount; ++i) {
    // Debris starts within a cube reaching a quarter size each way, shoots up at 4.5 to 5 and
    // falls back under an acceleration of -2.
    const float dx = RandomUnit() * 0.5f * size - 0.25f * size;
    const float dy = RandomUnit() * 0.5f * size - 0.25f * size;
    const float dz = RandomUnit() * 0.5f * size - 0.25f * size;
    debris.position = at + Vec3(dx, dy, dz);
    debris.life = 2.2f + 2.0f * RandomUnit();
    debris.sizeGrowth = 0.4f + 1.8f * RandomUnit();
    const float vx = 0.8f * RandomUnit() - 0.4f;
    const float vy = 0.8f * RandomUnit() - 0.4f;
    const float vz = 4.5f + 0.5f * RandomUnit();
    debris.velocity = Vec3(vx, vy, vz);
    if (particles != nullptr) {
      particles->AddParticle(debris);
    }
  }

  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    for (const std::string& thrown : thrownNames) {
      const Mat4 turn = RandomTumble();
      // Each listed name is fired once, half a unit above the centre, at 0.8 to 1.2 times
      // throwSpeed in a random direction, owned by nobody.
      const float speed = (0.8f + 0.4f * RandomUnit()) * throwSpeed;
      weapons->FireByName(thrown, at + Vec3(0.0f, 0.0f, 0.5f), Vec3TransformNormal(Vec3(0.0f, 0.0f, speed), turn),
                          -1.0f, CPRef<CPGameObject>(), nullptr);
    }
  }

  if (CPLevel* level = CPLevel::GetInstance()) {
    const float radius = 1.5f * size;
    std::vector<CPRef<CPGameObject>> found;
    level->FindObjectsNear(at, radius, found);
    for (const CPRef<CPGameObject>& object : found) {
      if (variant == 0) {
        // Variant 0 ignites every object found, even one skipped below for having no body.
        object->Ignite();
      }
      // An object without a rigid body gets neither push nor damage.
      if (!object->physics || object->physics->rigidBody == NO_PHYSICS_HANDLE) {
        continue;
      }
      const Vec3 d = object->position - at;
      const Vec3 n = Vec3Normalize(d);
      const float depth = radius - Vec3Length(d);
      // Something the query found beyond the radius (its box reaches in) is
      // not pulled toward the centre: it gets no push at all.
      const float pushDepth = std::max(0.0f, depth);
      const Vec3 half = object->collisionBox.halfSize;
      const float jx = RandomUnit() * half.x * 0.5f - half.x * 0.25f;
      const float jy = RandomUnit() * half.y * 0.5f - half.y * 0.25f;
      const float jz = RandomUnit() * half.z * 0.5f - half.z * 0.25f;
      // Size 4 gives a radius of 6: an object 2 from the centre is 4 deep, and an impulse factor
      // of 2 pushes it by 24 outward, at a point jittered up to a quarter of its box's half size.
      const Vec3 impulse = n * (pushDepth * impulseFactor * 3.0f);
      if (Vec3LengthSq(impulse) > 0.0f) {
        object->physics->ApplyImpulse(impulse, object->position + Vec3(jx, jy, jz));
      }
      // Damage is depth times the factor, never below 0, with a horizontal direction toward the
      // centre.
      object->Damage(object->position, -Vec3Normalize(Vec3(n.x, n.y, 0.0f)), std::max(0.0f, depth * damageFactor),
                     false, variant == 1, false);
    }
  }

  if (particles != nullptr) {
    ParticleDesc scorch;
    scorch.name = scorchName;
    scorch.position = at;
    scorch.sizeBase = 2.0f * size;
    scorch.life = 30.0f;
    scorch.fade = true;
    scorch.sizeGrowth = 0.4f + 1.8f * RandomUnit();
    scorch.velocity = Vec3(0.0f, 0.0f, RandomAngle());
    particles->AddParticle(scorch);
  }

  CPShot::Launch(at, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);
}

bool CPSExplosion::Update() {
  // The frame is computed at the end of each update, so the update after the last frame returns
  // false without drawing.
  if (frame >= frameCount) {
    return false;
  }
  CPGameObject* glowNode = glow ? glow->GetOwner() : nullptr;
  if (elapsed <= FLASH_TIME) {
    // The flash fades linearly: at 0.2 s, k is 0.5, the glow's alpha is 128 and the light is half
    // as bright; at 0.4 s both are gone.
    const float k = 1.0f - 2.5f * elapsed;
    const int alpha = std::clamp(static_cast<int>(std::trunc(k * 256.0f)), 0, 255);
    if (glow) {
      glow->colour = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    }
    light.diffuse = Vec4(baseColour.x * k, baseColour.y * k, baseColour.z * k, light.diffuse.w);
    light.specular = Vec4(baseColour.x * k, baseColour.y * k, baseColour.z * k, light.specular.w);
    if (CPRender* render = CPRender::GetInstance()) {
      render->AddLight(light);
    }
  } else if (glowNode != nullptr) {
    glowNode->visible = false;
  }
  FaceViewer();
  const FrameRect& rect = frameRects[static_cast<size_t>(std::clamp(frame, 0, frameCount - 1))];
  for (const CPRef<CPSprite>& layer : layers) {
    layer->uMin = rect.uMin;
    layer->vMin = rect.vMin;
    layer->uMax = rect.uMax;
    layer->vMax = rect.vMax;
  }
  UpdateTransform();
  elapsed += deltaTime;
  // Counted in floats first: a long stall must not overflow the frame number.
  const float reached = elapsed * framesPerSecond;
  // At 16 frames a second, 0.5 s reaches frame 8, and a 16-frame atlas ends after 1 s.
  frame = reached >= static_cast<float>(frameCount) ? frameCount : static_cast<int>(reached);
  return true;
}

bool CPGroundExplosion::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  renderKind = RENDER_KIND_GROUP;
  // A model that fails to load is skipped and not counted, so there can be fewer pieces than
  // names.
  size_t pieces = 0;
  if (CPModelLoader* loader = CPModelLoader::GetInstance()) {
    for (const std::string& model : SplitNames(params[0])) {
      CPRef<CPGameObject> loaded = loader->LoadModel(model + ".rdf", SHOT_MODEL_LAYER);
      if (loaded) {
        // The pieces are added before ReadExplosionParams adds the flames and glow, which
        // therefore stay the last children.
        AddChild(loaded);
        ++pieces;
      }
    }
  }
  pieceOffsets.assign(pieces, Vec3());
  pieceVelocities.assign(pieces, Vec3());
  return ReadExplosionParams(params, 1);
}

CPRef<CPShot> CPGroundExplosion::Clone() {
  CPRef<CPGroundExplosion> copy(new CPGroundExplosion(shotName));
  CopyExplosionTo(*copy);
  copy->pieceOffsets.assign(children.size(), Vec3());
  copy->pieceVelocities.assign(children.size(), Vec3());
  return CPRef<CPShot>(copy.Get());
}

void CPGroundExplosion::Launch(const Vec3& at, const Vec3& launchDirection, float launchDamage,
                               const CPRef<CPGameObject>&, const float*) {
  // The explosion runs first; then each piece starts at the centre with a speed of 2.5 to 5.5 in a
  // random direction.
  CPSExplosion::Launch(at, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);
  trailTimer = 0.0f;
  auto child = children.begin();
  for (size_t i = 0; i < pieceOffsets.size(); ++i) {
    pieceOffsets[i] = Vec3();
    const Mat4 turn = RandomTumble();
    pieceVelocities[i] = Vec3TransformNormal(Vec3(2.5f + 3.0f * RandomUnit(), 0.0f, 0.0f), turn);
    if (child != children.end()) {
      (*child)->UpdateTransform();
      ++child;
    }
  }
}

bool CPGroundExplosion::Update() {
  trailTimer += deltaTime;
  // The trail timer restarts at 0 instead of carrying the excess, so a trail is emitted at most
  // once per update, after more than TRAIL_INTERVAL has passed.
  const bool emit = trailTimer > TRAIL_INTERVAL;
  if (emit) {
    trailTimer = 0.0f;
  }
  CPParticlesManager* particles = CPParticlesManager::GetInstance();
  ParticleDesc trail;
  trail.name = "gib1";
  trail.sizeBase = 0.15f;
  trail.life = 0.3f;
  trail.fade = true;
  for (size_t i = 0; i < pieceOffsets.size(); ++i) {
    pieceOffsets[i] += pieceVelocities[i] * deltaTime;
    if (emit && particles != nullptr) {
      trail.position = Vec3TransformCoord(pieceOffsets[i], worldMatrix);
      particles->AddParticle(trail);
    }
  }
  return CPSExplosion::Update();
}
