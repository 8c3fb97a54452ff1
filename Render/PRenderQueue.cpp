/*
 * Counts render queue nodes in the global renderQueueStats. Each node's constructor raises the
 * overall live and added counters and those of its kind, and its destructor lowers live and raises
 * deleted for the same kind. LogRenderQueueStats prints all twelve counters at log level 0.
 */
#include "Render/PRenderQueue.h"

#include "Core/Log.h"
#include "Render/PCamera.h"
#include "Render/PEffect.h"
#include "Render/PMaterialManager.h"
#include "Render/PTexture.h"

RenderQueueStats renderQueueStats;

// The kind is fixed at construction, so the destructor adjusts the same counters the constructor
// raised, and live stays equal to added minus deleted.
CPRenderNode::CPRenderNode(RenderNodeKind kind) : kind(kind) {
  ++renderQueueStats.live;
  ++renderQueueStats.added;
  // Every enum value has a case, so no node goes uncounted by kind.
  switch (kind) {
    case RenderNodeKind::Texture:
      ++renderQueueStats.textureLive;
      ++renderQueueStats.textureAdded;
      break;
    case RenderNodeKind::Effect:
      ++renderQueueStats.effectLive;
      ++renderQueueStats.effectAdded;
      break;
    case RenderNodeKind::Layer:
      ++renderQueueStats.layerLive;
      ++renderQueueStats.layerAdded;
      break;
  }
}

CPRenderNode::~CPRenderNode() {
  --renderQueueStats.live;
  ++renderQueueStats.deleted;
  switch (kind) {
    case RenderNodeKind::Texture:
      --renderQueueStats.textureLive;
      ++renderQueueStats.textureDeleted;
      break;
    case RenderNodeKind::Effect:
      --renderQueueStats.effectLive;
      ++renderQueueStats.effectDeleted;
      break;
    case RenderNodeKind::Layer:
      --renderQueueStats.layerLive;
      ++renderQueueStats.layerDeleted;
      break;
  }
}

void LogRenderQueueStats() {
  const RenderQueueStats& s = renderQueueStats;
  LOG_PRINT(0, "Render nodes - %d\n", s.live);
  LOG_PRINT(0, "Added render nodes - %d\n", s.added);
  // The blank lines after each deleted count separate the overall, texture, effect and layer
  // groups.
  LOG_PRINT(0, "Deleted render nodes - %d\n\n\n", s.deleted);
  LOG_PRINT(0, "texture nodes - %d\n", s.textureLive);
  LOG_PRINT(0, "Added texture nodes - %d\n", s.textureAdded);
  LOG_PRINT(0, "Deleted texture nodes - %d\n\n\n", s.textureDeleted);
  LOG_PRINT(0, "effect nodes - %d\n", s.effectLive);
  LOG_PRINT(0, "Added effect nodes - %d\n", s.effectAdded);
  LOG_PRINT(0, "Deleted effect nodes - %d\n\n\n", s.effectDeleted);
  LOG_PRINT(0, "layer nodes - %d\n", s.layerLive);
  LOG_PRINT(0, "Added layer nodes - %d\n", s.layerAdded);
  LOG_PRINT(0, "Deleted layer nodes - %d\n\n\n", s.layerDeleted);
}
