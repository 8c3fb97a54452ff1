// Mesh files (plain and "p3d") and frame files: what the writers produce the
// readers give back, the layout of the records the content tools rely on, and
// damaged files (cut short, huge or negative counts, names without an end,
// trees too deep, indices past the vertices) refused without a crash or a
// large allocation; and the demo models as the game and its physics need them,
// with the car's texture atlas they draw from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "Render/PAnimationFile.h"
#include "Render/PMeshFile.h"
#include "Render/PMeshFileWriter.h"
#include "TestSupport.h"
#include "tools/meshtool/DemoModels.h"

namespace {

// Normal +z, a fixed colour, and tex0 equal to the position's x and y, so vertices differ only by
// where they stand and any mix-up shows in their bytes.
Vertex48 MakeVertex(float x, float y, float z) {
  Vertex48 v;
  v.position = {x, y, z};
  v.normal = {0.0f, 0.0f, 1.0f};
  v.diffuse = 0xFF102030u;
  v.tex0 = {x, y};
  return v;
}

// For a triangle at offset 0, (b − a) × (c − a) = (1, 0, 0) × (0, 1, 0) = (0, 0, 1), along the
// corners' normal; the offset moves the triangle along x, so each triangle's vertex bytes are
// unique.
std::vector<Vertex48> Triangle(float offset) {
  return {MakeVertex(offset, 0, 0), MakeVertex(offset + 1, 0, 0), MakeVertex(offset, 1, 0)};
}

bool SameVertices(const std::vector<Vertex48>& a, const std::vector<Vertex48>& b) {
  // Compared byte for byte, so a float changed by rounding, or 0 turned into −0, counts as
  // different; memcmp is not called for two empty vectors, whose data() may be null.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex48)) == 0);
}

// A shape of the given kind and sizes with a pose shared by every shape: position (1, 2, 3), a
// rotation whose squares sum to 0.36 + 0.64 = 1, diameter 0.5 and mass 150.
ShapeRecord MakeShape(int kind, float a, float b, float c) {
  ShapeRecord shape;
  shape.kind = kind;
  shape.sizeA = a;
  shape.sizeB = b;
  shape.sizeC = c;
  shape.position = {1, 2, 3};
  shape.rotation = {0.0f, 0.0f, 0.6f, 0.8f};
  shape.diameter = 0.5f;
  shape.mass = 150.0f;
  return shape;
}

// A root with two children, the first of which has a child of its own.
MeshFile PlainMeshFixture() {
  // Built in the order the file stores it, depth first: Body, then fr with hub under it, then
  // door. Only Body and fr carry triangles, and only Body has a box.
  MeshFile mesh;
  MeshNode root;
  root.name = "Body";
  root.vertices = Triangle(0);
  root.indices = {0, 1, 2};
  root.boxes.push_back({{0, 0, 1, 1}, {2, 3, 4, 0}});
  MeshNode wheel;
  wheel.name = "fr";
  wheel.vertices = Triangle(5);
  wheel.indices = {0, 2, 1};
  MeshNode hub;
  hub.name = "hub";
  wheel.children.push_back(hub);
  MeshNode door;
  door.name = "door";
  root.children.push_back(wheel);
  root.children.push_back(door);
  mesh.meshNodes.push_back(root);
  return mesh;
}

MeshFile StaticMeshFixture() {
  MeshFile mesh;
  // isStatic selects the p3d layout. The node carries a pose, a physics record and three shapes,
  // the last of kind 9, which the round trip uses as a kind that has to survive unread.
  mesh.isStatic = true;
  StaticNode node;
  node.name = "crate";
  node.position = {4, 5, 6};
  node.orientation = {0.0f, 0.0f, 0.6f, 0.8f};
  node.physics = MakeShape(0, 2, 1, 4);
  node.vertices = Triangle(0);
  node.indices = {0, 1, 2};
  node.shapes = {MakeShape(0, 2, 1, 4), MakeShape(1, 1, 3, 1), MakeShape(9, 1, 1, 1)};
  StaticNode lid;
  lid.name = "lid";
  node.children.push_back(lid);
  mesh.staticNodes.push_back(node);
  return mesh;
}

// count frames, the i-th being the triangle moved i along x, so each frame's vertices are distinct
// and a lost or swapped frame is caught.
AnimationData Frames(int count, float units, float offset) {
  AnimationData data;
  data.frameTimeUnits = units;
  for (int i = 0; i < count; ++i) {
    data.frames.push_back({Triangle(offset + static_cast<float>(i)), {0, 1, 2}});
  }
  return data;
}

// The root has three frames, arm two and gun one, at offsets 0, 10 and 20, so no two nodes share
// vertex bytes.
FrameFile FrameFixture() {
  FrameFile file;
  file.root.name = "Enemy";
  file.root.physics = MakeShape(0, 1, 2, 1);
  file.root.bounding = MakeShape(0, 1, 2, 1);
  file.root.animation = Frames(3, 80.0f, 0.0f);
  file.root.shapes = {MakeShape(1, 1, 2, 1)};
  AnimatedNode arm;
  arm.name = "arm";
  arm.animation = Frames(2, 80.0f, 10.0f);
  AnimatedNode gun;
  gun.name = "gun";
  gun.animation = Frames(1, 80.0f, 20.0f);
  file.root.children = {arm, gun};
  return file;
}

// Exact equality: a round trip must return every float unchanged.
void ExpectSameShape(const ShapeRecord& a, const ShapeRecord& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.sizeA, b.sizeA);
  EXPECT_EQ(a.sizeB, b.sizeB);
  EXPECT_EQ(a.sizeC, b.sizeC);
  EXPECT_EQ(a.position, b.position);
  EXPECT_EQ(a.rotation, b.rotation);
  EXPECT_EQ(a.diameter, b.diameter);
  EXPECT_EQ(a.mass, b.mass);
}

// Recurses through the children in order; of the shapes, only their number is compared.
void ExpectSameAnimated(const AnimatedNode& a, const AnimatedNode& b) {
  EXPECT_EQ(a.name, b.name);
  ExpectSameShape(a.physics, b.physics);
  ExpectSameShape(a.bounding, b.bounding);
  EXPECT_EQ(a.animation.frameTimeUnits, b.animation.frameTimeUnits);
  ASSERT_EQ(a.animation.frames.size(), b.animation.frames.size()) << a.name;
  for (size_t i = 0; i < a.animation.frames.size(); ++i) {
    EXPECT_TRUE(SameVertices(a.animation.frames[i].vertices, b.animation.frames[i].vertices)) << a.name << i;
    EXPECT_EQ(a.animation.frames[i].indices, b.animation.frames[i].indices);
  }
  ASSERT_EQ(a.shapes.size(), b.shapes.size());
  ASSERT_EQ(a.children.size(), b.children.size());
  for (size_t i = 0; i < a.children.size(); ++i) {
    ExpectSameAnimated(a.children[i], b.children[i]);
  }
}

// Writes value over four bytes in the host's byte order; the ASSERT fails the test and returns
// from this helper if the offset runs past the end.
void PutInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  ASSERT_LE(offset + 4, bytes.size());
  std::memcpy(bytes.data() + offset, &value, 4);
}

// 'm' reads the plain layout, 's' the p3d layout, and any other letter a frame file; the parsed
// result is discarded, since only success and the error text matter.
bool ParseAs(const std::vector<uint8_t>& bytes, char kind, std::string& error) {
  MeshFile mesh;
  FrameFile frames;
  switch (kind) {
    case 'm':
      return ParseMeshFile(bytes.data(), bytes.size(), false, mesh, error);
    case 's':
      return ParseMeshFile(bytes.data(), bytes.size(), true, mesh, error);
    default:
      return ParseFrameFile(bytes.data(), bytes.size(), frames, error);
  }
}

TEST(MeshFile, PlainMeshRoundTripKeepsTheTreeInFileOrder) {
  const MeshFile written = PlainMeshFixture();
  const std::vector<uint8_t> bytes = WriteMeshFile(written);
  MeshFile read;
  std::string error;
  ASSERT_TRUE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error)) << error;
  ASSERT_EQ(read.meshNodes.size(), 1u);
  const MeshNode& root = read.meshNodes[0];
  EXPECT_EQ(root.name, "Body") << "names are kept as stored; the loader lower-cases them";
  EXPECT_TRUE(SameVertices(root.vertices, written.meshNodes[0].vertices));
  EXPECT_EQ(root.indices, (std::vector<uint16_t>{0, 1, 2}));
  ASSERT_EQ(root.boxes.size(), 1u);
  EXPECT_EQ(root.boxes[0].centre, (Vec4{0, 0, 1, 1}));
  EXPECT_EQ(root.boxes[0].halfExtents, (Vec4{2, 3, 4, 0}));
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].name, "fr");
  EXPECT_EQ(root.children[0].indices, (std::vector<uint16_t>{0, 2, 1}));
  ASSERT_EQ(root.children[0].children.size(), 1u);
  EXPECT_EQ(root.children[0].children[0].name, "hub");
  EXPECT_EQ(root.children[1].name, "door");
  EXPECT_FALSE(read.hasTrailer) << "a file that ends after its nodes has no trailer";
}

// A damaged file whose node holds indices beyond its last whole triangle
// keeps the whole triangles only: batched with others, the leftovers would
// shift every triangle drawn after them.
TEST(MeshFile, IndicesBeyondTheLastWholeTriangleAreDropped) {
  // Whole triangles are the stored count rounded down to a multiple of three: 6 keeps 6, 7 and 8
  // keep 6, and 2 keeps 0.
  const struct {
    std::vector<uint16_t> stored;
    size_t kept;
  } cases[] = {{{0, 1, 2, 0, 2, 1}, 6}, {{0, 1, 2, 0, 2, 1, 1}, 6}, {{0, 1, 2, 0, 2, 1, 1, 2}, 6}, {{0, 1}, 0}};
  for (const auto& c : cases) {
    MeshFile written = PlainMeshFixture();
    written.meshNodes[0].indices = c.stored;
    const std::vector<uint8_t> bytes = WriteMeshFile(written);
    MeshFile read;
    std::string error;
    ASSERT_TRUE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error)) << error;
    EXPECT_EQ(read.meshNodes[0].indices.size(), c.kept) << c.stored.size() << " stored";
    // The next node, fr, still reads as stored, so the dropped indices were consumed from the file
    // rather than left for the next record.
    EXPECT_EQ(read.meshNodes[0].children[0].indices, (std::vector<uint16_t>{0, 2, 1})) << "the next node is whole";
  }
}

TEST(MeshFile, RecordsSitAtTheirDocumentedOffsets) {
  MeshFile mesh;
  MeshNode node;
  node.name = "n";
  node.vertices = {MakeVertex(7, 8, 9)};
  node.indices = {0};
  mesh.meshNodes.push_back(node);
  const std::vector<uint8_t> bytes = WriteMeshFile(mesh);
  // An 8-byte header, then the node: a leading int, a 260-byte name, the vertex count with one
  // 48-byte vertex, the index count with one 2-byte index, the box count and the child count, 338
  // bytes in all with no trailer.
  ASSERT_EQ(bytes.size(), 8u + 4 + 260 + 4 + 48 + 4 + 2 + 4 + 4);
  int32_t nodeCount = 0;
  std::memcpy(&nodeCount, bytes.data() + 4, 4);
  EXPECT_EQ(nodeCount, 1);
  EXPECT_EQ(bytes[12], 'n') << "the name field starts after the record's leading int";
  int32_t vertexCount = 0;
  // The vertex count follows the leading int and the name: 8 + 4 + 260 = 272.
  std::memcpy(&vertexCount, bytes.data() + 8 + 264, 4);
  EXPECT_EQ(vertexCount, 1);
  float x = 0.0f;
  // The vertex starts at 276, and its first float is the position's x.
  std::memcpy(&x, bytes.data() + 8 + 268, 4);
  EXPECT_EQ(x, 7.0f) << "vertices follow their count as 48-byte records";
}

TEST(MeshFile, StaticMeshRoundTripKeepsPoseAndShapesAsStored) {
  const MeshFile written = StaticMeshFixture();
  const std::vector<uint8_t> bytes = WriteMeshFile(written);
  MeshFile read;
  std::string error;
  ASSERT_TRUE(ParseMeshFile(bytes.data(), bytes.size(), true, read, error)) << error;
  ASSERT_EQ(read.staticNodes.size(), 1u);
  const StaticNode& node = read.staticNodes[0];
  EXPECT_EQ(node.position, (Vec3{4, 5, 6}));
  EXPECT_EQ(node.orientation, (Quat{0.0f, 0.0f, 0.6f, 0.8f})) << "the loader negates x, y, z; the reader does not";
  ExpectSameShape(node.physics, written.staticNodes[0].physics);
  EXPECT_EQ(node.physics.mass, 150.0f) << "mass stays in the file's hundredths";
  ASSERT_EQ(node.shapes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ExpectSameShape(node.shapes[i], written.staticNodes[0].shapes[i]);
  }
  EXPECT_EQ(node.shapes[2].kind, 9) << "unknown shape kinds are kept for the loader to skip";
  ASSERT_EQ(node.children.size(), 1u);
  EXPECT_EQ(node.children[0].name, "lid");
}

TEST(MeshFile, TrailerMatricesAreReadColumnByColumnWithLowerCaseNames) {
  MeshFile mesh = PlainMeshFixture();
  mesh.hasTrailer = true;
  NamedTransform transform;
  transform.name = "Wheel_FR";
  // Raw column order in the file: (m11 m21 m31 m41) (m12 m22 m32 m42) (m13 m23 m33 m43).
  std::vector<uint8_t> bytes = WriteMeshFile(mesh);
  // A trailer of one transform: the count, the name as the writer stores strings, then the floats
  // 1..12, so each matrix entry shows which float it came from.
  CPBinaryWriter trailer;
  trailer.WriteInt(1);
  trailer.WriteString(transform.name);
  for (int i = 1; i <= 12; ++i) {
    trailer.WriteFloat(static_cast<float>(i));
  }
  // The fixture was written with an empty trailer: count 0. Replace it.
  bytes.resize(bytes.size() - 4);
  bytes.insert(bytes.end(), trailer.GetBytes().begin(), trailer.GetBytes().end());
  MeshFile read;
  std::string error;
  ASSERT_TRUE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error)) << error;
  ASSERT_TRUE(read.hasTrailer);
  ASSERT_EQ(read.transforms.size(), 1u);
  EXPECT_EQ(read.transforms[0].name, "wheel_fr");
  const Mat4& m = read.transforms[0].matrix;
  EXPECT_EQ(m.m[0][0], 1.0f);
  EXPECT_EQ(m.m[1][0], 2.0f);
  EXPECT_EQ(m.m[3][0], 4.0f) << "the first four floats are the first column";
  // Float 5 opens the second column at m[0][1], and float 12 closes the third column at m[3][2].
  EXPECT_EQ(m.m[0][1], 5.0f);
  EXPECT_EQ(m.m[3][2], 12.0f);
  EXPECT_EQ(m.m[3][3], 1.0f) << "the fourth column is (0, 0, 0, 1)";
  EXPECT_EQ(m.m[0][3], 0.0f);

  // And the writer produces exactly those bytes.
  MeshFile again = PlainMeshFixture();
  again.hasTrailer = true;
  again.transforms = read.transforms;
  // The read transform carries the lower-cased name; putting back the stored spelling must make
  // the writer repeat the file byte for byte.
  again.transforms[0].name = transform.name;
  EXPECT_EQ(WriteMeshFile(again), bytes);
}

TEST(MeshFile, FrameFileRoundTripWithVariableLengthAnimationData) {
  const FrameFile written = FrameFixture();
  const std::vector<uint8_t> bytes = WriteFrameFile(written);
  FrameFile read;
  std::string error;
  ASSERT_TRUE(ParseFrameFile(bytes.data(), bytes.size(), read, error)) << error;
  ExpectSameAnimated(read.root, written.root);
}

TEST(MeshFile, LaterFrameFileWithAChildTheFirstLacksStillParsesWhole) {
  // A child whose record the model's tree has no node for must be skipped by
  // the loader; since its animation data has variable length it can only be
  // skipped by reading it, so the sibling after it must come out intact.
  FrameFile later = FrameFixture();
  AnimatedNode ghost;
  ghost.name = "Ghost";
  ghost.animation = Frames(4, 80.0f, 30.0f);
  ghost.children.push_back(AnimatedNode{});
  // Ghost goes between arm and gun, with four frames and a child of its own, so gun's record
  // starts only after all of Ghost's variable-length data.
  later.root.children.insert(later.root.children.begin() + 1, ghost);
  const std::vector<uint8_t> bytes = WriteFrameFile(later);
  FrameFile read;
  std::string error;
  ASSERT_TRUE(ParseFrameFile(bytes.data(), bytes.size(), read, error)) << error;
  ASSERT_EQ(read.root.children.size(), 3u);
  // Gun is now third and must still hold its single frame at offset 20.
  EXPECT_EQ(read.root.children[2].name, "gun");
  EXPECT_TRUE(SameVertices(read.root.children[2].animation.frames[0].vertices, Triangle(20.0f)));
}

TEST(MeshFile, EveryTruncationIsRefused) {
  struct Case {
    const char* what;
    char kind;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"plain mesh", 'm', WriteMeshFile(PlainMeshFixture())},
      {"p3d mesh", 's', WriteMeshFile(StaticMeshFixture())},
      {"frame file", 'f', WriteFrameFile(FrameFixture())},
  };
  for (const Case& c : cases) {
    // Every prefix, from 0 bytes up to one byte short of the whole file, must be refused with a
    // message, so stopping at any record boundary is caught.
    for (size_t length = 0; length < c.bytes.size(); ++length) {
      std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(length));
      std::string error;
      EXPECT_FALSE(ParseAs(cut, c.kind, error)) << c.what << " cut to " << length << " bytes was accepted";
      EXPECT_FALSE(error.empty()) << c.what << " gives a reason";
    }
  }
}

TEST(MeshFile, HugeAndNegativeCountsAreRefused) {
  // Single empty nodes, so that every count's offset is fixed.
  MeshFile plain;
  // A default node has no vertices, indices, boxes or children, so each count sits right after the
  // one before it: 272, 276, 280 and 284 in the plain layout, and the trailer count at 288 where
  // the node ends.
  plain.meshNodes.push_back(MeshNode{});
  MeshFile withTrailer = plain;
  withTrailer.hasTrailer = true;
  withTrailer.transforms.push_back(NamedTransform{"t", Mat4()});
  MeshFile posed;
  posed.isStatic = true;
  posed.staticNodes.push_back(StaticNode{});
  FrameFile frames;
  FrameFile oneFrame;
  oneFrame.root.animation = Frames(1, 80.0f, 0.0f);
  struct Case {
    const char* what;
    char kind;
    std::vector<uint8_t> bytes;
    size_t offset;
  };
  // With one frame, offset 408 no longer holds the shape count but that frame's vertex count,
  // since the frame record comes first.
  const Case cases[] = {
      {"node count", 'm', WriteMeshFile(plain), 4},
      {"vertex count", 'm', WriteMeshFile(plain), 272},
      {"index count", 'm', WriteMeshFile(plain), 276},
      {"box count", 'm', WriteMeshFile(plain), 280},
      {"child count", 'm', WriteMeshFile(plain), 284},
      {"trailer count", 'm', WriteMeshFile(withTrailer), 288},
      {"trailer name length", 'm', WriteMeshFile(withTrailer), 292},
      {"p3d vertex count", 's', WriteMeshFile(posed), 352},
      {"p3d index count", 's', WriteMeshFile(posed), 356},
      {"p3d shape count", 's', WriteMeshFile(posed), 360},
      {"p3d child count", 's', WriteMeshFile(posed), 364},
      {"frame count", 'f', WriteFrameFile(frames), 400},
      {"frame shape count", 'f', WriteFrameFile(frames), 408},
      {"frame child count", 'f', WriteFrameFile(frames), 412},
      {"frame vertex count", 'f', WriteFrameFile(oneFrame), 408},
  };
  for (const Case& c : cases) {
    std::string error;
    // Each file must parse untouched, so any refusal below comes from the changed count alone.
    ASSERT_TRUE(ParseAs(c.bytes, c.kind, error)) << c.what << ": the fixture itself must be valid: " << error;
    // Each value goes into a fresh copy: the positive ones are far more than the bytes that follow
    // could hold, and the negative ones are no counts at all.
    for (int32_t value : {INT32_MAX, 0x40000000, 0x05555556, -1, INT32_MIN}) {
      std::vector<uint8_t> bytes = c.bytes;
      PutInt(bytes, c.offset, value);
      EXPECT_FALSE(ParseAs(bytes, c.kind, error)) << c.what << " " << value << " was accepted";
    }
  }
}

TEST(MeshFile, NamesAreBoundedByTheirField) {
  MeshFile mesh;
  mesh.meshNodes.push_back(MeshNode{});
  mesh.meshNodes[0].name = std::string(259, 'a');
  std::vector<uint8_t> bytes = WriteMeshFile(mesh);
  MeshFile read;
  std::string error;
  ASSERT_TRUE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error)) << error;
  EXPECT_EQ(read.meshNodes[0].name.size(), 259u) << "259 bytes and the NUL fill the field";

  // Byte 12 + 259 is the last byte of the name field, where the writer put the NUL; an 'a' there
  // leaves 260 bytes with no end.
  bytes[12 + 259] = 'a';
  EXPECT_FALSE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error))
      << "a name field of 260 bytes without a NUL is not a name";

  MeshFile named;
  named.hasTrailer = true;
  // Trailer names carry a length of their own, so 261 characters are written without trouble; the
  // reader must still refuse them.
  named.transforms.push_back(NamedTransform{std::string(261, 'b'), Mat4()});
  bytes = WriteMeshFile(named);
  EXPECT_FALSE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error))
      << "trailer names are bounded like node names";
}

TEST(MeshFile, IndicesPastTheVerticesAreRefused) {
  MeshFile mesh = PlainMeshFixture();
  mesh.meshNodes[0].indices = {0, 1, 3};
  std::vector<uint8_t> bytes = WriteMeshFile(mesh);
  MeshFile read;
  std::string error;
  EXPECT_FALSE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error)) << "index 3 of 3 vertices";

  FrameFile frames = FrameFixture();
  // children[1] is gun, whose single frame has three vertices, so 7 lies past them.
  frames.root.children[1].animation.frames[0].indices = {0, 1, 7};
  bytes = WriteFrameFile(frames);
  FrameFile readFrames;
  EXPECT_FALSE(ParseFrameFile(bytes.data(), bytes.size(), readFrames, error)) << "frames are checked too";
}

// The physics takes shape and physics records as they stand, so a value that
// is not a number is refused with the file.
TEST(MeshFile, ShapeRecordsWithValuesThatAreNotNumbersAreRefused) {
  const float bad[] = {NAN, INFINITY, -INFINITY};
  // Each case spoils one field of the p3d node with each of NaN, +∞ and −∞, and the refusal's
  // message must mention finiteness.
  const struct {
    const char* field;
    void (*spoil)(StaticNode&, float);
  } cases[] = {
      {"the physics record's size", [](StaticNode& node, float v) { node.physics.sizeB = v; }},
      {"the physics record's mass", [](StaticNode& node, float v) { node.physics.mass = v; }},
      {"a shape's rotation", [](StaticNode& node, float v) { node.shapes[1].rotation.w = v; }},
      {"a shape's diameter", [](StaticNode& node, float v) { node.shapes[0].diameter = v; }},
  };
  for (const auto& c : cases) {
    for (const float value : bad) {
      MeshFile mesh = StaticMeshFixture();
      c.spoil(mesh.staticNodes[0], value);
      const std::vector<uint8_t> bytes = WriteMeshFile(mesh);
      MeshFile read;
      std::string error;
      EXPECT_FALSE(ParseMeshFile(bytes.data(), bytes.size(), true, read, error)) << c.field << " " << value;
      EXPECT_NE(error.find("finite"), std::string::npos) << c.field << ": " << error;
    }
  }
  FrameFile frames = FrameFixture();
  frames.root.bounding.position.y = NAN;
  const std::vector<uint8_t> bytes = WriteFrameFile(frames);
  FrameFile readFrames;
  std::string error;
  EXPECT_FALSE(ParseFrameFile(bytes.data(), bytes.size(), readFrames, error)) << "a frame file's records too";
}

TEST(MeshFile, TreesDeeperThanTheLimitAreRefused) {
  // A chain of depth nodes, each the only child of the next: depth 1 is a lone root, and the loop
  // wraps the chain in a new parent depth − 1 times.
  auto chain = [](int depth) {
    MeshNode root;
    for (int i = 0; i < depth - 1; ++i) {
      MeshNode parent;
      parent.children.push_back(std::move(root));
      root = std::move(parent);
    }
    MeshFile mesh;
    mesh.meshNodes.push_back(std::move(root));
    return WriteMeshFile(mesh);
  };
  MeshFile read;
  std::string error;
  std::vector<uint8_t> bytes = chain(kMaxMeshNodeDepth);
  EXPECT_TRUE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error)) << error;
  bytes = chain(kMaxMeshNodeDepth + 1);
  EXPECT_FALSE(ParseMeshFile(bytes.data(), bytes.size(), false, read, error));
}

TEST(MeshFile, StaticNamesEndInP3dInAnyCase) {
  const struct {
    const char* name;
    bool isStatic;
  } cases[] = {{"house.p3d", true},  {"HOUSE.P3D", true}, {"p3d", true},
               {"house.msh", false}, {"3d", false},       {"", false}};
  // The suffix decides, in any letter case: "p3d" with nothing before it counts, while "3d" and
  // the empty name do not.
  for (const auto& c : cases) {
    EXPECT_EQ(IsStaticMeshName(c.name), c.isStatic) << c.name;
  }
}

TEST(MeshFile, LoadingGoesThroughTheGameFiles) {
  ScratchFolder folder;
  LogRecorder log;
  // Written with forward slashes and loaded below by game paths with backslashes, which must name
  // the same files.
  folder.WriteBytes("Data/Meshes/box.msh", WriteMeshFile(PlainMeshFixture()));
  folder.WriteBytes("Data/Meshes/crate.p3d", WriteMeshFile(StaticMeshFixture()));
  folder.WriteBytes("Data/Meshes/enemy.frm", WriteFrameFile(FrameFixture()));
  std::vector<uint8_t> broken = WriteFrameFile(FrameFixture());
  // Half of a valid frame file, a cut the parser refuses, so LoadFrameFile must fail and write the
  // file's name to the log.
  broken.resize(broken.size() / 2);
  folder.WriteBytes("Data/Meshes/broken.frm", broken);

  MeshFile mesh;
  EXPECT_TRUE(LoadMeshFile("Data\\Meshes\\box.msh", mesh));
  EXPECT_FALSE(mesh.isStatic);
  EXPECT_TRUE(LoadMeshFile("Data\\Meshes\\crate.p3d", mesh));
  EXPECT_TRUE(mesh.isStatic) << "the p3d layout follows from the name";
  EXPECT_EQ(mesh.staticNodes.size(), 1u);
  FrameFile frames;
  EXPECT_TRUE(LoadFrameFile("Data\\Meshes\\enemy.frm", frames));
  EXPECT_FALSE(LoadMeshFile("Data\\Meshes\\missing.msh", mesh));
  EXPECT_FALSE(LoadFrameFile("Data\\Meshes\\broken.frm", frames));
  EXPECT_TRUE(log.Contains("broken.frm")) << "a damaged file is named in the log";
}

TEST(MeshFile, TheDemoModelsLoadWithWhatTheGameNeeds) {
  ScratchFolder folder;
  ASSERT_TRUE(demo_models::WriteDemo("Data"));
  // The p3d models of the physics demo: one root node whose physics record
  // and one collision box are the demo's body, in the file's units (mass in
  // hundredths, a box's z at its bottom).
  const struct {
    const char* file;
    const char* root;
    float width;
    float length;
    float height;
    float bottom;
    float mass;
  } models[] = {
      {"demo_car.p3d", "car", DEMO_CAR_WIDTH, DEMO_CAR_LENGTH, DEMO_CAR_HEIGHT, DEMO_CAR_BOTTOM, DEMO_CAR_MASS},
      {"demo_box.p3d", "box", DEMO_BOX_SIZE, DEMO_BOX_SIZE, DEMO_BOX_SIZE, -0.5f * DEMO_BOX_SIZE, DEMO_BOX_MASS},
      {"demo_platform.p3d", "platform", DEMO_PLATFORM_SIZE, DEMO_PLATFORM_SIZE, DEMO_PLATFORM_THICKNESS,
       -0.5f * DEMO_PLATFORM_THICKNESS, DEMO_PLATFORM_MASS},
  };
  for (const auto& model : models) {
    SCOPED_TRACE(model.file);
    MeshFile mesh;
    ASSERT_TRUE(LoadMeshFile(std::string("Data\\Meshes\\") + model.file, mesh)) << "the demo writes it";
    ASSERT_EQ(mesh.staticNodes.size(), 1u) << "one root node";
    const StaticNode& root = mesh.staticNodes[0];
    EXPECT_EQ(root.name, model.root) << "the description's section names it";
    EXPECT_FALSE(root.vertices.empty()) << "the root is drawn";
    // The file holds the mass in hundredths, so a demo mass m reads as 100 × m.
    EXPECT_NEAR(root.physics.mass, model.mass * 100.0f, 1e-3f) << "the record holds the mass in hundredths";
    ASSERT_EQ(root.shapes.size(), 1u) << "one collision shape";
    // The physics record and the single collision shape must both describe the same box.
    for (const ShapeRecord* box : {&root.physics, &root.shapes[0]}) {
      const bool isPhysics = box == &root.physics;
      SCOPED_TRACE(isPhysics ? "physics record" : "collision shape");
      EXPECT_EQ(box->kind, 0) << "a box";
      EXPECT_FLOAT_EQ(box->sizeA, model.width) << "A runs along x";
      EXPECT_FLOAT_EQ(box->sizeB, model.height) << "B is the height, along z";
      EXPECT_FLOAT_EQ(box->sizeC, model.length) << "C runs along y";
      EXPECT_FLOAT_EQ(box->position.z, model.bottom) << "a box record's z is its bottom";
      EXPECT_EQ(box->position.x, 0.0f) << "centred across";
      EXPECT_EQ(box->position.y, 0.0f) << "centred along";
    }
  }

  MeshFile car;
  ASSERT_TRUE(LoadMeshFile("Data\\Meshes\\demo_car.p3d", car));
  ASSERT_EQ(car.staticNodes.size(), 1u);
  const StaticNode& body = car.staticNodes[0];
  std::vector<std::string> wheels;
  for (const StaticNode& child : body.children) {
    wheels.push_back(child.name);
    EXPECT_EQ(child.physics.mass, 0.0f) << child.name << ": a wheel is no body of its own";
    EXPECT_TRUE(child.shapes.empty()) << child.name << ": the wheels do not collide, their sensors do";
  }
  EXPECT_EQ(wheels, (std::vector<std::string>{"fr", "lf", "rr", "lr"})) << "the vehicle model looks these up";

  FrameFile idle;
  FrameFile walk;
  ASSERT_TRUE(LoadFrameFile("Data\\Meshes\\demo_enemy_idle.frm", idle));
  ASSERT_TRUE(LoadFrameFile("Data\\Meshes\\demo_enemy_walk.frm", walk));
  EXPECT_GE(idle.root.animation.frames.size(), 3u) << "a frame animation of a few frames";
  EXPECT_GT(idle.root.animation.frameTimeUnits, 0.0f);
  // Idle and walk animate the same model, so the two files must share the shape of the tree and
  // the child names.
  ASSERT_EQ(idle.root.children.size(), walk.root.children.size()) << "frame files of one model share their tree";
  EXPECT_EQ(idle.root.children[0].name, walk.root.children[0].name);

  MeshFile lift;
  ASSERT_TRUE(LoadMeshFile("Data\\Meshes\\demo_lift.msh", lift));
  PartAnimationFile lidAnimation;
  ASSERT_TRUE(LoadPartAnimationFile("demo_lift.anm", lidAnimation));
  ASSERT_EQ(lidAnimation.parts.size(), 1u);
  EXPECT_EQ(lidAnimation.parts[0].name, lift.meshNodes[0].children[0].name) << "the part animation names the lid";
  EXPECT_GE(lidAnimation.parts[0].keys.size(), 3u);
}

// Checks of a demo node's drawing. Its triangles must wind the way AddQuad's
// do, (b - a) x (c - a) along the corners' normals, or the game culls them
// seen from outside. For a node that draws one convex solid round its origin
// the faces must also point away from the origin.
void ExpectFacesPointOut(const std::vector<Vertex48>& vertices, const std::vector<uint16_t>& indices,
                         bool convexRoundOrigin) {
  // An index past the vertices makes at() throw, which fails the test rather than reading past the
  // vector.
  ASSERT_FALSE(indices.empty()) << "the node is drawn";
  ASSERT_EQ(indices.size() % 3, 0u) << "a triangle list";
  int wrongWinding = 0;
  int facingIn = 0;
  for (size_t i = 0; i < indices.size(); i += 3) {
    const Vertex48& a = vertices.at(indices[i]);
    const Vertex48& b = vertices.at(indices[i + 1]);
    const Vertex48& c = vertices.at(indices[i + 2]);
    // For a triangle at offset 0 this is (0, 0, 1), which agrees with its +z normals; a dot
    // product of zero or less counts against the corner.
    const Vec3 winding = Vec3Cross(b.position - a.position, c.position - a.position);
    for (const Vertex48* corner : {&a, &b, &c}) {
      wrongWinding += Vec3Dot(winding, corner->normal) > 0.0f ? 0 : 1;
    }
    const Vec3 centre = (a.position + b.position + c.position) * (1.0f / 3.0f);
    // On a convex solid round the origin, every outward face has a positive dot product with any
    // point on it, its centroid included; the car body is not convex round its origin, so it is
    // not held to this.
    facingIn += Vec3Dot(winding, centre) > 0.0f ? 0 : 1;
  }
  EXPECT_EQ(wrongWinding, 0) << "corners whose normal disagrees with their triangle's winding";
  if (convexRoundOrigin) {
    EXPECT_EQ(facingIn, 0) << "triangles of a convex solid that face its centre";
  }
}

TEST(MeshFile, TheDemoModelsFacesPointOutOfTheirSolids) {
  const MeshFile car = demo_models::MakeCar();
  ASSERT_EQ(car.staticNodes.size(), 1u);
  {
    SCOPED_TRACE("car body");
    ExpectFacesPointOut(car.staticNodes[0].vertices, car.staticNodes[0].indices, false);
  }
  for (const StaticNode& wheel : car.staticNodes[0].children) {
    SCOPED_TRACE(wheel.name);
    ExpectFacesPointOut(wheel.vertices, wheel.indices, true);
  }
  for (const MeshFile& model : {demo_models::MakeDemoBox(), demo_models::MakePlatform()}) {
    ASSERT_EQ(model.staticNodes.size(), 1u);
    SCOPED_TRACE(model.staticNodes[0].name);
    ExpectFacesPointOut(model.staticNodes[0].vertices, model.staticNodes[0].indices, true);
  }
}

// The physics spins each wheel node about its own z axis after turning that
// axis onto the car's axle, so the drawn wheel has to be a closed drum round
// local z, with a pattern that shows it turning.
TEST(MeshFile, TheDemoWheelsAreClosedDrumsRoundTheirNodesZAxis) {
  const MeshFile car = demo_models::MakeCar();
  ASSERT_EQ(car.staticNodes.size(), 1u);
  ASSERT_EQ(car.staticNodes[0].children.size(), 4u);
  const float tolerance = 1e-4f;
  for (const StaticNode& wheel : car.staticNodes[0].children) {
    SCOPED_TRACE(wheel.name);
    float largestRadius = 0.0f;
    // Both start at 0, so lowestZ can only go down from there and highestZ only up.
    float lowestZ = 0.0f;
    float highestZ = 0.0f;
    for (const Vertex48& vertex : wheel.vertices) {
      largestRadius = std::max(largestRadius, std::hypot(vertex.position.x, vertex.position.y));
      lowestZ = std::min(lowestZ, vertex.position.z);
      highestZ = std::max(highestZ, vertex.position.z);
    }
    // The largest distance from the z axis must match the wheel radius within the tolerance on
    // either side.
    EXPECT_LE(largestRadius, DEMO_WHEEL_RADIUS + tolerance) << "the wheel would sink into the ground";
    EXPECT_GE(largestRadius, DEMO_WHEEL_RADIUS - tolerance) << "the wheel would float above the ground";
    EXPECT_NEAR(lowestZ, -0.5f * DEMO_WHEEL_WIDTH, tolerance) << "the wheel's width lies along its axle, z";
    EXPECT_NEAR(highestZ, 0.5f * DEMO_WHEEL_WIDTH, tolerance) << "the wheel's width lies along its axle, z";

    // Closed: every edge of a triangle is met by the same edge running the
    // other way in a neighbour, so no face is missing or turned round.
    using Point = std::array<float, 3>;
    // Edges are matched by position, not by index, because rim vertices and face vertices are
    // separate vertices at the same points, told apart by their normals.
    const auto point = [&](uint16_t index) {
      const Vec3& p = wheel.vertices.at(index).position;
      return Point{p.x, p.y, p.z};
    };
    std::multiset<std::pair<Point, Point>> edges;
    // Each triangle a, b, c gives the directed edges a→b, b→c and c→a.
    for (size_t i = 0; i + 2 < wheel.indices.size(); i += 3) {
      for (size_t corner = 0; corner < 3; ++corner) {
        edges.emplace(point(wheel.indices[i + corner]), point(wheel.indices[i + (corner + 1) % 3]));
      }
    }
    int unmatched = 0;
    for (const auto& edge : edges) {
      // An edge is matched when its reverse occurs as often as it does; a missing face leaves its
      // neighbours' edges without partners, and a face turned round runs its edges the same way as
      // its neighbours'.
      unmatched += edges.count({edge.second, edge.first}) == edges.count(edge) ? 0 : 1;
    }
    EXPECT_EQ(unmatched, 0) << "edges of " << edges.size() << " without a partner running the other way";

    // In the game the pattern comes from the car's texture: every sector of
    // the rim shows one whole block of tread, and each face shows the whole
    // wheel picture centred on the axle and as wide as the wheel, so its
    // marks turn with it. Without the texture the tread's colours alternate.
    const demo_models::UvRect tread = demo_models::AtlasUv(car_atlas::kTread);
    const demo_models::UvRect face = demo_models::AtlasUv(car_atlas::kWheelFace);
    const float faceCentreU = 0.5f * (face.u0 + face.u1);
    const float faceCentreV = 0.5f * (face.v0 + face.v1);
    // Half the face region's width in u: the edge of the wheel picture lies faceHalf from its
    // centre, as the edge of the wheel lies DEMO_WHEEL_RADIUS from the axle.
    const float faceHalf = 0.5f * (face.u1 - face.u0);
    const float uvTolerance = 1e-5f;
    std::set<uint32_t> rimColours;
    int offTreadBlock = 0;
    int offWheelPicture = 0;
    for (const Vertex48& vertex : wheel.vertices) {
      // A zero z in the normal marks a rim vertex, whose normal points out from the axle; all the
      // other vertices belong to the two faces.
      if (vertex.normal.z == 0.0f) {
        rimColours.insert(vertex.diffuse);
        const bool atU = std::fabs(vertex.tex0.x - tread.u0) < uvTolerance ||
                         std::fabs(vertex.tex0.x - tread.u1) < uvTolerance;
        const bool atV = std::fabs(vertex.tex0.y - tread.v0) < uvTolerance ||
                         std::fabs(vertex.tex0.y - tread.v1) < uvTolerance;
        // A rim corner must sit on one of the tread block's u edges and on one of its v edges, so
        // each sector spans the whole block.
        offTreadBlock += atU && atV ? 0 : 1;
      } else {
        const float fromAxle = std::hypot(vertex.position.x, vertex.position.y) / DEMO_WHEEL_RADIUS;
        const float fromCentre = std::hypot(vertex.tex0.x - faceCentreU, vertex.tex0.y - faceCentreV) / faceHalf;
        // Both distances are fractions of the radius: a corner at the wheel's edge must lie
        // faceHalf from the picture's centre, and a corner at the axle at the centre itself.
        offWheelPicture += std::fabs(fromAxle - fromCentre) < 1e-3f ? 0 : 1;
      }
    }
    EXPECT_GE(rimColours.size(), 2u) << "the tread alternates in colour";
    EXPECT_EQ(offTreadBlock, 0) << "rim corners not at a corner of the tread block";
    EXPECT_EQ(offWheelPicture, 0) << "face corners whose place in the wheel picture is not their place on the wheel";
  }

  // The hull keeps inside the wheels' inner faces, so they show beside it.
  float widestBody = 0.0f;
  for (const Vertex48& vertex : car.staticNodes[0].vertices) {
    widestBody = std::max(widestBody, std::fabs(vertex.position.x));
  }
  // The wheels' inner faces lie at DEMO_WHEEL_X minus half the wheel width, and every body vertex
  // must stay nearer the centre line than that.
  EXPECT_LT(widestBody, DEMO_WHEEL_X - 0.5f * DEMO_WHEEL_WIDTH) << "the body's drawing cuts into the wheels";
}

// The car draws all its parts from one atlas, demo_car.tga. Coordinates
// outside 0..1 would wrap round to the atlas's far side, and a triangle that
// reaches past its region shows a piece of another part's picture.
TEST(MeshFile, TheDemoCarsTrianglesEachKeepInsideOneRegionOfItsTexture) {
  const MeshFile car = demo_models::MakeCar();
  ASSERT_EQ(car.staticNodes.size(), 1u);
  std::vector<const StaticNode*> nodes = {&car.staticNodes[0]};
  for (const StaticNode& wheel : car.staticNodes[0].children) {
    nodes.push_back(&wheel);
  }
  // Texel units, so the region bounds can be compared with coordinates scaled by the atlas size.
  const float size = static_cast<float>(car_atlas::kSize);
  // A thousandth of a texel, for rounding.
  const float slack = 1e-3f;
  for (const StaticNode* node : nodes) {
    SCOPED_TRACE(node->name);
    int wrapping = 0;
    for (const Vertex48& vertex : node->vertices) {
      // Both coordinate sets are checked for wrapping, but only tex0 is checked against the
      // regions below.
      for (const Vec2& uv : {vertex.tex0, vertex.tex1}) {
        wrapping += uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f ? 0 : 1;
      }
    }
    EXPECT_EQ(wrapping, 0) << "texture coordinates outside 0..1, which wrap round the atlas";

    int straddling = 0;
    for (size_t i = 0; i + 2 < node->indices.size(); i += 3) {
      // The bounds start inverted, with left and top at the far edge and right and bottom at 0, so
      // the first corner sets them.
      float left = size;
      float top = size;
      float right = 0.0f;
      float bottom = 0.0f;
      for (size_t corner = 0; corner < 3; ++corner) {
        const Vec2& uv = node->vertices.at(node->indices[i + corner]).tex0;
        left = std::min(left, uv.x * size);
        right = std::max(right, uv.x * size);
        top = std::min(top, uv.y * size);
        bottom = std::max(bottom, uv.y * size);
      }
      // A triangle passes if a single region holds its whole texel box, each edge of the region
      // allowed the slack.
      const bool inOne = std::any_of(std::begin(car_atlas::kAllRegions), std::end(car_atlas::kAllRegions),
                                     [&](const car_atlas::Region& region) {
                                       return left >= static_cast<float>(region.x) - slack &&
                                              top >= static_cast<float>(region.y) - slack &&
                                              right <= static_cast<float>(region.x + region.width) + slack &&
                                              bottom <= static_cast<float>(region.y + region.height) + slack;
                                     });
      straddling += inOne ? 0 : 1;
    }
    EXPECT_EQ(straddling, 0) << "triangles reaching past their atlas region into another part's picture";
  }
}

// The painter fills a gutter round every region of the car's atlas, so with
// its gutter each region has to lie inside the texture and clear of the
// others, or one part's picture is painted over another's.
TEST(MeshFile, TheCarAtlasRegionsLieInsideTheTextureAndApart) {
  const int gutter = car_atlas::kGutter;
  const auto describe = [](const car_atlas::Region& region) {
    return "the region at (" + std::to_string(region.x) + ", " + std::to_string(region.y) + ")";
  };
  const car_atlas::Region* const begin = std::begin(car_atlas::kAllRegions);
  const car_atlas::Region* const end = std::end(car_atlas::kAllRegions);
  for (const car_atlas::Region* a = begin; a != end; ++a) {
    // Each region is checked against the texture's edges, then against every later region, so each
    // pair is tested once.
    EXPECT_GT(a->width, 0) << describe(*a) << " is empty";
    EXPECT_GT(a->height, 0) << describe(*a) << " is empty";
    EXPECT_GE(a->x - gutter, 0) << describe(*a) << " and its gutter cross the texture's left edge";
    EXPECT_GE(a->y - gutter, 0) << describe(*a) << " and its gutter cross the texture's top edge";
    EXPECT_LE(a->x + a->width + gutter, car_atlas::kSize) << describe(*a) << " and its gutter cross the right edge";
    EXPECT_LE(a->y + a->height + gutter, car_atlas::kSize) << describe(*a) << " and its gutter cross the bottom edge";
    for (const car_atlas::Region* b = a + 1; b != end; ++b) {
      // Apart across when one region's right edge plus its gutter is no further right than the
      // other's left edge minus its gutter: with a gutter of 2, a region at x 0 of width 10
      // reaches 12, so the next one may start at 14 at the earliest.
      const bool apartAcross = a->x + a->width + gutter <= b->x - gutter || b->x + b->width + gutter <= a->x - gutter;
      const bool apartDown = a->y + a->height + gutter <= b->y - gutter || b->y + b->height + gutter <= a->y - gutter;
      EXPECT_TRUE(apartAcross || apartDown) << describe(*a) << " and " << describe(*b) << " overlap, gutters counted";
    }
  }
}

}  // namespace
