#include "Game/Data/PGameData.h"

CPGameData* CPGameData::instance = nullptr;

CPGameData::CPGameData() { instance = this; }

CPGameData::~CPGameData() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPGameData::LoadDatabase() { return false; }
