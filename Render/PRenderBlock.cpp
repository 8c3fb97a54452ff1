#include "Render/PRenderBlock.h"

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"

CPRenderBlock::~CPRenderBlock() {
  ClearFrame();
  allBatches.clear();
  materials.clear();
}

bool CPRenderBlock::Init(bool, int, int) {
  initialised = GetRenderDevice() != nullptr;
  return initialised;
}

CPIVBlock* CPRenderBlock::GetBatch(CPMaterial* material) {
  CPIVBlock* batch = nullptr;
  for (const Entry& entry : allBatches) {
    if (entry.material == material) {
      batch = entry.batch.Get();
      break;
    }
  }
  if (batch == nullptr) {
    batch = new CPIVBlock();
    allBatches.push_back(Entry{material, CPRef<CPIVBlock>(batch)});
    materials.emplace_back(material);
  }
  for (const Entry& entry : frameBatches) {
    if (entry.material == material) {
      return batch;
    }
  }
  frameBatches.push_back(Entry{material, CPRef<CPIVBlock>(batch)});
  return batch;
}

void CPRenderBlock::Rebuild() {
  if (!rebuild) {
    return;
  }
  rebuild = false;
}

void CPRenderBlock::QueueBlocks() {
  if (CPRender* render = CPRender::GetInstance()) {
    render->AddBlockToRebuild(CPRef<CPRenderBlock>(this));
  }
  for (const Entry& entry : frameBatches) {
    entry.material->AddToQueue(entry.batch.Get());
  }
}

void CPRenderBlock::ClearFrame() {
  for (const Entry& entry : frameBatches) {
    entry.batch->inBuffer = false;
    entry.batch->indexCount = 0;
    entry.batch->vertexCount = 0;
  }
  frameBatches.clear();
  rebuild = true;
}
