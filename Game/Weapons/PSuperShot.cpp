/*
 * Runs the super weapon as a timed screen flash. SetParams builds a full-screen quad in screen
 * pixels on the base's mesh. Launch resets the timer, phase and brightness and plays the named
 * sound. Each Update advances the RISING, HOLDING, FADING, FINISHED phases, and the brightness
 * becomes the quad's grey. The enemy damage happens once, on the step from rising to holding,
 * through the strike target when one is set and otherwise through the enemy list.
 */
#include "Game/Weapons/PSuperShot.h"

#include <cmath>

#include "AI/PEnemyList.h"
#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Game/Weapons/EnemyStrike.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NAudio.h"
#include "Sound/NSound.h"

namespace {

// Shared by every super shot; it stays null until SetEnemyStrike is called, and Update then falls
// back on the enemy list.
IPEnemyStrike* enemyStrike = nullptr;

}  // namespace

void SetEnemyStrike(IPEnemyStrike* target) { enemyStrike = target; }
IPEnemyStrike* GetEnemyStrike() { return enemyStrike; }

bool CPSuperShot::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  sayName = params[0];
  screenQuad = mesh;
  renderKind = RENDER_KIND_OBJECT;
  renderObject = CPRef<IPMMObject>(screenQuad.Get());
  if (CPMaterialManager* materials = CPMaterialManager::GetInstance()) {
    screenQuad->SetMaterial(materials->GetMaterial(FLASH_LAYER, "super.fx", {}));
  }
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  const Vec3 corners[4] = {Vec3(0.0f, 0.0f, 0.0f), Vec3(w, 0.0f, 0.0f), Vec3(w, h, 0.0f), Vec3(0.0f, h, 0.0f)};
  screenQuad->modelVertices.assign(4, Vertex48());
  for (int i = 0; i < 4; ++i) {
    screenQuad->modelVertices[static_cast<size_t>(i)].position = corners[i];
  }
  screenQuad->worldVertices = screenQuad->modelVertices;
  // Two triangles, 0-1-2 and 0-2-3, cover the rectangle.
  screenQuad->indices = {0, 1, 2, 0, 2, 3};
  SetQuadColour(0);
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPSuperShot::Clone() {
  CPRef<CPSuperShot> copy(new CPSuperShot(shotName));
  CopySoundTo(*copy);
  copy->CopyFrom(CPRef<CPGameObject>(this));
  copy->screenQuad = CPRef<CPRenderObject>(dynamic_cast<CPRenderObject*>(copy->renderObject.Get()));
  copy->mesh = copy->screenQuad;
  copy->sayName = sayName;
  return CPRef<CPShot>(copy.Get());
}

void CPSuperShot::SetQuadColour(uint8_t c) {
  if (!screenQuad) {
    return;
  }
  // Alpha is full and c goes into each colour byte: c = 128 gives 0xFF808080.
  const uint32_t colour = 0xFF000000u | (uint32_t{c} << 16) | (uint32_t{c} << 8) | c;
  // The world copy is what is drawn; a rebuild of it keeps its colours.
  for (Vertex48& vertex : screenQuad->worldVertices) {
    vertex.diffuse = colour;
  }
  for (Vertex48& vertex : screenQuad->modelVertices) {
    vertex.diffuse = colour;
  }
}

void CPSuperShot::Launch(const Vec3& at, const Vec3& launchDirection, float launchDamage, const CPRef<CPGameObject>&,
                         const float*) {
  // The owner and the launcher speed are dropped. A pooled copy is reset here, so a second launch
  // starts dark from RISING.
  CPShot::Launch(at, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);
  elapsed = 0.0f;
  phase = RISING;
  brightness = 0.0f;
  SetQuadColour(0);
  if (CNAudio* audio = CNAudio::GetInstance()) {
    if (CPRef<CNSound> say = audio->GetSound(sayName)) {
      // A sound still playing from an earlier launch is stopped and rewound, so this launch plays
      // it from the start.
      if (say->IsPlaying()) {
        say->Stop();
        say->Rewind();
      }
      say->Play(0, 0);
    }
  }
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByCategory("main", "say_super", "");
  }
}

bool CPSuperShot::Update() {
  elapsed += deltaTime;
  bool finished = false;
  switch (phase) {
    case RISING:
      brightness += RISE_RATE * deltaTime;
      // At 1000 a second, brightness would reach 255 only after 0.255 s, so RISE_END cuts in
      // first: at 0.2 s the brightness is near 200 and jumps to 255.
      if (brightness >= 255.0f || elapsed >= RISE_END) {
        brightness = 255.0f;
        phase = HOLDING;
        LOG_PRINT(3, "Super weapon %s: the screen is white and every enemy takes %.0f\n", shotName.c_str(),
                  static_cast<double>(BLOW_DAMAGE));
        if (IPEnemyStrike* enemies = GetEnemyStrike()) {
          enemies->DamageAll(BLOW_DAMAGE);
        } else if (CPEnemyList* enemyList = CPEnemyList::GetInstance()) {
          enemyList->DamageAll(BLOW_DAMAGE);
        }
      }
      break;
    case HOLDING:
      if (elapsed >= HOLD_END) {
        phase = FADING;
      }
      break;
    case FADING:
      brightness -= FALL_RATE * deltaTime;
      // Falling at 255 a second from full takes about one second, so the rate and FADE_END end the
      // flash at much the same time.
      if (brightness <= 0.0f || elapsed >= FADE_END) {
        brightness = 0.0f;
        phase = FINISHED;
        finished = true;
        LOG_PRINT(3, "Super weapon %s: the flash is over\n", shotName.c_str());
      }
      break;
    default:
      break;
  }
  // Each phase clamps the brightness before this cast, so the grey stays within 0 to 255.
  SetQuadColour(static_cast<uint8_t>(std::trunc(brightness)));
  return !finished;
}
