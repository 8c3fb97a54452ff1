#pragma once
// Explosions: the visual and physical end of a hit.
//
// A launch shows a fireball of stacked camera-facing flames playing through
// a texture atlas, with a glow and a point light that fade out within 0.4 s;
// it throws sparks and falling debris, fires the debris shots of its line in
// random directions, leaves a scorch spot on the ground, and pushes, damages
// and (variant 0) sets fire to what lies within its blast radius. Variant 1
// ("s_explosion1") burns nothing, tells no script and harms only the enemies
// that oil can hurt. The explosion ends when its atlas has played once.
//
// weapons.dat parameters: fireball texture; thrown shot names (","); a text
// nothing reads; throw speed; impulse factor; damage factor; atlas columns;
// atlas rows; atlas frames per second; size; layer count; size decrease per
// layer; height step per layer; light colour "r,g,b"; spark particle type;
// spark count; debris particle type; debris count; scorch spot type; sound.
// A ground explosion ("g_explosion") takes a ","-list of models in front.
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"
#include "Platform/GfxDevice.h"
#include "Render/PSprite.h"

class CPMaterial;
class CPSprite;

// One atlas frame's texture rectangle.
struct FrameRect {
  float uMin = 0.0f;
  float vMin = 0.0f;
  float uMax = 1.0f;
  float vMax = 1.0f;
};

class CPSExplosion : public CPShot {
 public:
  CPSExplosion(const std::string& name, int variantFlag);

  CPRef<CPShot> Clone() override;
  // The fireball step; false once the atlas has played through.
  bool Update() override;
  size_t GetParamCount() const override { return 20; }
  // Refuses an atlas without a frame (columns or rows below 1), one of more
  // than kMaxSheetCells frames, one that never moves on (frames per second
  // not above 0), and more than MAX_LAYERS flames or MAX_PARTICLES sparks
  // or debris particles: numbers no fireball is made of, that would only
  // exhaust the memory or stall the frame.
  bool SetParams(const std::vector<std::string>& params) override;
  // The owner and the launcher's speed are not used.
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  // Turns the explosion's local z axis toward the viewer, so the flames
  // stack toward the eye and the glow sits in front of them.
  void FaceViewer();

  // The blast lasts this long: the glow fades and the light dims to nothing.
  static constexpr float FLASH_TIME = 0.4f;
  static constexpr int MAX_LAYERS = 256;
  static constexpr int MAX_PARTICLES = 4096;

  std::vector<std::string> thrownNames;
  float throwSpeed = 0.0f;
  float impulseFactor = 0.0f;
  float damageFactor = 0.0f;
  Vec4 baseColour;
  GfxLight light;
  int frameCount = 0;
  float framesPerSecond = 0.0f;
  int frame = 0;
  float elapsed = 0.0f;
  int layerCount = 0;
  std::string extraText;
  std::vector<CPRef<CPSprite>> layers;
  CPRef<CPSprite> glow;
  std::vector<FrameRect> frameRects;
  float size = 0.0f;
  std::string scorchName;
  std::string debrisName;
  int debrisCount = 0;
  std::string sparkName;
  int sparkCount = 0;
  int variant = 0;

 protected:
  // The reading of the explosion's own parameters, from position first on.
  bool ReadExplosionParams(const std::vector<std::string>& params, size_t first);
  // A clone's fields, and its layers and glow pointed at its own copies of
  // the sprites: the last layerCount + 1 children.
  void CopyExplosionTo(CPSExplosion& copy);
};

// An explosion with loaded models (wreck pieces) among its children. The
// models stay where they were authored in the explosion's frame; trails of
// "gib1" particles fly off from the explosion's centre, one per child.
class CPGroundExplosion : public CPSExplosion {
 public:
  explicit CPGroundExplosion(const std::string& name) : CPSExplosion(name, 0) {}

  CPRef<CPShot> Clone() override;
  bool Update() override;
  size_t GetParamCount() const override { return 21; }
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  // A trail is dropped every this many seconds.
  static constexpr float TRAIL_INTERVAL = 0.04f;

  // One entry per child: a trail's place in the explosion's frame and its speed.
  std::vector<Vec3> pieceOffsets;
  std::vector<Vec3> pieceVelocities;
  float trailTimer = 0.0f;
};
