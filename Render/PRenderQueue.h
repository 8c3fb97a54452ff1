#pragma once
// The render queue's tree: layers in ascending number, effect nodes in a
// layer, texture nodes in an effect node, each texture node holding the
// material of its layer, effect and texture block. Nodes not used for more
// than 10 frames are removed while the queue is drawn.
#include <cstdint>
#include <unordered_map>

#include "Core/MMObject.h"
#include "Platform/Maths.h"
#include "Render/PCamera.h"
#include "Render/PEffect.h"
#include "Render/PMaterialManager.h"
#include "Render/PTexture.h"

// Live, added and deleted node counts, for every node and by kind.
struct RenderQueueStats {
  int live = 0;
  int added = 0;
  int deleted = 0;
  int textureLive = 0;
  int textureAdded = 0;
  int textureDeleted = 0;
  int effectLive = 0;
  int effectAdded = 0;
  int effectDeleted = 0;
  int layerLive = 0;
  int layerAdded = 0;
  int layerDeleted = 0;
};
extern RenderQueueStats renderQueueStats;

// Writes the twelve counters to the log, as DumpObjects shows them.
void LogRenderQueueStats();

enum class RenderNodeKind { Texture, Effect, Layer };

class CPRenderNode {
 public:
  explicit CPRenderNode(RenderNodeKind kind);
  ~CPRenderNode();
  CPRenderNode(const CPRenderNode&) = delete;
  CPRenderNode& operator=(const CPRenderNode&) = delete;

  uint32_t lastFrameUsed = 0xFFFFFFFFu;
  int count = 0;

 private:
  RenderNodeKind kind;
};

class CPTextureNode : public CPRenderNode {
 public:
  CPTextureNode() : CPRenderNode(RenderNodeKind::Texture) {}
  CPRef<CPTextureBlock> textureBlock;
  CPRef<CPMaterial> material;
};

class CPEffectNode : public CPRenderNode {
 public:
  CPEffectNode() : CPRenderNode(RenderNodeKind::Effect) {}
  CPRef<CPEffect> effect;
  std::unordered_map<CPTextureBlock*, CPTextureNode> textureNodes;
};

class CPLayerNode : public CPRenderNode {
 public:
  CPLayerNode() : CPRenderNode(RenderNodeKind::Layer) {}
  int layer = 0;
  CPRef<CPBaseCamera> camera;
  bool hasWorld = false;
  Mat4 world;
  std::unordered_map<CPEffect*, CPEffectNode> effectNodes;
};
