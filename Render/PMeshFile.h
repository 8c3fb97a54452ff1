#pragma once
// Readers of the binary geometry files under Data\Meshes: mesh files (plain
// nodes, or the posed nodes of a "p3d" file with their physics shapes) and the
// frame files of models animated frame by frame.
//
// The readers only turn bytes into plain data; the model loader builds game
// objects from it. Everything read from a file is checked where it enters:
// every count and length against the bytes that are left, names bounded by
// their 260-byte field, trees bounded in depth. A damaged file is refused as
// a whole (false and a reason) and never causes a large allocation: nothing is
// sized before the bytes it needs have been seen to exist.
//
// Values are kept as stored: node names as written (the loader lower-cases
// them where the model needs it), vertices without the loader's colour or
// scale, mass in the file's hundredths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/GfxDevice.h"
#include "Platform/Maths.h"

// Size of the fixed name field of node records.
constexpr size_t kMeshNameFieldSize = 260;
// Trees deeper than this are refused, so that a damaged file cannot exhaust
// the stack of the recursive readers.
constexpr int kMaxMeshNodeDepth = 64;
// Frame times are stored in units of 1/2400 s.
constexpr float kFrameTimeUnit = 1.0f / 2400.0f;

// Little-endian reader over a byte range that never reads past its end: a
// read that does not fit fails, leaves the position where it was and marks
// the reader failed, so a parser can check once at the end of a record.
class CPBinaryReader {
 public:
  CPBinaryReader(const uint8_t* data, size_t size) : data(data), size(size) {}

  size_t GetPosition() const { return position; }
  size_t GetBytesLeft() const { return size - position; }
  bool HasFailed() const { return failed; }
  // Marks the reader failed with a reason (the first reason is kept).
  bool Fail(const std::string& why);
  const std::string& GetError() const { return error; }

  bool Read(void* destination, size_t count);
  bool Skip(size_t count);
  bool ReadInt(int32_t& value);
  bool ReadFloat(float& value);
  // A count of records of recordSize bytes each: refused when negative or
  // when that many records cannot fit in the bytes left.
  bool ReadCount(int32_t& count, size_t recordSize, const char* what);
  // A 260-byte name field; the name is the text up to the first NUL, and a
  // field without a NUL is refused.
  bool ReadNameField(std::string& name);
  // An int32 length and that many bytes; the text ends at a NUL inside.
  // Lengths above maxLength are refused.
  bool ReadString(std::string& text, size_t maxLength);

 private:
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  bool failed = false;
  std::string error;
};

// The 96-byte box record of a plain mesh node: centre and half extents (the
// remaining 64 bytes are not used).
struct MeshBox {
  Vec4 centre;
  Vec4 halfExtents;
};

// The 52-byte shape record: collision shapes, and the physics and bounding
// records of posed and animated nodes.
struct ShapeRecord {
  int32_t kind = 0;  // 0 box, 1 cylinder; other kinds are ignored by users
  float sizeA = 0.0f;
  float sizeB = 0.0f;  // the height, along z
  float sizeC = 0.0f;
  Vec3 position;  // a box's z is its bottom
  Quat rotation;
  float diameter = 0.0f;
  float mass = 0.0f;  // in hundredths, as stored
};
constexpr size_t kShapeRecordSize = 52;

struct MeshNode {
  std::string name;
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
  std::vector<MeshBox> boxes;
  std::vector<MeshNode> children;
};

// A node of a "p3d" mesh file: posed, with its physics record and shapes.
struct StaticNode {
  std::string name;
  Vec3 position;
  Quat orientation;  // as stored
  ShapeRecord physics;
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
  std::vector<ShapeRecord> shapes;
  std::vector<StaticNode> children;
};

// A named matrix of the optional trailer of a mesh file. The file carries the
// first three columns; the fourth is (0, 0, 0, 1).
struct NamedTransform {
  std::string name;  // lower-cased on reading
  Mat4 matrix;
};

struct MeshFile {
  bool isStatic = false;  // "p3d": staticNodes are filled, else meshNodes
  std::vector<MeshNode> meshNodes;
  std::vector<StaticNode> staticNodes;
  bool hasTrailer = false;
  std::vector<NamedTransform> transforms;
};

// One whole mesh of a frame animation.
struct AnimationFrameData {
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
};

// The animation data of one node of a frame file.
struct AnimationData {
  float frameTimeUnits = 0.0f;  // as stored, in 1/2400 s
  std::vector<AnimationFrameData> frames;
};

struct AnimatedNode {
  std::string name;  // as stored
  ShapeRecord physics;
  ShapeRecord bounding;  // used when its mass is above 0
  AnimationData animation;
  std::vector<ShapeRecord> shapes;
  std::vector<AnimatedNode> children;
};

struct FrameFile {
  AnimatedNode root;
};

// True when the file name's last three characters are "p3d" in any case.
bool IsStaticMeshName(const std::string& fileName);

// Parsers of whole files held in memory. On failure they return false, put a
// reason into error and leave the output partly filled but valid.
bool ParseMeshFile(const uint8_t* data, size_t size, bool isStatic, MeshFile& out, std::string& error);
bool ParseFrameFile(const uint8_t* data, size_t size, FrameFile& out, std::string& error);

// Record readers, for callers that walk a file themselves.
bool ReadShapeRecord(CPBinaryReader& reader, ShapeRecord& shape);
bool ReadAnimationData(CPBinaryReader& reader, AnimationData& animation);

// Loads a file through the game's file reader (loose files, then archives)
// and parses it; false when it cannot be loaded or is damaged (logged).
bool LoadMeshFile(const std::string& path, MeshFile& out);
bool LoadFrameFile(const std::string& path, FrameFile& out);

