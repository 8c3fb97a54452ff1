#pragma once
// Writers of the mesh and frame files, byte for byte what the readers in
// PMeshFile.h accept. The content tools write the game's models with them and
// the tests build their fixtures with them.
#include <cstdint>
#include <string>
#include <vector>

#include "Render/PMeshFile.h"

// Little-endian byte sink.
class CPBinaryWriter {
 public:
  void WriteInt(int32_t value);
  void WriteFloat(float value);
  void WriteBytes(const void* bytes, size_t count);
  // A 260-byte name field: the name (cut to 259 bytes) and zeros.
  void WriteNameField(const std::string& name);
  // An int32 length and the bytes.
  void WriteString(const std::string& text);

  const std::vector<uint8_t>& GetBytes() const { return bytes; }
  std::vector<uint8_t>& GetBytes() { return bytes; }

 private:
  std::vector<uint8_t> bytes;
};

void WriteShapeRecord(CPBinaryWriter& writer, const ShapeRecord& shape);
void WriteAnimationData(CPBinaryWriter& writer, const AnimationData& animation);

// A whole mesh file: staticNodes when isStatic is set, else meshNodes; the
// trailer follows when hasTrailer is set.
std::vector<uint8_t> WriteMeshFile(const MeshFile& mesh);
std::vector<uint8_t> WriteFrameFile(const FrameFile& frames);

// Writes the bytes to a file on disk, through a temporary file; false on failure.
bool SaveBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
