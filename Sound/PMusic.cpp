#include "Sound/PMusic.h"

CPMusic* CPMusic::instance = nullptr;

CPMusic::CPMusic() { instance = this; }

CPMusic::~CPMusic() {
  if (instance == this) {
    instance = nullptr;
  }
}

void CPMusic::Update() {}
