/*
 * Turns the bytes of mesh and frame files into plain node trees through a bounds-checked reader.
 * Each count goes through ReadCount against the smallest size its records can take, so a vector is
 * sized only after enough bytes have been seen. The recursive node readers stop at a fixed depth.
 * The reader keeps its first failure, so the parsers chain reads with && and test HasFailed once.
 * ParseMeshFile reads the node list and then a trailer of named transforms from any bytes left;
 * ParseFrameFile reads one animated root. The Load functions fetch a file, choose the mesh layout
 * from its name and log any failure.
 */
#include "Render/PMeshFile.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"

// Ints, floats and whole Vertex48 arrays are copied byte for byte, which matches the file's order
// only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the mesh files are read by copying little-endian records");

namespace {

// The fewest bytes each record can take (all its counts zero); a count is
// only believed when that many of the smallest records still fit.
constexpr size_t kVertexSize = sizeof(Vertex48);
constexpr size_t kIndexSize = sizeof(uint16_t);
constexpr size_t kBoxRecordSize = 96;
// The 4 skipped bytes, the name field and four zero counts: vertices, indices, boxes and children.
constexpr size_t kMinMeshNodeSize = 4 + kMeshNameFieldSize + 4 + 4 + 4 + 4;
// The 4 skipped bytes, the name, the position (12), the quaternion (16) and the physics record,
// then the vertex, index, shape and child counts.
constexpr size_t kMinStaticNodeSize = 4 + kMeshNameFieldSize + 12 + 16 + kShapeRecordSize + 4 + 4 + 4 + 4;
// The name, the 28 skipped bytes, the physics and bounding records, the frame count and time (8),
// then the shape and child counts.
constexpr size_t kMinAnimatedNodeSize = kMeshNameFieldSize + 28 + 2 * kShapeRecordSize + 8 + 4 + 4;
// A frame with no geometry holds only its vertex and index counts.
constexpr size_t kMinFrameSize = 4 + 4;
// The length field of an empty name plus twelve floats.
constexpr size_t kMinNamedTransformSize = 4 + 12 * 4;
// Names in the trailer are bounded like node names.
constexpr size_t kMaxTrailerNameLength = kMeshNameFieldSize;

bool ReadVec3(CPBinaryReader& reader, Vec3& v) {
  return reader.ReadFloat(v.x) && reader.ReadFloat(v.y) && reader.ReadFloat(v.z);
}

bool ReadQuat(CPBinaryReader& reader, Quat& q) {
  return reader.ReadFloat(q.x) && reader.ReadFloat(q.y) && reader.ReadFloat(q.z) && reader.ReadFloat(q.w);
}

bool ReadVec4(CPBinaryReader& reader, Vec4& v) {
  return reader.ReadFloat(v.x) && reader.ReadFloat(v.y) && reader.ReadFloat(v.z) && reader.ReadFloat(v.w);
}

// A vertex count and the vertices, an index count and the indices. Indices
// must name vertices of the same mesh: the renderer draws them as they are.
bool ReadGeometry(CPBinaryReader& reader, std::vector<Vertex48>& vertices, std::vector<uint16_t>& indices) {
  int32_t vertexCount = 0;
  // Once ReadCount has checked that vertexCount records of 48 bytes fit, the resize below cannot
  // exceed the data left.
  if (!reader.ReadCount(vertexCount, kVertexSize, "vertex")) {
    return false;
  }
  vertices.resize(static_cast<size_t>(vertexCount));
  if (!reader.Read(vertices.data(), vertices.size() * kVertexSize)) {
    return false;
  }
  int32_t indexCount = 0;
  if (!reader.ReadCount(indexCount, kIndexSize, "index")) {
    return false;
  }
  indices.resize(static_cast<size_t>(indexCount));
  if (!reader.Read(indices.data(), indices.size() * kIndexSize)) {
    return false;
  }
  for (uint16_t index : indices) {
    // Example: with 3 vertices, an index of 3 is refused and the whole file fails.
    if (index >= vertices.size()) {
      return reader.Fail("index " + std::to_string(index) + " beyond " + std::to_string(vertices.size()) +
                         " vertices");
    }
  }
  // The indices are a list of triangles. One or two left over would shift
  // every triangle drawn after them from the same buffer: they are dropped.
  indices.resize(indices.size() - indices.size() % 3);
  return true;
}

bool ReadShapes(CPBinaryReader& reader, std::vector<ShapeRecord>& shapes) {
  int32_t count = 0;
  if (!reader.ReadCount(count, kShapeRecordSize, "shape")) {
    return false;
  }
  shapes.resize(static_cast<size_t>(count));
  for (ShapeRecord& shape : shapes) {
    if (!ReadShapeRecord(reader, shape)) {
      return false;
    }
  }
  return true;
}

bool CheckDepth(CPBinaryReader& reader, int depth) {
  // The root is read at depth 0, so with a limit of 64 only depths 0 to 63 are accepted.
  if (depth >= kMaxMeshNodeDepth) {
    return reader.Fail("node tree deeper than " + std::to_string(kMaxMeshNodeDepth) + " levels");
  }
  return true;
}

bool ReadMeshNode(CPBinaryReader& reader, MeshNode& node, int depth) {
  // The 4 bytes in front of the name are skipped unread.
  if (!CheckDepth(reader, depth) || !reader.Skip(4) || !reader.ReadNameField(node.name) ||
      !ReadGeometry(reader, node.vertices, node.indices)) {
    return false;
  }
  int32_t boxCount = 0;
  if (!reader.ReadCount(boxCount, kBoxRecordSize, "box")) {
    return false;
  }
  node.boxes.resize(static_cast<size_t>(boxCount));
  for (MeshBox& box : node.boxes) {
    // Each box takes 96 bytes: two Vec4 values (32 bytes) and 64 skipped bytes.
    if (!ReadVec4(reader, box.centre) || !ReadVec4(reader, box.halfExtents) || !reader.Skip(64)) {
      return false;
    }
  }
  int32_t childCount = 0;
  // A child is measured by the smallest possible node, so a count above what even empty children
  // would need is refused before the resize.
  if (!reader.ReadCount(childCount, kMinMeshNodeSize, "child")) {
    return false;
  }
  node.children.resize(static_cast<size_t>(childCount));
  for (MeshNode& child : node.children) {
    if (!ReadMeshNode(reader, child, depth + 1)) {
      return false;
    }
  }
  return true;
}

bool ReadStaticNode(CPBinaryReader& reader, StaticNode& node, int depth) {
  // The fields are read in file order: skipped int, name, position, orientation, physics record,
  // geometry and shapes. The child count follows.
  if (!CheckDepth(reader, depth) || !reader.Skip(4) || !reader.ReadNameField(node.name) ||
      !ReadVec3(reader, node.position) || !ReadQuat(reader, node.orientation) ||
      !ReadShapeRecord(reader, node.physics) || !ReadGeometry(reader, node.vertices, node.indices) ||
      !ReadShapes(reader, node.shapes)) {
    return false;
  }
  int32_t childCount = 0;
  if (!reader.ReadCount(childCount, kMinStaticNodeSize, "child")) {
    return false;
  }
  node.children.resize(static_cast<size_t>(childCount));
  for (StaticNode& child : node.children) {
    if (!ReadStaticNode(reader, child, depth + 1)) {
      return false;
    }
  }
  return true;
}

bool ReadAnimatedNode(CPBinaryReader& reader, AnimatedNode& node, int depth) {
  // The position and quaternion after the name are not used.
  if (!CheckDepth(reader, depth) || !reader.ReadNameField(node.name) || !reader.Skip(28) ||
      !ReadShapeRecord(reader, node.physics) || !ReadShapeRecord(reader, node.bounding) ||
      !ReadAnimationData(reader, node.animation) || !ReadShapes(reader, node.shapes)) {
    return false;
  }
  int32_t childCount = 0;
  if (!reader.ReadCount(childCount, kMinAnimatedNodeSize, "child")) {
    return false;
  }
  node.children.resize(static_cast<size_t>(childCount));
  for (AnimatedNode& child : node.children) {
    if (!ReadAnimatedNode(reader, child, depth + 1)) {
      return false;
    }
  }
  return true;
}

bool ReadTrailer(CPBinaryReader& reader, std::vector<NamedTransform>& transforms) {
  int32_t count = 0;
  // The trailer is a count of transforms, each holding a length-prefixed name and 12 floats.
  if (!reader.ReadCount(count, kMinNamedTransformSize, "transform")) {
    return false;
  }
  transforms.resize(static_cast<size_t>(count));
  for (NamedTransform& transform : transforms) {
    // The trailer names are limited to the size of the node name field.
    if (!reader.ReadString(transform.name, kMaxTrailerNameLength)) {
      return false;
    }
    ToLowerString(transform.name);
    // Three columns of four, column by column; the fourth stays (0, 0, 0, 1).
    transform.matrix = Mat4();
    for (int column = 0; column < 3; ++column) {
      for (int row = 0; row < 4; ++row) {
        // Stored column by column: the first four floats fill column 0, rows 0 to 3.
        if (!reader.ReadFloat(transform.matrix.m[row][column])) {
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

bool CPBinaryReader::Fail(const std::string& why) {
  // Only the first reason is kept, so later reads in a chain that fail only because of it do not
  // replace it. The position in the message is where that first failure happened.
  if (!failed) {
    failed = true;
    error = why + " at byte " + std::to_string(position);
  }
  return false;
}

bool CPBinaryReader::Read(void* destination, size_t count) {
  if (failed) {
    return false;
  }
  // The count is compared with the bytes left instead of adding it to the position, so a huge
  // count cannot overflow.
  if (count > GetBytesLeft()) {
    return Fail("unexpected end of data (" + std::to_string(count) + " bytes wanted, " +
                std::to_string(GetBytesLeft()) + " left)");
  }
  // A zero-byte read never reaches memcpy, so an empty vector's data() is not used as a
  // destination.
  if (count > 0) {
    std::memcpy(destination, data + position, count);
    position += count;
  }
  return true;
}

bool CPBinaryReader::Skip(size_t count) {
  if (failed) {
    return false;
  }
  if (count > GetBytesLeft()) {
    return Fail("unexpected end of data");
  }
  position += count;
  return true;
}

bool CPBinaryReader::ReadInt(int32_t& value) { return Read(&value, sizeof(value)); }

bool CPBinaryReader::ReadFloat(float& value) { return Read(&value, sizeof(value)); }

bool CPBinaryReader::ReadCount(int32_t& count, size_t recordSize, const char* what) {
  if (!ReadInt(count)) {
    return false;
  }
  if (count < 0) {
    return Fail(std::string("negative ") + what + " count " + std::to_string(count));
  }
  // Division keeps the check free of overflow.
  if (recordSize > 0 && static_cast<size_t>(count) > GetBytesLeft() / recordSize) {
    return Fail(std::string(what) + " count " + std::to_string(count) + " larger than the data left");
  }
  return true;
}

bool CPBinaryReader::ReadNameField(std::string& name) {
  char field[kMeshNameFieldSize] = {};
  if (!Read(field, sizeof(field))) {
    return false;
  }
  // A field that starts with NUL gives an empty name.
  const void* end = std::memchr(field, '\0', sizeof(field));
  if (end == nullptr) {
    return Fail("name field without an end");
  }
  name.assign(field, static_cast<size_t>(static_cast<const char*>(end) - field));
  return true;
}

bool CPBinaryReader::ReadString(std::string& text, size_t maxLength) {
  int32_t length = 0;
  // A record size of 1 guarantees that the length fits in the bytes left, so the direct assign
  // below stays inside the data.
  if (!ReadCount(length, 1, "string length")) {
    return false;
  }
  if (static_cast<size_t>(length) > maxLength) {
    return Fail("string of " + std::to_string(length) + " bytes, longer than " + std::to_string(maxLength));
  }
  text.assign(reinterpret_cast<const char*>(data + position), static_cast<size_t>(length));
  position += static_cast<size_t>(length);
  // Any text after an embedded NUL is dropped, but all of its bytes have already been consumed.
  const size_t end = text.find('\0');
  if (end != std::string::npos) {
    text.resize(end);
  }
  return true;
}

bool ReadShapeRecord(CPBinaryReader& reader, ShapeRecord& shape) {
  if (!(reader.ReadInt(shape.kind) && reader.ReadFloat(shape.sizeA) && reader.ReadFloat(shape.sizeB) &&
        reader.ReadFloat(shape.sizeC) && ReadVec3(reader, shape.position) && ReadQuat(reader, shape.rotation) &&
        reader.ReadFloat(shape.diameter) && reader.ReadFloat(shape.mass))) {
    return false;
  }
  // The physics takes these as they stand: one that is not a number sends
  // the body, and the model with it, to no place at its first contact.
  const float numbers[] = {shape.sizeA,      shape.sizeB,      shape.sizeC,      shape.position.x, shape.position.y,
                           shape.position.z, shape.rotation.x, shape.rotation.y, shape.rotation.z, shape.rotation.w,
                           shape.diameter,   shape.mass};
  for (const float number : numbers) {
    if (!std::isfinite(number)) {
      return reader.Fail("a shape or physics record holds a value that is not a finite number");
    }
  }
  return true;
}

bool ReadAnimationData(CPBinaryReader& reader, AnimationData& animation) {
  // The frame time sits between the frame count and the frames, so the count
  // is checked against what is left after it.
  int32_t frameCount = 0;
  // The count is read before it can be checked, because the frame time lies between it and the
  // frames.
  if (!reader.ReadInt(frameCount) || !reader.ReadFloat(animation.frameTimeUnits)) {
    return false;
  }
  if (frameCount < 0 || static_cast<size_t>(frameCount) > reader.GetBytesLeft() / kMinFrameSize) {
    return reader.Fail("frame count " + std::to_string(frameCount) + " does not fit the data left");
  }
  animation.frames.resize(static_cast<size_t>(frameCount));
  for (AnimationFrameData& frame : animation.frames) {
    if (!ReadGeometry(reader, frame.vertices, frame.indices)) {
      return false;
    }
  }
  return true;
}

bool IsStaticMeshName(const std::string& fileName) {
  if (fileName.size() < 3) {
    return false;
  }
  // Only the last three characters are compared, so "car.P3D" qualifies, and so does a name such
  // as "xp3d" that has no dot.
  std::string tail = fileName.substr(fileName.size() - 3);
  ToLowerString(tail);
  return tail == "p3d";
}

bool ParseMeshFile(const uint8_t* data, size_t size, bool isStatic, MeshFile& out, std::string& error) {
  // The output is reset, so nothing is left over from an earlier parse into the same object.
  out = MeshFile();
  out.isStatic = isStatic;
  CPBinaryReader reader(data, size);
  int32_t nodeCount = 0;
  // The first 4 bytes of the file are skipped. The node count is checked against the smallest node
  // of the chosen layout.
  bool ok = reader.Skip(4) && reader.ReadCount(nodeCount, isStatic ? kMinStaticNodeSize : kMinMeshNodeSize, "node");
  if (ok && isStatic) {
    out.staticNodes.resize(static_cast<size_t>(nodeCount));
    for (StaticNode& node : out.staticNodes) {
      if (!ReadStaticNode(reader, node, 0)) {
        // The loop stops at the first bad node; the reason stays in the reader for the check
        // below.
        break;
      }
    }
  } else if (ok) {
    out.meshNodes.resize(static_cast<size_t>(nodeCount));
    for (MeshNode& node : out.meshNodes) {
      if (!ReadMeshNode(reader, node, 0)) {
        break;
      }
    }
  }
  // Bytes after the nodes hold the table of named transforms.
  if (!reader.HasFailed() && reader.GetBytesLeft() > 0) {
    out.hasTrailer = true;
    // The result is not tested here, because HasFailed below covers it.
    ReadTrailer(reader, out.transforms);
  }
  if (reader.HasFailed()) {
    error = reader.GetError();
    return false;
  }
  return true;
}

bool ParseFrameFile(const uint8_t* data, size_t size, FrameFile& out, std::string& error) {
  out = FrameFile();
  CPBinaryReader reader(data, size);
  // The first 8 bytes are skipped. Only one root node is read, and any bytes after it are ignored.
  if (!reader.Skip(8) || !ReadAnimatedNode(reader, out.root, 0)) {
    error = reader.GetError();
    return false;
  }
  return true;
}

namespace {

// Loads the whole file; false (and a log line) when it cannot be read.
bool LoadBytes(const std::string& path, CPFile& file) {
  if (FAILED(file.Load())) {
    LOG_PRINT(0, "Cannot load the mesh file - %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool LoadMeshFile(const std::string& path, MeshFile& out) {
  CPFile file(path, false);
  if (!LoadBytes(path, file)) {
    return false;
  }
  std::string error;
  // The file name alone decides between the posed "p3d" layout and the plain layout.
  if (!ParseMeshFile(file.GetData(), file.GetSize(), IsStaticMeshName(path), out, error)) {
    LOG_PRINT(0, "Damaged mesh file - %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool LoadFrameFile(const std::string& path, FrameFile& out) {
  CPFile file(path, false);
  if (!LoadBytes(path, file)) {
    return false;
  }
  std::string error;
  if (!ParseFrameFile(file.GetData(), file.GetSize(), out, error)) {
    LOG_PRINT(0, "Damaged frame file - %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}
