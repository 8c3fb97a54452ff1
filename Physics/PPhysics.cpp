#include "Physics/PPhysics.h"

CPPhysics* CPPhysics::instance = nullptr;

CPPhysics::CPPhysics() { instance = this; }

CPPhysics::~CPPhysics() {
  if (instance == this) {
    instance = nullptr;
  }
}

void CPPhysics::Update() {}
