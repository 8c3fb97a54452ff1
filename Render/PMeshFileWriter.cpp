/*
 * Builds mesh and frame files in the byte layout the PMeshFile readers expect. Each field is
 * appended to a growing byte buffer in the same order the readers consume it. The node writers
 * recurse over their children and fill the regions the readers skip with zeros. The finished file
 * is returned as bytes for SaveBinaryFile to store. Counts are written as int32 casts of vector
 * sizes.
 */
#include "Render/PMeshFileWriter.h"

#include <bit>
#include <cstring>

#include "Platform/FileSystem.h"

// Ints, floats and whole vertex arrays are appended byte for byte, so the file is little-endian
// only on a little-endian host.
static_assert(std::endian::native == std::endian::little,
              "the mesh files are written by copying little-endian records");

namespace {

void WriteVec3(CPBinaryWriter& writer, const Vec3& v) {
  writer.WriteFloat(v.x);
  writer.WriteFloat(v.y);
  writer.WriteFloat(v.z);
}

void WriteVec4(CPBinaryWriter& writer, const Vec4& v) {
  writer.WriteFloat(v.x);
  writer.WriteFloat(v.y);
  writer.WriteFloat(v.z);
  writer.WriteFloat(v.w);
}

void WriteQuat(CPBinaryWriter& writer, const Quat& q) {
  writer.WriteFloat(q.x);
  writer.WriteFloat(q.y);
  writer.WriteFloat(q.z);
  writer.WriteFloat(q.w);
}

void WriteGeometry(CPBinaryWriter& writer, const std::vector<Vertex48>& vertices,
                   const std::vector<uint16_t>& indices) {
  writer.WriteInt(static_cast<int32_t>(vertices.size()));
  // For an empty vector, WriteBytes returns on the zero count before the pointer is used.
  writer.WriteBytes(vertices.data(), vertices.size() * sizeof(Vertex48));
  writer.WriteInt(static_cast<int32_t>(indices.size()));
  writer.WriteBytes(indices.data(), indices.size() * sizeof(uint16_t));
}

void WriteShapes(CPBinaryWriter& writer, const std::vector<ShapeRecord>& shapes) {
  writer.WriteInt(static_cast<int32_t>(shapes.size()));
  for (const ShapeRecord& shape : shapes) {
    WriteShapeRecord(writer, shape);
  }
}

void WriteMeshNode(CPBinaryWriter& writer, const MeshNode& node) {
  // The 4 bytes that ReadMeshNode skips in front of the name.
  writer.WriteInt(0);
  writer.WriteNameField(node.name);
  WriteGeometry(writer, node.vertices, node.indices);
  writer.WriteInt(static_cast<int32_t>(node.boxes.size()));
  // 64 zero bytes pad each box to the 96 bytes the reader steps over.
  const uint8_t unused[64] = {};
  for (const MeshBox& box : node.boxes) {
    WriteVec4(writer, box.centre);
    WriteVec4(writer, box.halfExtents);
    writer.WriteBytes(unused, sizeof(unused));
  }
  writer.WriteInt(static_cast<int32_t>(node.children.size()));
  for (const MeshNode& child : node.children) {
    WriteMeshNode(writer, child);
  }
}

void WriteStaticNode(CPBinaryWriter& writer, const StaticNode& node) {
  // The 4 bytes that ReadStaticNode skips in front of the name.
  writer.WriteInt(0);
  writer.WriteNameField(node.name);
  WriteVec3(writer, node.position);
  WriteQuat(writer, node.orientation);
  WriteShapeRecord(writer, node.physics);
  WriteGeometry(writer, node.vertices, node.indices);
  WriteShapes(writer, node.shapes);
  writer.WriteInt(static_cast<int32_t>(node.children.size()));
  for (const StaticNode& child : node.children) {
    WriteStaticNode(writer, child);
  }
}

void WriteAnimatedNode(CPBinaryWriter& writer, const AnimatedNode& node) {
  // There is no leading int here, which matches ReadAnimatedNode.
  writer.WriteNameField(node.name);
  // Position and quaternion: the readers do not use them.
  WriteVec3(writer, Vec3());
  WriteQuat(writer, Quat());
  WriteShapeRecord(writer, node.physics);
  WriteShapeRecord(writer, node.bounding);
  WriteAnimationData(writer, node.animation);
  WriteShapes(writer, node.shapes);
  writer.WriteInt(static_cast<int32_t>(node.children.size()));
  for (const AnimatedNode& child : node.children) {
    WriteAnimatedNode(writer, child);
  }
}

}  // namespace

void CPBinaryWriter::WriteInt(int32_t value) { WriteBytes(&value, sizeof(value)); }

void CPBinaryWriter::WriteFloat(float value) { WriteBytes(&value, sizeof(value)); }

void CPBinaryWriter::WriteBytes(const void* data, size_t count) {
  // An empty vector's data() may be null, so insert is never reached with it.
  if (count == 0) {
    return;
  }
  const uint8_t* begin = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), begin, begin + count);
}

void CPBinaryWriter::WriteNameField(const std::string& name) {
  char field[kMeshNameFieldSize] = {};
  // Names are cut to at most 259 bytes so that the field always keeps the NUL the reader requires.
  // Example: a 300-character name becomes 259 characters followed by one NUL.
  std::memcpy(field, name.data(), name.size() < kMeshNameFieldSize ? name.size() : kMeshNameFieldSize - 1);
  WriteBytes(field, sizeof(field));
}

void CPBinaryWriter::WriteString(const std::string& text) {
  // The trailer reader refuses lengths above 260, so a longer name written here makes the file
  // unreadable.
  WriteInt(static_cast<int32_t>(text.size()));
  WriteBytes(text.data(), text.size());
}

void WriteShapeRecord(CPBinaryWriter& writer, const ShapeRecord& shape) {
  writer.WriteInt(shape.kind);
  writer.WriteFloat(shape.sizeA);
  writer.WriteFloat(shape.sizeB);
  writer.WriteFloat(shape.sizeC);
  WriteVec3(writer, shape.position);
  WriteQuat(writer, shape.rotation);
  writer.WriteFloat(shape.diameter);
  writer.WriteFloat(shape.mass);
}

void WriteAnimationData(CPBinaryWriter& writer, const AnimationData& animation) {
  writer.WriteInt(static_cast<int32_t>(animation.frames.size()));
  // The frame time goes between the count and the frames, the order ReadAnimationData expects.
  writer.WriteFloat(animation.frameTimeUnits);
  for (const AnimationFrameData& frame : animation.frames) {
    WriteGeometry(writer, frame.vertices, frame.indices);
  }
}

std::vector<uint8_t> WriteMeshFile(const MeshFile& mesh) {
  CPBinaryWriter writer;
  writer.WriteInt(0);
  if (mesh.isStatic) {
    writer.WriteInt(static_cast<int32_t>(mesh.staticNodes.size()));
    for (const StaticNode& node : mesh.staticNodes) {
      WriteStaticNode(writer, node);
    }
  } else {
    writer.WriteInt(static_cast<int32_t>(mesh.meshNodes.size()));
    for (const MeshNode& node : mesh.meshNodes) {
      WriteMeshNode(writer, node);
    }
  }
  // A trailer with no transforms still writes its count. The reader sees bytes left after the
  // nodes and reads it back, so hasTrailer survives the round trip.
  if (mesh.hasTrailer) {
    writer.WriteInt(static_cast<int32_t>(mesh.transforms.size()));
    for (const NamedTransform& transform : mesh.transforms) {
      writer.WriteString(transform.name);
      for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) {
          // The first three columns are written in the order ReadTrailer reads them; the fourth
          // column is not stored.
          writer.WriteFloat(transform.matrix.m[row][column]);
        }
      }
    }
  }
  return std::move(writer.GetBytes());
}

std::vector<uint8_t> WriteFrameFile(const FrameFile& frames) {
  CPBinaryWriter writer;
  // The two ints are the 8 bytes that ParseFrameFile skips before the root.
  writer.WriteInt(0);
  writer.WriteInt(0);
  WriteAnimatedNode(writer, frames.root);
  return std::move(writer.GetBytes());
}

bool SaveBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFileReplacing(path, bytes);
}
