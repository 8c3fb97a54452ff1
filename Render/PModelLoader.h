#pragma once
// Builds trees of game objects from model descriptions.
//
// A description is the text file Data\Meshes\<name> (by convention
// <model>.rdf). Its first line names the geometry: a mesh file (a "p3d" one
// carries poses and physics shapes), or "anim;<name>,<frame file>;..." for a
// model animated frame by frame. Sections named after the model's nodes give
// each node its material, flags, script, texture animations and part
// animations; "sprite", "light" and "psystem" lines add nodes of those kinds
// and "scale" scales the frame files. Every section name, key and value is
// lower-cased when read, so the names reach their users in lower case.
//
// A description that cannot be read loads "wrong.rdf" in its place; when
// that cannot be read either, the result is null.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/MMObject.h"

class CPGameObject;
class CPPartAnimation;
struct AnimatedNode;
struct MeshNode;
struct StaticNode;

// Key to value, both lower-cased.
using ModelSection = std::unordered_map<std::string, std::string>;
// Section name (lower-cased) to section.
using ModelSections = std::unordered_map<std::string, ModelSection>;

// A description as read, before anything is built from it.
struct ModelDescription {
  std::string source;  // the first line's value, as written
  ModelSections sections;
  std::vector<std::string> sprites;
  std::vector<std::string> lights;
  std::vector<std::string> psystems;
  float scale = 1.0f;  // frame files of anim models only
};

// Reads the text of a description.
ModelDescription ParseModelDescription(const uint8_t* data, size_t size);

// The substitute for every description that cannot be read.
inline constexpr const char* kWrongModelName = "wrong.rdf";

class CPModelLoader {
 public:
  CPModelLoader();
  virtual ~CPModelLoader();
  CPModelLoader(const CPModelLoader&) = delete;
  CPModelLoader& operator=(const CPModelLoader&) = delete;

  static CPModelLoader* GetInstance() { return instance; }

  // The root of a new tree built from Data\Meshes\<name>, every node's
  // material layer offset by baseLayer; null when no geometry could be read.
  CPRef<CPGameObject> LoadModel(const std::string& name, int baseLayer);

  // Applies one section to one node: material, shadow and fire materials,
  // flags, script, texture animations or the mesh buffer, part animations.
  void ApplySection(CPGameObject& object, ModelSection& section, int baseLayer);

  // A free-standing particle-system node for shots: "psystem", kind 4.
  CPRef<CPGameObject> CreateParticleObject(const std::vector<std::string>& systemNames, float interval);

  // The part animations of Data\Animations\<fileName> by part name; empty
  // when the file cannot be read.
  std::unordered_map<std::string, CPRef<CPPartAnimation>> LoadAnimationFile(const std::string& fileName);

  // Node builders over the records of the mesh and frame files.
  CPRef<CPGameObject> LoadMeshNode(const MeshNode& record, ModelSections& sections, int baseLayer);
  CPRef<CPGameObject> LoadStaticNode(const StaticNode& record, ModelSections& sections, int baseLayer);
  CPRef<CPGameObject> LoadAnimatedNode(const AnimatedNode& record, ModelSections& sections, int baseLayer,
                                       const std::string& animationName, float scale);
  // A further frame file of an anim model: its animation data join the
  // nodes of the same names (in any case) under animationName. Records of
  // children the tree lacks are skipped.
  void LoadAnimationFrames(CPGameObject& node, const AnimatedNode& record, const std::string& animationName,
                           float scale);

  // Written into the diffuse colour of every vertex loaded; the level loader
  // sets it before it loads a level's models. Models loaded before that
  // (interface screens, script models) get full white.
  uint32_t diffuseColour = 0xFFFFFFFFu;
  // The lower-cased mesh file of the model being loaded: the first half of
  // the names of its nodes' mesh buffers.
  std::string meshFileName;
  // The frame file being read, as written: the last half of the keys of its
  // animations in the library.
  std::string animFileName;

 private:
  CPRef<CPGameObject> LoadAnimModel(const ModelDescription& description, ModelSections& sections, int baseLayer);
  CPRef<CPGameObject> LoadMeshModel(const std::string& name, ModelDescription& description, int baseLayer);
  void AttachListObjects(const CPRef<CPGameObject>& root, ModelDescription& description, int baseLayer);

  static CPModelLoader* instance;
};
