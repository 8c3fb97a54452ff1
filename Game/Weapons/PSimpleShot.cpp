#include "Game/Weapons/PSimpleShot.h"

#include <cstdlib>

#include "Render/PModelLoader.h"

namespace {

// Shot models are loaded at the base layer of everything the world loads.
constexpr int SHOT_MODEL_LAYER = 20;

}  // namespace

bool CPSimpleShot::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  // A missing model file gives the loader's stand-in model.
  if (CPModelLoader* loader = CPModelLoader::GetInstance()) {
    CPRef<CPGameObject> model = loader->LoadModel(params[0], SHOT_MODEL_LAYER);
    if (model) {
      CopyFrom(model);
    }
  }
  playerShot = params[1] != "enemy";
  speed = static_cast<float>(std::atof(params[2].c_str()));
  hitDamage = static_cast<float>(std::atof(params[3].c_str()));
  impactEffect = params[4];
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPSimpleShot::Clone() {
  CPRef<CPSimpleShot> copy(new CPSimpleShot(shotName));
  CopySoundTo(*copy);
  copy->CopyFrom(CPRef<CPGameObject>(this));
  copy->speed = speed;
  copy->hitDamage = hitDamage;
  copy->impactEffect = impactEffect;
  copy->playerShot = playerShot;
  return CPRef<CPShot>(copy.Get());
}
