#include "Render/PMaterialManager.h"

CPMaterialManager* CPMaterialManager::instance = nullptr;

CPMaterialManager::CPMaterialManager() { instance = this; }

CPMaterialManager::~CPMaterialManager() {
  if (instance == this) {
    instance = nullptr;
  }
}

void CPMaterialManager::ClearAllQueues() {}
