/*
 * Builds CPEffect objects from effect files and caches them by name in the manager constructed
 * last. GetEffect returns a cached effect or loads a new one, falling back to "error.fx", and a
 * destroyed effect removes itself from that cache. Load creates one device program per pass of the
 * first technique and maps tex0, tex1, ... to stages. Begin and BeginPass then select a pass's
 * program and render state.
 */
#include "Render/PEffect.h"

#include <cstdio>

#include "Core/File.h"
#include "Core/Log.h"
#include "Platform/Effect.h"
#include "Render/DataFileName.h"
#include "Render/PRender.h"
#include "Render/PTexture.h"

CPEffectManager* CPEffectManager::instance = nullptr;

CPEffect::~CPEffect() {
  if (CPEffectManager* manager = CPEffectManager::GetInstance()) {
    manager->RemoveEffect(this);
  }
  ReleasePasses();
}

void CPEffect::ReleasePasses() {
  IGfxDevice* device = GetRenderDevice();
  for (const Pass& pass : passes) {
    if (device != nullptr) {
      device->DestroyProgram(pass.program);
    }
  }
  passes.clear();
}

bool CPEffect::Load(const std::string& effectName) {
  name = effectName;
  // Earlier programs are released before anything is read, so a Load that fails leaves the effect
  // with no passes and IsCompiled false.
  ReleasePasses();
  CPFile file("Data\\Effects\\" + effectName, false);
  // A name that leaves the folder counts as a missing file.
  if (!AcceptDataFileName(effectName, "effect") || FAILED(file.Load())) {
    file = CPFile("Data\\Effects\\_default.fx", false);
    if (FAILED(file.Load())) {
      return false;
    }
  }
  const std::string text(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
  EffectDesc desc;
  std::string error;
  if (!ParseEffect(text, desc, error)) {
    ReportDeviceError("Render\\PEffect", __LINE__, "ParseEffect", effectName);
    LOG_PRINT(0, "%s", (error + "\n").c_str());
    return false;
  }
  IGfxDevice* device = GetRenderDevice();
  if (device == nullptr) {
    return false;
  }
  std::vector<Pass> built;
  for (const EffectPass& pass : desc.techniques[0].passes) {
    GfxProgramDesc program;
    GfxHandle handle = 0;
    if (BuildEffectProgram(desc, pass, program, error)) {
      handle = device->CreateProgram(program, &error);
    }
    if (handle == 0) {
      ReportDeviceError("Render\\PEffect", __LINE__, "CreateProgram", effectName);
      LOG_PRINT(0, "%s", (error + "\n").c_str());
      // The programs of passes already built are destroyed, and passes stays empty.
      for (const Pass& done : built) {
        device->DestroyProgram(done.program);
      }
      return false;
    }
    built.push_back(Pass{handle, pass.state});
  }
  passes = built;
  hasTime = desc.hasTime;
  textureHandles.clear();
  for (int i = 0;; ++i) {
    char parameter[32];
    std::snprintf(parameter, sizeof(parameter), "tex%d", i);
    int stage = -1;
    // The search has no break, so a name listed twice takes its last stage. With textures {"tex1",
    // "tex0"} the handles are {1, 0}, and the loop stops at tex2.
    for (size_t s = 0; s < desc.textures.size(); ++s) {
      if (desc.textures[s] == parameter) {
        stage = static_cast<int>(s);
      }
    }
    if (stage < 0) {
      break;
    }
    textureHandles.push_back(stage);
  }
  return true;
}

void CPEffect::SetTextures(const CPTextureBlock& block) {
  IGfxDevice* device = GetRenderDevice();
  if (device == nullptr) {
    return;
  }
  // Stages beyond either count are left as they were.
  const int count = std::min(static_cast<int>(textureHandles.size()), block.GetCount());
  for (int i = 0; i < count; ++i) {
    CPTexture* texture = block.GetTexture(i);
    device->SetTexture(textureHandles[static_cast<size_t>(i)], texture != nullptr ? texture->Use() : 0);
  }
}

bool CPEffect::Begin(int* passCount) {
  if (passes.empty() || GetRenderDevice() == nullptr) {
    return false;
  }
  if (passCount != nullptr) {
    *passCount = static_cast<int>(passes.size());
  }
  return true;
}

bool CPEffect::BeginPass(int pass) {
  IGfxDevice* device = GetRenderDevice();
  if (device == nullptr || pass < 0 || pass >= static_cast<int>(passes.size())) {
    return false;
  }
  device->SetProgram(passes[static_cast<size_t>(pass)].program);
  device->SetRenderState(passes[static_cast<size_t>(pass)].state);
  return true;
}

CPEffectManager::CPEffectManager() { instance = this; }

CPEffectManager::~CPEffectManager() {
  // The map holds plain pointers, so clearing it does not destroy the effects.
  effects.clear();
  if (instance == this) {
    instance = nullptr;
  }
}

CPRef<CPEffect> CPEffectManager::GetEffect(const std::string& name) {
  auto found = effects.find(name);
  if (found != effects.end()) {
    return CPRef<CPEffect>(found->second);
  }
  CPRef<CPEffect> effect(new CPEffect());
  if (!effect->Load(name)) {
    // The failed effect is replaced. The "error.fx" effect is then cached under the asked name, so
    // later calls for that name get it without loading again.
    effect = new CPEffect();
    effect->Load("error.fx");
  }
  effects[name] = effect.Get();
  return effect;
}

void CPEffectManager::RemoveEffect(CPEffect* effect) { effects.erase(effect->GetName()); }
