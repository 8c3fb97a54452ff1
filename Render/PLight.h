#pragma once
// A point light that follows its game-object node: each frame the render
// block moves it to the node and queues its record with the render task.
#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"

class CPGameObject;

class CPLight : public IPMMObject {
 public:
  CPLight() = default;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPLight"; }

  // The record placed at the owner's world position; null while the light
  // has no owner (it has no place to shine from then).
  const GfxLight* GetLight();

  GfxLight light;
  CPGameObject* owner = nullptr;
};
