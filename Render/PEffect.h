#pragma once
// Effects: one compiled effect file (its first technique's passes) shared by
// every material that names the file, and the manager that caches them.
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"
#include "Render/PDeviceResource.h"

class CPTextureBlock;

class CPEffect : public IPMMObject, public IPDeviceResource {
 public:
  CPEffect() = default;
  ~CPEffect() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPEffect - " + name; }

  // Reads "Data\\Effects\\" + name ("_default.fx" when that file is missing)
  // and builds every pass of its first technique; false when anything fails.
  bool Load(const std::string& name);
  // Binds the block's textures to tex0, tex1, ... as far as both go.
  void SetTextures(const CPTextureBlock& block);

  // Programs survive a lost device; nothing to release or rebuild.
  void OnLostDevice() override {}
  void OnResetDevice() override {}

  // Drawing: Begin fails for an effect that holds no compiled passes.
  bool Begin(int* passCount);
  bool BeginPass(int pass);
  void EndPass() {}
  void End() {}

  bool IsCompiled() const { return !passes.empty(); }
  const std::string& GetName() const { return name; }
  // Texture stage of tex0, tex1, ... up to the first name the file lacks.
  const std::vector<int>& GetTextureHandles() const { return textureHandles; }
  bool HasTimeParameter() const { return hasTime; }

 private:
  struct Pass {
    GfxHandle program = 0;
    GfxRenderState state;
  };
  void ReleasePasses();

  std::vector<int> textureHandles;
  std::vector<Pass> passes;
  bool hasTime = false;
  std::string name;
};

class CPEffectManager {
 public:
  CPEffectManager();
  ~CPEffectManager();
  CPEffectManager(const CPEffectManager&) = delete;
  CPEffectManager& operator=(const CPEffectManager&) = delete;

  static CPEffectManager* GetInstance() { return instance; }

  // Never null: a file that does not build gives "error.fx" under the asked name.
  CPRef<CPEffect> GetEffect(const std::string& name);
  // Called by the effect's destructor.
  void RemoveEffect(CPEffect* effect);

  size_t GetCachedCount() const { return effects.size(); }

 private:
  static CPEffectManager* instance;
  std::unordered_map<std::string, CPEffect*> effects;
};
