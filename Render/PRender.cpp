#include "Render/PRender.h"

#include <cstdio>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Platform/Services.h"
#include "Render/Bloom.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PCamera.h"
#include "Render/PDebugDraw.h"
#include "Render/PEffect.h"
#include "Render/PMaterialManager.h"
#include "Render/PMeshBuffer.h"
#include "Render/PRenderBlock.h"
#include "Render/PTexture.h"
#include "Script/ScriptDraws.h"

CPRender* CPRender::instance = nullptr;

namespace {

// "Initialising the renderer", in the game's code page.
const char* const kStartMessage = "\xC8\xED\xE8\xF6\xE8\xE0\xEB\xE8\xE7\xE0\xF6\xE8\xFF \xF0\xE5\xED\xE4\xE5\xF0\xE8\xED\xE3\xE0\n";
constexpr uint32_t kClearColour = 0xFF000000u;
constexpr uint32_t kAmbientColour = 0xFF787878u;
constexpr float kDefaultFieldOfView = 1.0995574f;

}  // namespace

void ReportDeviceError(const char* source, int line, const char* what, const std::string& detail) {
  LOG_PRINT(0, "DXError if %s on line %d\n%s\n%s\n", source, line, what, detail.c_str());
}

CPRender::CPRender() { instance = this; }

CPRender::~CPRender() {
  renderBlock = nullptr;
  shadowMaterial = nullptr;
  shadeMaterial = nullptr;
  rebuildList.clear();
  renderQueue.clear();
  if (bloom) {
    bloom->Release();
  }
  device.reset();
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPRender::Start() {
  if (started) {
    return false;
  }
  LOG_PRINT(0, "%s", kStartMessage);
  drawCalls = 0;
  triangles = 0;

  CPKernel* kernel = CPKernel::GetInstance();
  NativeWindow* window = kernel != nullptr ? kernel->GetWindow() : nullptr;
  GfxDeviceDesc desc;
  desc.width = screenWidth;
  desc.height = screenHeight;
  desc.fullScreen = fullScreen != 0;
  desc.bitsPerPixel = screenBPP;
  PlatformServices& platform = GetPlatformServices();
  if (!device && platform.createGfxDevice) {
    device = platform.createGfxDevice(window, desc);
  }
  if (!device) {
    ReportDeviceError("Render\\PRender", __LINE__, "CreateDevice", "Cannot create the graphics device");
    return false;
  }
  // A black first picture while the rest loads.
  device->BeginScene();
  device->Clear(kClearColour, 1.0f);
  device->EndScene();
  device->Present();

  startTime = totalTime;
  accumulatedTime = totalTime;
  framesCounted = 0.0f;
  char mode[100];
  std::snprintf(mode, sizeof(mode), "%dx%dx%d", screenWidth, screenHeight, screenBPP);
  modeText = mode;

  renderBlock = new CPRenderBlock();
  if (!renderBlock->Init(false, 0, 0)) {
    ReportDeviceError("Render\\PRender", __LINE__, "CPRenderBlock::Init", "The render block cannot be set up");
    renderBlock = nullptr;
    return false;
  }
  SetupDefaultStates();
  InstallDebugDrawing(*this);
  // Frame animations keep their frames as named mesh buffers of this device.
  CPAnimation::SetMeshBufferMaker(&GetMeshBuffer);
  // Bloom runs when both its targets and at least one of its effects can be
  // made on this device; a hook installed before Start is kept.
  if (!bloomHook) {
    bloom = std::make_unique<CPBloom>();
    if (SUCCEEDED(bloom->Create(device.get())) && bloom->IsReady()) {
      CPBloom* glow = bloom.get();
      bloomHook = [glow]() {
        glow->CaptureScene();
        glow->Apply();
      };
    } else {
      bloom->Release();
      bloom.reset();
    }
  }
  bloomEnabled = static_cast<bool>(bloomHook);
  if (CPMaterialManager* materials = CPMaterialManager::GetInstance()) {
    shadowMaterial = materials->GetMaterial(SHADOW_LAYER, "shad.fx", {});
    shadeMaterial = materials->GetMaterial(SHADE_LAYER, "shade.fx", {});
    shadowMaterial->SetFollower(shadeMaterial);
  }
  SetBrightness(brightness);
  return IPTask::Start();
}

void CPRender::SetupDefaultStates() {
  device->SetTransform(GfxTransform::View,
                       MatrixLookAtLH(Vec3(0.0f, 0.0f, 14.5f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f)));
  device->SetTransform(GfxTransform::Projection,
                       MatrixPerspectiveFovLH(kDefaultFieldOfView, 4.0f / 3.0f, 0.1f, 1000.0f));
  device->SetRenderState(GfxRenderState());
  device->SetAmbient(kAmbientColour);
  device->SetMaterial(GfxMaterial());

  // The 2-D camera: pixels, origin at the top left.
  CPRef<CPBaseCamera> screenCamera(new CPBaseCamera());
  screenCamera->SetViewMatrix(MatrixOrthoOffCenterLH(0.0f, static_cast<float>(screenWidth),
                                                     static_cast<float>(screenHeight), 0.0f, 0.0f, 1.0f));
  SetLayerCamera(SCREEN_LAYER, screenCamera);
  // The super weapon's flash is drawn in pixels too, also in a frame that
  // has nothing on the interface's layer to set the camera first.
  SetLayerCamera(FLASH_LAYER, screenCamera);
}

void CPRender::Update() {
  // What the scripts gave to draw is queued: this frame's draws are theirs again.
  NewScriptDrawFrame();
  for (const CPRef<CPRenderBlock>& block : rebuildList) {
    block->Rebuild();
  }
  rebuildList.clear();
  if (!device) {
    return;
  }
  if (!device->TestCooperativeLevel()) {
    if (renderBlock) {
      renderBlock->ClearFrame();
    }
    lightCount = 0;
    // The lost surface took the waiting picture with it.
    picturePending = false;
    return;
  }
  if (renderBlock) {
    renderBlock->QueueBlocks();
  }
  accumulatedTime += deltaTime;
  currentVertexBuffer = 0;
  currentIndexBuffer = 0;
  framesCounted += 1.0f;
  if (CPTextureManager* textures = CPTextureManager::GetInstance()) {
    textures->UpdateVideoTexture();
  }
  device->SetTime(static_cast<float>(totalTime));

  if (pipelined) {
    // The last frame's picture gets this frame's screens and goes out; this
    // frame's picture goes to the device and waits for the next update. The
    // counts of the frame that goes out are those of its picture, kept from
    // the last update, and of the screens.
    if (picturePending) {
      PresentWithScreens();
    } else {
      // No picture waits for these screens: they are this frame's, and the
      // next update queues its own.
      DiscardScreens();
    }
    drawCalls = 0;
    triangles = 0;
    BeginFrame();
    DrawQueue(QueuePart::Picture);
    device->Flush();
    picturePending = true;
  } else {
    drawCalls = 0;
    triangles = 0;
    BeginFrame();
    DrawQueue(QueuePart::All);
    EndFrame();
  }
  lightCount = 0;
  if (renderBlock) {
    renderBlock->ClearFrame();
  }
}

void CPRender::BeginFrame() {
  device->BeginScene();
  device->Clear(kClearColour, 1.0f);
  // The frame begins from the identity. Pipelined, the last frame's screens
  // went just before, and an object drawn there from its own buffer left
  // its world matrix on the device.
  device->SetTransform(GfxTransform::World, Mat4());
  ApplyLights();
}

void CPRender::ApplyLights() {
  for (int i = 0; i < lightCount; ++i) {
    device->SetLight(i, lights[i]);
    device->LightEnable(i, true);
  }
  for (int i = lightCount; i < GFX_MAX_LIGHTS; ++i) {
    device->LightEnable(i, false);
  }
}

void CPRender::EndFrame() {
  if (statistic != 0) {
    ComposeStatistics();
  }
  if (fade < static_cast<float>(fadeMaximum)) {
    DrawFade();
  }
  device->EndScene();
  device->Present();
}

void CPRender::DiscardScreens() {
  for (auto& [number, layer] : renderQueue) {
    if (number < SCREEN_LAYER) {
      continue;
    }
    for (auto& [name, effectNode] : layer.effectNodes) {
      for (auto& [block, textureNode] : effectNode.textureNodes) {
        if (textureNode.material) {
          textureNode.material->ClearQueue();
        }
      }
    }
  }
}

void CPRender::SetPipelined(bool on) {
  if (!on) {
    CompletePendingFrame();
  }
  pipelined = on;
}

void CPRender::CompletePendingFrame() {
  if (!picturePending) {
    return;
  }
  picturePending = false;
  if (!device) {
    return;
  }
  PresentWithScreens();
}

void CPRender::PresentWithScreens() {
  // The screens are this frame's, drawn over the last frame's picture: they
  // begin from the identity, whatever world matrix the picture's layers
  // left, and with this frame's lights.
  device->SetTransform(GfxTransform::World, Mat4());
  ApplyLights();
  DrawQueue(QueuePart::Screens);
  EndFrame();
}

void CPRender::DrawQueue(QueuePart part) {
  bool bloomDone = false;
  // Whether the ground and its shadows are queued and not yet handed over.
  bool groundQueued = false;
  int camerasSet = 0;
  worldDirty = false;
  const uint32_t frame = static_cast<uint32_t>(frameCount);
  for (auto& [number, layer] : renderQueue) {
    if (part == QueuePart::Picture && number >= SCREEN_LAYER) {
      break;
    }
    if (part == QueuePart::Screens && number < SCREEN_LAYER) {
      continue;
    }
    if (number > SHADE_LAYER && groundQueued) {
      // The ground covers the screen and is the largest piece of work in a
      // level's frame: handed over now, a software rasteriser draws it on
      // its threads while the objects, particles and glows above it are
      // still being prepared and given, instead of everything at the end.
      device->Flush();
      groundQueued = false;
    }
    if (number >= SCREEN_LAYER && !bloomDone) {
      if (bloomEnabled && bloomHook) {
        bloomHook();
      }
      bloomDone = true;
      currentVertexBuffer = 0;
      currentIndexBuffer = 0;
    }
    if (layer.count < 1) {
      continue;
    }
    if (layer.camera) {
      ++camerasSet;
      device->SetTransform(GfxTransform::View, layer.camera->GetViewMatrix());
      device->SetTransform(GfxTransform::Projection, layer.camera->GetProjectionMatrix());
    }
    if (layer.hasWorld) {
      device->SetTransform(GfxTransform::World, layer.world);
    }
    layer.lastFrameUsed = frame;
    const bool drew = DrawEffectNodes(layer);
    groundQueued = groundQueued || (drew && number <= SHADE_LAYER);
    if (number == DEBUG_LAYER && camerasSet == 1 && debugListsHook) {
      debugListsHook();
    }
  }
}

bool CPRender::DrawEffectNodes(CPLayerNode& layer) {
  bool drew = false;
  const uint32_t frame = static_cast<uint32_t>(frameCount);
  for (auto effectIt = layer.effectNodes.begin(); effectIt != layer.effectNodes.end();) {
    CPEffectNode& effectNode = effectIt->second;
    if (effectNode.count < 1) {
      if (frame - effectNode.lastFrameUsed > 10u) {
        effectIt = layer.effectNodes.erase(effectIt);
      } else {
        ++effectIt;
      }
      continue;
    }
    int passes = 0;
    if (!effectNode.effect || !effectNode.effect->Begin(&passes)) {
      // An effect that cannot draw (not even "error.fx" built) is skipped,
      // and its materials' batches of this frame are dropped so that they
      // do not pile up and all draw at once later.
      for (auto& [block, textureNode] : effectNode.textureNodes) {
        if (textureNode.material) {
          textureNode.material->ClearQueue();
        }
      }
      ++effectIt;
      continue;
    }
    effectNode.lastFrameUsed = frame;
    for (auto textureIt = effectNode.textureNodes.begin(); textureIt != effectNode.textureNodes.end();) {
      CPTextureNode& textureNode = textureIt->second;
      CPMaterial* material = textureNode.material.Get();
      if (material == nullptr || material->GetQueue().empty()) {
        if (frame - textureNode.lastFrameUsed > 10u) {
          if (material != nullptr) {
            material->SetQueued(false);
          }
          textureIt = effectNode.textureNodes.erase(textureIt);
          --effectNode.count;
          --layer.count;
        } else {
          ++textureIt;
        }
        continue;
      }
      if (textureNode.textureBlock) {
        effectNode.effect->SetTextures(*textureNode.textureBlock);
      }
      textureNode.lastFrameUsed = frame;
      for (CPIVBlock* batch : material->GetQueue()) {
        DrawBatch(*batch, layer, *effectNode.effect, passes);
        drew = drew || batch->inBuffer;
      }
      material->ClearQueue();
      ++textureIt;
    }
    effectNode.effect->End();
    ++effectIt;
  }
  return drew;
}

void CPRender::DrawBatch(CPIVBlock& batch, CPLayerNode& layer, CPEffect& effect, int passes) {
  // A batch whose geometry of this frame was not written draws nothing at
  // all: its list of separately drawn objects may still be last frame's.
  if (!batch.inBuffer) {
    return;
  }
  // The batched range first, then the objects with buffers of their own, so
  // that see-through materials blend in the order the queue gives.
  if (batch.vertexCount > 0) {
    if (worldDirty) {
      device->SetTransform(GfxTransform::World, layer.hasWorld ? layer.world : Mat4());
      worldDirty = false;
    }
    BindBuffers(batch.vertexBuffer, batch.indexBuffer);
    for (int pass = 0; pass < passes; ++pass) {
      if (!effect.BeginPass(pass)) {
        continue;
      }
      ++drawCalls;
      triangles += batch.indexCount / 3;
      if (!device->DrawIndexedPrimitive(batch.baseVertex, batch.vertexCount, batch.startIndex,
                                        batch.indexCount / 3)) {
        ReportDeviceError("Render\\PRender", __LINE__, "DrawIndexedPrimitive", effect.GetName());
      }
      effect.EndPass();
    }
  }
  if (!batch.separateObjects.empty()) {
    DrawSeparateObjects(batch, layer, effect, passes);
  }
}

void CPRender::DrawSeparateObjects(const CPIVBlock& batch, const CPLayerNode& layer, CPEffect& effect, int passes) {
  // Each object with its own world matrix (under the layer's, so the shadow
  // layer flattens them too). The world transform is left dirty: the next
  // batched range puts its layer's matrix back. Not counted in the statistics.
  for (int pass = 0; pass < passes; ++pass) {
    if (!effect.BeginPass(pass)) {
      continue;
    }
    for (const CPRef<IPSceneObject>& object : batch.separateObjects) {
      const MeshBuffer* buffer = object->GetDrawnMeshBuffer();
      if (buffer == nullptr || buffer->primitiveCount <= 0) {
        continue;
      }
      const Mat4* world = object->GetDrawnWorldMatrix();
      const Mat4 placed = world != nullptr ? *world : Mat4();
      worldDirty = true;
      device->SetTransform(GfxTransform::World, layer.hasWorld ? placed * layer.world : placed);
      BindBuffers(buffer->vertexBuffer, buffer->indexBuffer);
      device->DrawIndexedPrimitive(0, buffer->vertexCount, 0, buffer->primitiveCount);
    }
    effect.EndPass();
  }
}

void CPRender::BindBuffers(GfxHandle vertexBuffer, GfxHandle indexBuffer) {
  if (vertexBuffer != currentVertexBuffer || indexBuffer != currentIndexBuffer) {
    device->SetStreamSource(vertexBuffer);
    device->SetIndices(indexBuffer);
    currentVertexBuffer = vertexBuffer;
    currentIndexBuffer = indexBuffer;
  }
}

void CPRender::DrawFade() {
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(255.0f - fade));
  const uint32_t colour = alpha << 24;
  const GfxScreenVertex vertices[4] = {
      {w - 0.5f, -0.5f, 1.0f, 1.0f, colour, 1.0f, 0.0f},
      {w - 0.5f, h - 0.5f, 1.0f, 1.0f, colour, 1.0f, 1.0f},
      {-0.5f, -0.5f, 1.0f, 1.0f, colour, 0.0f, 0.0f},
      {-0.5f, h - 0.5f, 1.0f, 1.0f, colour, 0.0f, 1.0f},
  };
  GfxRenderState state;
  state.zEnable = false;
  state.zWrite = false;
  state.lighting = false;
  state.cull = GfxCull::None;
  state.blend = true;
  state.srcBlend = GfxBlend::SrcAlpha;
  state.destBlend = GfxBlend::InvSrcAlpha;
  device->DrawScreenQuad(vertices, state);
}

void CPRender::ComposeStatistics() {
  const double seconds = accumulatedTime - startTime;
  const double fps = seconds > 0.0 ? static_cast<double>(framesCounted) / seconds : 0.0;
  char text[100];
  std::snprintf(text, sizeof(text), "%s  fps %.1f  draw calls %d  triangles %d", modeText.c_str(), fps, drawCalls,
                triangles);
  statisticsText = text;
}

void CPRender::Stop() {
  // Mesh buffers hold handles of this device: none may outlive it.
  CPAnimation::SetMeshBufferMaker(nullptr);
  ClearMeshBufferCache();
  if (bloom) {
    bloom->Release();
    bloom.reset();
    bloomHook = nullptr;
    bloomEnabled = false;
  }
  device.reset();
  IPTask::Stop();
}

void CPRender::RestoreDevice() {
  // The reset surface keeps no picture waiting for its screens.
  picturePending = false;
  NotifyLostDevice();
  if (!device) {
    return;
  }
  if (bloom) {
    bloom->Release();
  }
  if (!device->Reset()) {
    if (renderBlock) {
      renderBlock->ClearFrame();
    }
    lightCount = 0;
    return;
  }
  NotifyResetDevice();
  SetupDefaultStates();
  if (bloom) {
    bloom->Create(device.get());
  }
}

void CPRender::SetFade(float level) {
  if (level < 0.0f) {
    level = 0.0f;
  }
  if (level > 1.0f) {
    level = 1.0f;
  }
  fade = static_cast<float>(fadeMaximum) * level;
  if (fade > static_cast<float>(fadeMaximum)) {
    fade = static_cast<float>(fadeMaximum);
  }
  if (fade < 0.0f) {
    fade = 0.0f;
  }
}

void CPRender::AddLight(const GfxLight& light) {
  if (lightCount < GFX_MAX_LIGHTS) {
    lights[lightCount] = light;
    ++lightCount;
  }
}

CPRef<CPRenderBlock> CPRender::GetRenderBlock() const { return renderBlock; }

CPRef<CPMaterial> CPRender::GetShadowMaterial() const { return shadowMaterial; }

void CPRender::AddBlockToRebuild(const CPRef<CPRenderBlock>& block) { rebuildList.push_back(block); }

void CPRender::QueueMaterial(CPMaterial* material) {
  CPLayerNode& layer = renderQueue.try_emplace(material->GetLayer()).first->second;
  ++layer.count;
  layer.layer = material->GetLayer();
  CPEffectNode& effectNode = layer.effectNodes.try_emplace(material->GetEffect()).first->second;
  ++effectNode.count;
  if (effectNode.count == 1) {
    effectNode.effect = material->GetEffect();
  }
  CPTextureNode& textureNode = effectNode.textureNodes.try_emplace(material->GetTextureBlock()).first->second;
  ++textureNode.count;
  if (textureNode.count == 1) {
    textureNode.textureBlock = material->GetTextureBlock();
    textureNode.material = material;
  }
}

void CPRender::SetLayerCamera(int layerNumber, const CPRef<CPBaseCamera>& camera) {
  CPLayerNode& layer = renderQueue.try_emplace(layerNumber).first->second;
  ++layer.count;
  layer.layer = layerNumber;
  layer.camera = camera;
}

void CPRender::SetLayerTransform(const Mat4* world, int layerNumber) {
  CPLayerNode& layer = renderQueue.try_emplace(layerNumber).first->second;
  ++layer.count;
  layer.hasWorld = true;
  if (world != nullptr) {
    layer.world = *world;
  }
}

void CPRender::SetBloomHook(std::function<void()> hook) {
  bloomHook = std::move(hook);
  bloomEnabled = static_cast<bool>(bloomHook) && device != nullptr;
}
