#include "Interface/PFontManager.h"

CPFontManager* CPFontManager::instance = nullptr;

CPFontManager::CPFontManager() { instance = this; }

CPFontManager::~CPFontManager() {
  if (instance == this) {
    instance = nullptr;
  }
}

void CPFontManager::LoadFonts() {}
