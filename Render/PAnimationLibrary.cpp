#include "Render/PAnimationLibrary.h"

CPAnimationLibrary* CPAnimationLibrary::instance = nullptr;

CPAnimationLibrary::CPAnimationLibrary() { instance = this; }

CPAnimationLibrary::~CPAnimationLibrary() {
  if (instance == this) {
    instance = nullptr;
  }
}
