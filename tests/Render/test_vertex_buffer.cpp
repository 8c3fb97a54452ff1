// The shared dynamic buffer: its pairs, the per-pass limits, grouping of the
// objects drawn from their own buffers, and the index check.
#include <gtest/gtest.h>

#include <cstring>

#include "GeometryTestSupport.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PMeshBuffer.h"
#include "RenderTestSupport.h"

namespace {

// RenderFixture supplies the recording device and the material list used below.
class VertexBufferTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // Every node made by these tests shares this one material.
    material = materials->GetMaterial(30, "a.fx", {});
  }
  void TearDown() override {
    material = nullptr;
    // Mesh buffers are cached by name across tests. Clearing stops names such as "Rock" from
    // carrying into the next test.
    ClearMeshBufferCache();
    RenderFixture::TearDown();
  }

  // A batch holding the nodes' scene objects, as the render block fills it.
  CPRef<CPIVBlock> BatchOf(const std::vector<CPRef<CPGameObject>>& nodes) {
    CPRef<CPIVBlock> batch(new CPIVBlock());
    for (const CPRef<CPGameObject>& node : nodes) {
      // AddObject counts only objects drawn from the shared buffer; objects with buffers of their
      // own add no vertices.
      batch->AddObject(CPRef<IPSceneObject>(node->GetSceneObject()));
    }
    return batch;
  }

  std::vector<CPRef<CPGameObject>> Nodes(int count, int vertices) {
    std::vector<CPRef<CPGameObject>> nodes;
    for (int i = 0; i < count; ++i) {
      nodes.push_back(MakeMeshNode("n" + std::to_string(i), material, vertices));
    }
    return nodes;
  }

  CPRef<CPMaterial> material;
};

TEST_F(VertexBufferTest, StaticFormHasOnePairThatStays) {
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  device->ClearCalls();
  // Static form with zero capacities takes the defaults checked below: 65,536 vertices of 48 bytes
  // and 262,144 indices of 2 bytes.
  ASSERT_TRUE(buffer->Create(true, 0, 0));
  EXPECT_EQ(buffer->GetPairCount(), 1);
  // One vertex buffer and one index buffer: a single pair.
  EXPECT_EQ(device->CallsStartingWith("CreateBuffer").size(), 2u);
  EXPECT_EQ(device->buffers.at(buffer->GetVertexBuffer(0)).size(), 65536u * 48u);
  EXPECT_EQ(device->buffers.at(buffer->GetIndexBuffer(0)).size(), 262144u * 2u);
  for (const std::string& call : device->CallsStartingWith("CreateBuffer")) {
    EXPECT_EQ(call.find("dynamic"), std::string::npos) << "the static form is not dynamic: " << call;
  }
  // With one pair, Begin and End leave the current pair at 0.
  ASSERT_TRUE(buffer->Begin(0, 0));
  buffer->End();
  EXPECT_EQ(buffer->GetCurrentPair(), 0);
  EXPECT_FALSE(buffer->Create(true, 0, 0)) << "a second Create on live buffers is refused";
}

TEST_F(VertexBufferTest, DynamicFormAlternatesPairs) {
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  ASSERT_TRUE(buffer->Create(false, 0, 0));
  ASSERT_EQ(buffer->GetPairCount(), 2);
  std::vector<int> used;
  // Each Begin/End pass moves the dynamic form to its other pair, giving 0, 1, 0, 1.
  for (int pass = 0; pass < 4; ++pass) {
    used.push_back(buffer->GetCurrentPair());
    ASSERT_TRUE(buffer->Begin(0, 0));
    EXPECT_FALSE(buffer->Begin(0, 0)) << "Begin while locked fails";
    buffer->End();
  }
  EXPECT_EQ(used, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(VertexBufferTest, BlockThatWouldReachTheVertexLimitStartsTheNextPair) {
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  ASSERT_TRUE(buffer->Create(false, 0, 0));
  auto first = Nodes(13, 5000);  // 65,000 vertices
  auto second = Nodes(1, 536);   // 65,536 together: one too many
  CPRef<CPIVBlock> a = BatchOf(first);
  CPRef<CPIVBlock> b = BatchOf(second);
  ASSERT_TRUE(buffer->Begin(0, 0));
  buffer->AppendBlock(*a);
  buffer->AppendBlock(*b);
  buffer->End();
  // 13 x 5,000 = 65,000 vertices fit in pair 0. The 536 more would reach 65,536, and reaching it,
  // not only passing it, sends the block on.
  EXPECT_EQ(a->vertexBuffer, buffer->GetVertexBuffer(0));
  EXPECT_EQ(a->vertexCount, 65000);
  EXPECT_EQ(b->vertexBuffer, buffer->GetVertexBuffer(1)) << "the second block moved to the other pair";
  // The moved block begins pair 1 at vertex and index 0.
  EXPECT_EQ(b->baseVertex, 0);
  EXPECT_EQ(b->startIndex, 0);
  EXPECT_TRUE(a->inBuffer && b->inBuffer);
}

TEST_F(VertexBufferTest, BlockThatWouldReachTheIndexLimitStartsTheNextPair) {
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  ASSERT_TRUE(buffer->Create(false, 0, 0));
  auto heavy = Nodes(2, 3);
  for (const auto& node : heavy) {
    // Each node has three vertices, so only the 262,144 indices, equal to the index capacity, send
    // the second block on.
    MeshOf(node)->indices.assign(131072, 0);  // two of them: exactly 262,144 indices
  }
  CPRef<CPIVBlock> a = BatchOf({heavy[0]});
  CPRef<CPIVBlock> b = BatchOf({heavy[1]});
  ASSERT_TRUE(buffer->Begin(0, 0));
  buffer->AppendBlock(*a);
  buffer->AppendBlock(*b);
  buffer->End();
  EXPECT_EQ(a->indexBuffer, buffer->GetIndexBuffer(0));
  EXPECT_EQ(b->indexBuffer, buffer->GetIndexBuffer(1));
  EXPECT_EQ(b->startIndex, 0);
}

TEST_F(VertexBufferTest, OversizedBatchContinuesInFurtherPairsWithItsOwnRanges) {
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  ASSERT_TRUE(buffer->Create(false, 0, 0));
  // At 13 nodes of 5,000 per pair the ranges hold 13, 13 and 4 nodes.
  auto nodes = Nodes(30, 5000);  // 150,000 vertices: three passes
  CPRef<CPIVBlock> batch = BatchOf(nodes);
  ASSERT_TRUE(buffer->Begin(0, 0));
  buffer->AppendBlock(*batch);
  buffer->End();
  // The batch itself holds the first range; continuations hold the rest in order.
  ASSERT_EQ(batch->continuations.size(), 2u) << "two further ranges";
  // Pair 0 still holds the first range's data, so a third pass adds a pair instead of reusing it.
  EXPECT_EQ(buffer->GetPairCount(), 3) << "a third pass gets a third pair, not pair 0 again";
  std::vector<GfxHandle> seen{batch->vertexBuffer};
  int total = batch->vertexCount;
  for (const CPRef<CPIVBlock>& more : batch->continuations) {
    EXPECT_TRUE(more->inBuffer);
    EXPECT_EQ(more->baseVertex, 0) << "each further range starts its pair";
    for (GfxHandle earlier : seen) {
      EXPECT_NE(more->vertexBuffer, earlier) << "every range lies in a pair of its own";
    }
    seen.push_back(more->vertexBuffer);
    total += more->vertexCount;
  }
  EXPECT_EQ(total, 150000) << "every object written once";
  // Each range's indices name vertices of its own pair.
  const uint16_t* indices = buffer->GetPairIndices(2);
  const CPIVBlock& last = *batch->continuations[1];
  for (int i = 0; i < last.indexCount; ++i) {
    ASSERT_LT(indices[last.startIndex + i], last.vertexCount);
  }
}

TEST_F(VertexBufferTest, BufferedObjectsAreGroupedByMeshBuffer) {
  // Too big to be placed into the shared buffer.
  auto nodes = Nodes(3, CPRenderObject::kMostPlacedVertices + 1);
  ASSERT_TRUE(MeshOf(nodes[0])->MakeBuffered("Rock"));
  ASSERT_TRUE(MeshOf(nodes[1])->MakeBuffered("tree"));
  // Buffer names compare without case, so "Rock" and "ROCK" share one mesh buffer.
  ASSERT_TRUE(MeshOf(nodes[2])->MakeBuffered("ROCK"));
  EXPECT_EQ(MeshOf(nodes[0])->meshBuffer, MeshOf(nodes[2])->meshBuffer) << "names differ only in case";
  auto batched = Nodes(1, 4);
  CPRef<CPIVBlock> batch = BatchOf({nodes[0], nodes[1], batched[0], nodes[2]});
  // A 4-vertex node from MakeMeshNode carries 6 indices, as checked below.
  EXPECT_EQ(batch->vertexCount, 4) << "only the batched object counts";
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  ASSERT_TRUE(buffer->Create(false, 0, 0));
  ASSERT_TRUE(buffer->Begin(0, 0));
  buffer->AppendBlock(*batch);
  buffer->End();
  // Separate objects are grouped by mesh buffer in first-seen order. The rocks come together
  // first, ahead of the tree, though the tree was added between them.
  ASSERT_EQ(batch->separateObjects.size(), 3u);
  EXPECT_EQ(batch->separateObjects[0].Get(), nodes[0]->GetSceneObject());
  EXPECT_EQ(batch->separateObjects[1].Get(), nodes[2]->GetSceneObject()) << "the two rocks stand together";
  EXPECT_EQ(batch->separateObjects[2].Get(), nodes[1]->GetSceneObject());
  EXPECT_EQ(batch->vertexCount, 4);
  EXPECT_EQ(batch->indexCount, 6);
}

// A small object with a buffer of its own is written into the batch's range,
// placed by its world matrix, and costs no draw of its own; a big one, or
// one whose named buffer was made from another model, is still drawn apart.
TEST_F(VertexBufferTest, SmallObjectsWithBuffersOfTheirOwnArePlacedIntoTheSharedBuffer) {
  auto small = Nodes(1, 3);
  // Three vertices, moved 10 along x by its world matrix before being written.
  ASSERT_TRUE(MeshOf(small[0])->MakeBuffered("pebble"));
  MeshOf(small[0])->SetWorldMatrix(MatrixTranslation(10.0f, 0.0f, 0.0f));
  auto big = Nodes(1, CPRenderObject::kMostPlacedVertices + 1);
  ASSERT_TRUE(MeshOf(big[0])->MakeBuffered("boulder"));
  auto other = Nodes(1, 4);
  // "PEBBLE" finds the pebble's buffer by name, but that buffer was made from three vertices and
  // this node has four, so it is drawn apart.
  ASSERT_TRUE(MeshOf(other[0])->MakeBuffered("PEBBLE")) << "the pebble's buffer, made from three vertices";
  auto batched = Nodes(1, 4);
  CPRef<CPIVBlock> batch = BatchOf({small[0], big[0], other[0], batched[0]});
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  ASSERT_TRUE(buffer->Create(false, 0, 0));
  ASSERT_TRUE(buffer->Begin(0, 0));
  buffer->AppendBlock(*batch);
  buffer->End();
  ASSERT_EQ(batch->separateObjects.size(), 2u);
  EXPECT_EQ(batch->separateObjects[0].Get(), big[0]->GetSceneObject());
  EXPECT_EQ(batch->separateObjects[1].Get(), other[0]->GetSceneObject());
  EXPECT_EQ(batch->vertexCount, 3 + 4) << "the pebble, then the batched object";
  EXPECT_EQ(batch->indexCount, 3 + 6);
  const auto& vertices = buffer->GetPairVertices(0);
  const auto& indices = buffer->GetPairIndices(0);
  for (int i = 0; i < 3; ++i) {
    // Model vertex i has position.x = i and tex0.x = i * 0.25. Placement adds the translation to
    // the position only.
    EXPECT_FLOAT_EQ(vertices[static_cast<size_t>(i)].position.x, 10.0f + static_cast<float>(i)) << "placed, vertex " << i;
    EXPECT_FLOAT_EQ(vertices[static_cast<size_t>(i)].tex0.x, static_cast<float>(i) * 0.25f) << "the rest kept";
  }
  EXPECT_FLOAT_EQ(vertices[3].position.x, 0.0f) << "the batched object as it was";
  // The pebble's 0, 1, 2, then the batched quad's 0, 1, 2, 0, 2, 3 moved up by base 3.
  const std::vector<uint16_t> expected = {0, 1, 2, 3, 4, 5, 3, 5, 6};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(indices[i], expected[i]) << "index " << i;
  }
}

TEST_F(VertexBufferTest, MeshBufferCacheSharesByNameAndCountsPrimitives) {
  auto nodes = Nodes(2, 5);
  CPRenderObject* mesh = MeshOf(nodes[0]);
  // Seven indices make two whole triangles; the leftover index is not counted.
  mesh->indices.resize(7);
  const MeshBuffer* first = GetMeshBuffer("Box", mesh->modelVertices.data(), mesh->indices.data(), 5, 7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->primitiveCount, 2) << "7 indices make 2 triangles";
  // The name matches "Box" without case, so the cached buffer returns and the null arrays are
  // never read.
  const MeshBuffer* second = GetMeshBuffer("bOX", nullptr, nullptr, 0, 0);
  EXPECT_EQ(first, second) << "the second request's arrays are not used";
  EXPECT_EQ(GetMeshBuffer("empty", nullptr, nullptr, 0, 0), nullptr) << "an empty mesh gets no buffer";
  MeshOf(nodes[1])->modelVertices.clear();
  MeshOf(nodes[1])->indices.clear();
  EXPECT_FALSE(MeshOf(nodes[1])->MakeBuffered("hollow")) << "nor a render object without geometry";
  // A failed MakeBuffered leaves the object drawn from the shared buffer.
  EXPECT_EQ(MeshOf(nodes[1])->GetBuffered(), SCENE_BATCHED);
}

TEST_F(VertexBufferTest, IndexPastTheWrittenVerticesIsReported) {
  LogRecorder log;
  auto nodes = Nodes(1, 3);
  // Three vertices make 0..2 valid, so index 3 is one past the end and is reported once.
  MeshOf(nodes[0])->indices = {0, 1, 3};
  CPRef<CPIVBlock> batch = BatchOf(nodes);
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  ASSERT_TRUE(buffer->Create(false, 0, 0));
  ASSERT_TRUE(buffer->Begin(0, 0));
  buffer->AppendBlock(*batch);
  buffer->End();
  int reports = 0;
  for (const std::string& line : log.Lines()) {
    reports += line.find("ERROR IN INDICES") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(reports, 1) << "index 3 equals the 3 vertices written";
}

TEST_F(VertexBufferTest, LostDeviceDropsTheBuffersAndResetMakesThemAgain) {
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  // Dynamic form with 1,000 vertices and 3,000 indices per buffer. The reset must bring these
  // capacities back.
  ASSERT_TRUE(buffer->Create(false, 1000, 3000));
  ASSERT_TRUE(buffer->Begin(0, 0));
  // Losing the device while locked drops the lock and every handle.
  buffer->OnLostDevice();
  EXPECT_FALSE(buffer->IsLocked());
  EXPECT_EQ(buffer->GetVertexBuffer(0), 0u);
  EXPECT_EQ(buffer->GetIndexBuffer(1), 0u);
  EXPECT_FALSE(buffer->Begin(0, 0)) << "nothing to lock while lost";
  CPRef<CPIVBlock> batch = BatchOf(Nodes(1, 3));
  EXPECT_FALSE(buffer->AppendBlock(*batch)) << "nothing is written through a missing lock";
  EXPECT_FALSE(batch->inBuffer);
  // Recreation uses the stored form and capacities and starts again at pair 0.
  buffer->OnResetDevice();
  EXPECT_EQ(buffer->GetPairCount(), 2);
  EXPECT_EQ(device->buffers.at(buffer->GetVertexBuffer(1)).size(), 1000u * 48u) << "same form and capacities";
  EXPECT_EQ(buffer->GetCurrentPair(), 0);
}

TEST_F(VertexBufferTest, UnfilledReservedIndicesAreEmptyTriangles) {
  // A scene object that reserves more indices than it writes.
  class Short : public IPSceneObject {
   public:
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "Short"; }
    int GetBuffered() const override { return 0; }
    void SetBuffered(int) override {}
    int GetVertexCount() const override { return 3; }
    int GetIndexCount() const override { return 6; }
    void FillBuffers(Vertex48*, uint16_t* indices, uint16_t base) override {
      for (uint16_t i = 0; i < 3; ++i) {
        indices[i] = static_cast<uint16_t>(base + i);
      }
    }
    CPRef<CPMaterial> GetMaterial() const override { return CPRef<CPMaterial>(); }
    void SetMaterial(const CPRef<CPMaterial>&) override {}
  };
  // The 4-vertex node takes indices 0..5, so Short's base vertex is 4 and its slots are 6..11. It
  // writes 6..8 as 4, 5, 6. Slots 9..11 are filled with its base 4, forming empty triangles.
  auto nodes = Nodes(1, 4);
  CPRef<CPIVBlock> batch = BatchOf(nodes);
  batch->AddObject(CPRef<IPSceneObject>(new Short()));
  CPRef<CPIVertexBuffer> buffer(new CPIVertexBuffer());
  ASSERT_TRUE(buffer->Create(false, 0, 0));
  ASSERT_TRUE(buffer->Begin(0, 0));
  buffer->AppendBlock(*batch);
  buffer->End();
  const uint16_t* indices = buffer->GetPairIndices(0);
  EXPECT_EQ(indices[9], 4) << "an unwritten index points at the object's first vertex";
  EXPECT_EQ(indices[11], 4);
}

}  // namespace
