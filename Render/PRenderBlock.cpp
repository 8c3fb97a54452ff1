/*
 * Files game objects and bare scene objects into one batch per material for the current frame,
 * then runs the frame's three steps. The AddObject and AddObjectTree families resolve a scene
 * object and a material and reach GetBatch, which makes each material's batch once, keeps the
 * material alive in materials and lists the batch in frameBatches the first time it is reached in
 * a frame. Rebuild writes listed batches into the shared buffer, QueueBlocks hands them and their
 * continuations to their materials, and ClearFrame resets them and rearms rebuild for the next
 * frame.
 */
#include "Render/PRenderBlock.h"

#include "Game/World/PGameObject.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PLight.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PSceneObject.h"

CPIVBlock::~CPIVBlock() = default;

void CPIVBlock::AddObject(const CPRef<IPSceneObject>& object) {
  if (!object) {
    return;
  }
  objects.push_back(object);
  // Only batched objects add to the counts: a sprite adds 4 vertices and 6 indices, while a mode 1
  // or mode 2 object is listed but adds nothing.
  if (object->GetBuffered() == SCENE_BATCHED) {
    indexCount += object->GetIndexCount();
    vertexCount += object->GetVertexCount();
  }
}

// Resetting inFrame lets the next GetBatch list the batch again, and clearing inBuffer makes the
// next Rebuild write it again.
void CPIVBlock::ClearFrameState() {
  inFrame = false;
  objects.clear();
  continuations.clear();
  inBuffer = false;
  indexCount = 0;
  vertexCount = 0;
}

CPRenderBlock::~CPRenderBlock() {
  // The frame batches are reset before allBatches drops its references.
  ClearFrame();
  allBatches.clear();
  materials.clear();
  vertexBuffer = nullptr;
}

bool CPRenderBlock::Init(bool staticForm, int vertexCapacity, int indexCapacity) {
  vertexBuffer = new CPIVertexBuffer();
  if (!vertexBuffer->Create(staticForm, vertexCapacity, indexCapacity)) {
    // With the buffer dropped, Rebuild returns early and any batch made afterwards gets a null
    // sharedBuffer.
    vertexBuffer = nullptr;
    return false;
  }
  return true;
}

CPIVBlock* CPRenderBlock::GetBatch(CPMaterial* material) {
  // The key is a raw pointer, so the reference stored in materials keeps it valid; operator[]
  // inserts an empty slot for a new material.
  CPRef<CPIVBlock>& slot = allBatches[material];
  if (!slot) {
    slot = new CPIVBlock();
    slot->sharedBuffer = vertexBuffer;
    materials.emplace_back(material);
  }
  CPIVBlock* batch = slot.Get();
  // However many objects arrive, each batch appears in frameBatches at most once per frame.
  if (!batch->inFrame) {
    batch->inFrame = true;
    frameBatches.push_back(Entry{material, CPRef<CPIVBlock>(batch)});
  }
  return batch;
}

CPIVBlock* CPRenderBlock::FindFrameBatch(const CPMaterial* material) const {
  auto found = allBatches.find(material);
  return found != allBatches.end() && found->second->inFrame ? found->second.Get() : nullptr;
}

void CPRenderBlock::AddSceneObjectOf(const CPGameObject& object, CPMaterial* material) {
  IPSceneObject* scene = object.GetSceneObject();
  if (scene == nullptr) {
    return;
  }
  // Holding this reference keeps the object's own material alive until GetBatch has stored its
  // own.
  CPRef<CPMaterial> own;
  if (material == nullptr) {
    own = scene->GetMaterial();
    material = own.Get();
  }
  // Without a material there is nothing to draw it with.
  if (material == nullptr) {
    return;
  }
  GetBatch(material)->AddObject(CPRef<IPSceneObject>(scene));
}

void CPRenderBlock::AddObject(const CPRef<CPGameObject>& object) {
  if (!object || !object->visible) {
    return;
  }
  switch (object->renderKind) {
    case RENDER_KIND_LIGHT:
      // A light-kind node whose render object is not a CPLight adds nothing.
      if (CPLight* light = dynamic_cast<CPLight*>(object->renderObject.Get())) {
        const GfxLight* record = light->GetLight();
        CPRender* render = CPRender::GetInstance();
        if (record != nullptr && render != nullptr) {
          render->AddLight(*record);
        }
      }
      break;
    case RENDER_KIND_OBJECT:
    case RENDER_KIND_ANIMATED:
    case RENDER_KIND_SPRITE:
      AddSceneObjectOf(*object, nullptr);
      break;
    default:
      break;
  }
}

void CPRenderBlock::AddObjectWithMaterial(const CPRef<CPMaterial>& material, const CPRef<CPGameObject>& object) {
  // The material is checked here, so the object's own material is never used in its place.
  if (!object || !material || !object->visible || !object->castsShadow) {
    return;
  }
  switch (object->renderKind) {
    case RENDER_KIND_OBJECT:
    case RENDER_KIND_ANIMATED:
    case RENDER_KIND_SPRITE:
      AddSceneObjectOf(*object, material.Get());
      break;
    default:
      break;
  }
}

void CPRenderBlock::AddObjectTree(const CPRef<CPGameObject>& object) {
  AddObject(object);
  // An invisible node hides its whole subtree; a null node adds nothing and is not descended.
  if (object && object->visible) {
    for (const CPRef<CPGameObject>& child : object->children) {
      AddObjectTree(child);
    }
  }
}

void CPRenderBlock::AddObjectTreeWithMaterial(const CPRef<CPMaterial>& material, const CPRef<CPGameObject>& object) {
  AddObjectWithMaterial(material, object);
  if (object && object->visible) {
    for (const CPRef<CPGameObject>& child : object->children) {
      AddObjectTreeWithMaterial(material, child);
    }
  }
}

void CPRenderBlock::AddSceneObject(const CPRef<IPSceneObject>& object) {
  if (!object) {
    return;
  }
  CPRef<CPMaterial> material = object->GetMaterial();
  // A scene object without a material is dropped.
  if (material) {
    GetBatch(material.Get())->AddObject(object);
  }
}

void CPRenderBlock::Rebuild() {
  if (!rebuild) {
    return;
  }
  // Without buffers (no device, or lost) nothing can be written: the
  // batches stay out of the buffer and are not drawn this frame.
  rebuild = false;
  if (!vertexBuffer || !vertexBuffer->Begin(0, 0)) {
    return;
  }
  for (const Entry& entry : frameBatches) {
    if (!entry.batch->inBuffer) {
      vertexBuffer->AppendBlock(*entry.batch);
    }
  }
  vertexBuffer->End();
}

void CPRenderBlock::QueueBlocks() {
  if (CPRender* render = CPRender::GetInstance()) {
    render->AddBlockToRebuild(CPRef<CPRenderBlock>(this));
  }
  // Each continuation is queued with its batch's material, right after that batch.
  for (const Entry& entry : frameBatches) {
    entry.material->AddToQueue(entry.batch.Get());
    for (const CPRef<CPIVBlock>& more : entry.batch->continuations) {
      entry.material->AddToQueue(more.Get());
    }
  }
}

void CPRenderBlock::ClearFrame() {
  for (const Entry& entry : frameBatches) {
    entry.batch->ClearFrameState();
  }
  frameBatches.clear();
  rebuild = true;
}
