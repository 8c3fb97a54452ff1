#pragma once
// Particle types, a camera looking down the y axis, and helpers to read back
// what a type writes into a frame.
#include <cstdint>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Platform/GfxDevice.h"
#include "Render/PCamera.h"
#include "Render/PDecalList.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticlesManager.h"
#include "Render/PSprite.h"

// A game camera at `eye` whose view has no rotation, so a particle's square
// lies in the camera's x/y plane and its corners are easy to predict.
struct PlainGameCamera {
  explicit PlainGameCamera(const Vec3& eye = Vec3(0.0f, 0.0f, -10.0f)) {
    camera = new CPPerspectiveCamera();
    camera->eye = eye;
    camera->lookAt = eye + Vec3(0.0f, 0.0f, 1.0f);
    camera->up = Vec3(0.0f, 1.0f, 0.0f);
    camera->fieldOfView = 1.0f;
    camera->nearDistance = 1.0f;
    camera->farDistance = 100.0f;
    camera->projectionDirty = true;
    camera->viewDirty = true;
    camera->UpdateMatrices();
    CurrentGameCamera = camera.Get();
  }
  ~PlainGameCamera() { CurrentGameCamera = nullptr; }
  PlainGameCamera(const PlainGameCamera&) = delete;
  PlainGameCamera& operator=(const PlainGameCamera&) = delete;

  CPRef<CPPerspectiveCamera> camera;
};

// What a type writes this frame.
struct Written {
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
};

inline Written Write(CPParticleRenderObject& type, uint16_t baseVertex = 0) {
  Written out;
  out.vertices.resize(type.GetVertexCount());
  out.indices.resize(type.GetIndexCount());
  type.FillBuffers(out.vertices.data(), out.indices.data(), baseVertex);
  return out;
}

inline ParticleDesc Desc(const std::string& name, float life, float sizeBase = 1.0f, float sizeGrowth = 0.0f,
                         bool fade = false) {
  ParticleDesc desc;
  desc.name = name;
  desc.life = life;
  desc.sizeBase = sizeBase;
  desc.sizeGrowth = sizeGrowth;
  desc.fade = fade;
  return desc;
}

inline void Step(CPParticleRenderObject& type, float seconds) {
  deltaTime = seconds;
  type.Update();
}

inline uint8_t Alpha(uint32_t colour) { return static_cast<uint8_t>(colour >> 24); }
