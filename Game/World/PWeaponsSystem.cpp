/*
 * Keeps a static pointer to the most recently constructed weapons system, which GetInstance
 * returns.
 */
#include "Game/World/PWeaponsSystem.h"

#include "Game/World/PGameObject.h"

CPWeaponsSystem* CPWeaponsSystem::instance = nullptr;

CPWeaponsSystem::CPWeaponsSystem() { instance = this; }

CPWeaponsSystem::~CPWeaponsSystem() {
  // Clears the pointer only if no later instance has replaced it, so destroying an older system
  // leaves the newer one reachable.
  if (instance == this) {
    instance = nullptr;
  }
}

void CPWeaponsSystem::Update() {}

void CPWeaponsSystem::FireByName(const std::string&, const Vec3&, const Vec3&, float, const CPRef<CPGameObject>&,
                                 float*) {}
