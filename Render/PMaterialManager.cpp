/*
 * Shares materials so that each combination of layer, effect and texture block is made once. The
 * manager keeps plain pointers to the materials in a list and hands out references, and each
 * material takes itself out of that list when it is destroyed. A batch queued on a material is
 * passed on to its follower. The first batch after the queued flag was last cleared registers the
 * material with the render queue.
 */
#include "Render/PMaterialManager.h"

#include "Render/PEffect.h"
#include "Render/PRender.h"
#include "Render/PTexture.h"

// Set by the constructor and cleared only by the destructor of that same manager; materials reach
// the manager through it.
CPMaterialManager* CPMaterialManager::instance = nullptr;

CPMaterial::CPMaterial(int layer, const CPRef<CPEffect>& effect, const CPRef<CPTextureBlock>& textures)
    : effect(effect), textures(textures), layer(layer) {}

CPMaterial::~CPMaterial() {
  // Unlinking first keeps GetMaterial and ClearAllQueues from reaching a freed material. Without a
  // manager there is no list to leave.
  if (CPMaterialManager* manager = CPMaterialManager::GetInstance()) {
    manager->RemoveMaterial(this);
  }
  queue.clear();
  follower = nullptr;
  textures = nullptr;
  effect = nullptr;
}

std::string CPMaterial::GetClassName() const {
  return "CPMaterial - " + (effect ? effect->GetName() : std::string());
}

void CPMaterial::AddToQueue(CPIVBlock* batch) {
  queue.push_back(batch);
  // The self check stops a material set as its own follower from appending to itself without end.
  if (follower && follower.Get() != this) {
    follower->AddToQueue(batch);
  }
  // The flag is set even when no render task exists, so the material registers again only after
  // SetQueued(false).
  if (!queued) {
    if (CPRender* render = CPRender::GetInstance()) {
      render->QueueMaterial(this);
    }
    queued = true;
  }
}

CPMaterialManager::CPMaterialManager() {
  instance = this;
  textureManager = new CPTextureManager();
  effectManager = new CPEffectManager();
}

CPMaterialManager::~CPMaterialManager() {
  delete textureManager;
  textureManager = nullptr;
  delete effectManager;
  effectManager = nullptr;
  materials.clear();
  if (instance == this) {
    instance = nullptr;
  }
}

CPRef<CPMaterial> CPMaterialManager::GetMaterial(int layer, const std::string& effectFile,
                                                 const std::vector<std::string>& textureFiles) {
  CPRef<CPEffect> effect = effectManager->GetEffect(effectFile);
  // Everything from the screen layer on is drawn by the 2-D camera in
  // screen pixels, 1:1: its textures need no mip chain.
  const TextureUse use = layer >= SCREEN_LAYER ? TextureUse::Flat : TextureUse::Scene;
  CPRef<CPTextureBlock> textures = textureManager->GetTextureBlock(textureFiles, use);
  // A linear search. A material is reused only when the effect and texture block pointers are
  // equal, so two requests share a material only if the managers returned the same objects for
  // them.
  for (CPMaterial* material : materials) {
    if (material->GetLayer() == layer && material->GetEffect() == effect.Get() &&
        material->GetTextureBlock() == textures.Get()) {
      return CPRef<CPMaterial>(material);
    }
  }
  CPMaterial* material = new CPMaterial(layer, effect, textures);
  materials.push_back(material);
  return CPRef<CPMaterial>(material);
}

// list::remove drops every entry equal to the pointer.
void CPMaterialManager::RemoveMaterial(CPMaterial* material) { materials.remove(material); }

void CPMaterialManager::ClearAllQueues() {
  for (CPMaterial* material : materials) {
    material->ClearQueue();
  }
}
