/*
 * Holds the shot base: its drawable, its sound setup from the last parameter, and the launch each
 * class calls. ShotOrientation is shared with the rockets' TurnAlong.
 */
#include "Game/Weapons/PShot.h"

#include <algorithm>
#include <cmath>

#include "Core/Tokenizer.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"
#include "Sound/NAudio.h"
#include "Sound/NSound.h"
#include "Sound/PSoundCache.h"

bool ShotOrientation(const Vec3& direction, Quat& orientation) {
  if (Vec3LengthSq(direction) == 0.0f) {
    return false;
  }
  const Vec3 n = Vec3Normalize(direction);
  const Vec3 axis(n.z, 0.0f, -n.x);
  // Within about 1e-6 of the y axis the turning axis nearly vanishes, so the two y cases are set
  // directly.
  if (Vec3LengthSq(axis) < 1e-12f) {
    orientation = n.y > 0.0f ? Quat(0.0f, 0.0f, 1.0f, 0.0f) : Quat(0.0f, 0.0f, 0.0f, 1.0f);
    return true;
  }
  // For example, direction (1, 0, 0) gives axis (0, 0, -1) and angle -acos(0) = -pi/2, a quarter
  // turn about z.
  orientation = QuaternionRotationAxis(axis, -std::acos(std::clamp(-n.y, -1.0f, 1.0f)));
  return true;
}

CPShot::CPShot(const std::string& name) : CPGameObject("CPShot"), shotName(name) {
  // The same object becomes the render object, so mesh and renderObject match from construction.
  mesh = new CPRenderObject(this);
  renderKind = RENDER_KIND_OBJECT;
  renderObject = CPRef<IPMMObject>(mesh.Get());
}

CPShot::~CPShot() = default;

bool CPShot::SetParams(const std::vector<std::string>& params) {
  // The empty test keeps back() defined even when GetParamCount returns 0.
  if (params.empty() || params.size() < GetParamCount()) {
    return false;
  }
  CPTokenizer fields(params.back(), ",", true);
  std::string mode;
  fields.NextToken(soundName);
  fields.NextToken(mode);
  // With "none", no sound is loaded: sound stays as it was and sound2d is left unchanged.
  if (soundName == "none") {
    return true;
  }
  sound2d = mode == "2d";
  CPSoundCache* cache = CPSoundCache::GetInstance();
  sound = cache != nullptr ? cache->LoadSound(soundName, sound2d ? SOUND_MODE_PLAIN : SOUND_MODE_3D, false)
                           : CPRef<CNSound>();
  return true;
}

void CPShot::Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                    const CPRef<CPGameObject>&, const float*) {
  damage = launchDamage;
  startPosition = position;
  direction = launchDirection;
  Quat turn;
  if (ShotOrientation(direction, turn)) {
    SetRotation(turn);
  }
  if (sound) {
    if (!sound2d) {
      if (CNAudio* audio = CNAudio::GetInstance()) {
        audio->SetSoundPosition(sound.Get(), startPosition, Vec3());
      }
    }
    // The sound is shared: a shot launched while it plays starts it again.
    sound->Stop();
    sound->Rewind();
    sound->Play(0, 0);
  }
}

void CPShot::CopySoundTo(CPShot& clone) const {
  clone.sound = sound;
  clone.sound2d = sound2d;
}
