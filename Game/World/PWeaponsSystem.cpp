#include "Game/World/PWeaponsSystem.h"

CPWeaponsSystem* CPWeaponsSystem::instance = nullptr;

CPWeaponsSystem::CPWeaponsSystem() { instance = this; }

CPWeaponsSystem::~CPWeaponsSystem() {
  if (instance == this) {
    instance = nullptr;
  }
}

void CPWeaponsSystem::Update() {}
