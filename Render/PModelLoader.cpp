#include "Render/PModelLoader.h"

CPModelLoader* CPModelLoader::instance = nullptr;

CPModelLoader::CPModelLoader() { instance = this; }

CPModelLoader::~CPModelLoader() {
  if (instance == this) {
    instance = nullptr;
  }
}
