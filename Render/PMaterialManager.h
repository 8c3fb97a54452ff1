#pragma once
// Materials: one per layer, effect and texture set, shared by every user.
// A material collects the batches queued for it in a frame; the render
// queue draws them under its effect and textures and empties the queue.
#include <list>
#include <string>
#include <vector>

#include "Core/MMObject.h"

class CPEffect;
class CPEffectManager;
class CPIVBlock;
class CPTextureBlock;
class CPTextureManager;

class CPMaterial : public IPMMObject {
 public:
  CPMaterial(int layer, const CPRef<CPEffect>& effect, const CPRef<CPTextureBlock>& textures);
  ~CPMaterial() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override;

  // Appends a batch to this frame's queue; the first append while the
  // material is not registered registers it with the render queue.
  void AddToQueue(CPIVBlock* batch);
  // Empties the queue; nothing is released.
  void ClearQueue() { queue.clear(); }
  // A material that is given every batch queued for this one, to draw the
  // same geometry again at its own layer: a shadow marks the ground with one
  // material before the ground is drawn and darkens it with the next after.
  void SetFollower(const CPRef<CPMaterial>& material) { follower = material; }
  CPMaterial* GetFollower() const { return follower.Get(); }

  int GetLayer() const { return layer; }
  CPEffect* GetEffect() const { return effect.Get(); }
  CPTextureBlock* GetTextureBlock() const { return textures.Get(); }
  const std::vector<CPIVBlock*>& GetQueue() const { return queue; }
  bool IsQueued() const { return queued; }
  // The render queue clears it when it drops the material's node.
  void SetQueued(bool value) { queued = value; }

 private:
  CPRef<CPEffect> effect;
  CPRef<CPTextureBlock> textures;
  CPRef<CPMaterial> follower;
  std::vector<CPIVBlock*> queue;
  int layer = 0;
  bool queued = false;
};

class CPMaterialManager {
 public:
  // Makes the texture manager, then the effect manager.
  CPMaterialManager();
  ~CPMaterialManager();
  CPMaterialManager(const CPMaterialManager&) = delete;
  CPMaterialManager& operator=(const CPMaterialManager&) = delete;

  static CPMaterialManager* GetInstance() { return instance; }

  // Never fails: missing effects and textures fall back in their managers.
  CPRef<CPMaterial> GetMaterial(int layer, const std::string& effectFile, const std::vector<std::string>& textureFiles);
  void RemoveMaterial(CPMaterial* material);
  // Empties every material's per-frame draw queue (nothing is released).
  void ClearAllQueues();

  size_t GetMaterialCount() const { return materials.size(); }

 private:
  static CPMaterialManager* instance;

  std::list<CPMaterial*> materials;
  CPTextureManager* textureManager = nullptr;
  CPEffectManager* effectManager = nullptr;
};
