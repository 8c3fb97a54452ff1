#include "Render/PParticlesManager.h"

CPParticlesManager* CPParticlesManager::instance = nullptr;

CPParticlesManager::CPParticlesManager() { instance = this; }

CPParticlesManager::~CPParticlesManager() {
  if (instance == this) {
    instance = nullptr;
  }
}

void CPParticlesManager::Update() {}
