#include "Game/Data/PEnemyTypes.h"

CPEnemyTypes* CPEnemyTypes::instance = nullptr;

CPEnemyTypes::CPEnemyTypes() { instance = this; }

CPEnemyTypes::~CPEnemyTypes() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPEnemyTypes::Load(const std::string&) { return false; }
