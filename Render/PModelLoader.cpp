/*
 * Builds game-object trees from model description files in Data\Meshes and keeps the most recently
 * constructed loader in a static instance. ParseModelDescription splits a description into its
 * source line, lower-cased sections of keys, and sprite, light and particle-system lists.
 * LoadModel sends a source tagged "anim" to LoadAnimModel, which builds from frame files, and any
 * other source to LoadMeshModel, which builds from one mesh file; a missing description falls back
 * to the substitute model. Each node loader builds its node and children first and then applies
 * the section named after the node through ApplySection, which sets materials, flags, scripts,
 * vertex effects and part animations. The members meshFileName and animFileName are set by the
 * model loaders before any node loads, because ApplySection and the animation library keys read
 * them.
 */
#include "Render/PModelLoader.h"

#include <algorithm>
#include <limits>

#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "Game/World/PGameObject.h"
#include "Physics/PPhysicData.h"
#include "Platform/FileSystem.h"
#include "Render/DataFileName.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimationFile.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PLight.h"
#include "Render/PMaterialManager.h"
#include "Render/PMeshFile.h"
#include "Render/PParticleSystem.h"
#include "Render/PPartAnimation.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "Render/PTextureAnimation.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

// Each constructor overwrites this, so the loader built last is the registered one.
CPModelLoader* CPModelLoader::instance = nullptr;

namespace {

// "Cannot load the file - %s" in the game's code page.
const char* const kCannotLoadFile =
    "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xE7\xE0\xE3\xF0\xF3\xE7\xE8\xF2\xFC \xF4\xE0\xE9\xEB - %s\n";

const char* const kMeshFolder = "Data\\Meshes\\";

// Takes the text by value, so the caller's string keeps its case.
std::string Lower(std::string text) {
  ToLowerString(text);
  return text;
}

// Every field of a text cut at the separator; quotes group as in the
// description's other lines.
std::vector<std::string> Split(const std::string& text, const char* separator) {
  std::vector<std::string> fields;
  CPTokenizer tokenizer(text, separator, true);
  std::string field;
  while (tokenizer.NextToken(field)) {
    fields.push_back(field);
  }
  return fields;
}

// A field of a list entry: missing fields read as empty text, numbers as 0.
std::string Field(const std::vector<std::string>& fields, size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

float NumberField(const std::vector<std::string>& fields, size_t index) {
  // The negated range test also catches NaN: "1e40" and a NaN both read as 0.
  const double value = ParseDouble(Field(fields, index).c_str());
  // A number beyond float range would become infinite and poison every
  // matrix it reaches.
  if (!(value > -1e30 && value < 1e30)) {
    return 0.0f;
  }
  return static_cast<float>(value);
}

// Returns a pointer into the section, or null when the key is absent; unlike operator[] it adds no
// empty key.
const std::string* FindKey(const ModelSection& section, const char* key) {
  auto found = section.find(key);
  return found == section.end() ? nullptr : &found->second;
}

// Any non-zero integer counts as set: "2" is true and "0" is false.
bool FlagValue(const std::string& value) { return ParseInt(value.c_str()) != 0; }

// Loads a file made for Data\Meshes\<name>; a name that would leave the
// folder is refused like a missing file. Either failure is logged with the path.
bool LoadMeshFolderFile(CPFile& file, const std::string& name, const char* what) {
  // The name is checked before the disk is touched, so a refused name is never opened; both
  // failures log the same message.
  if (!AcceptDataFileName(name, what) || FAILED(file.Load())) {
    LOG_PRINT(0, kCannotLoadFile, (kMeshFolder + name).c_str());
    return false;
  }
  return true;
}

// The vertices of a node with the loader's colour in every diffuse.
std::vector<Vertex48> Coloured(const std::vector<Vertex48>& vertices, uint32_t colour) {
  // Works on a copy, so the parsed record keeps its own colours.
  std::vector<Vertex48> result = vertices;
  for (Vertex48& vertex : result) {
    vertex.diffuse = colour;
  }
  return result;
}

// A box of centre (0, 0, 0) and those half extents, placed in its node by
// the rotation and then the translation.
CPObb PlacedBox(const Vec3& halfExtents, const Quat& rotation, const Vec3& translation) {
  CPObb box(Vec4(0.0f, 0.0f, 0.0f, 1.0f), Vec4(halfExtents.x, halfExtents.y, halfExtents.z, 0.0f));
  box.localMatrix = MatrixRotationQuaternion(rotation) * MatrixTranslation(translation);
  return box;
}

// Negates the vector part; for a unit quaternion this is the inverse rotation.
Quat Conjugate(const Quat& q) { return Quat(-q.x, -q.y, -q.z, q.w); }

// Collision shapes of a node: physics shapes for its description and, for
// boxes, oriented boxes for ray tests. A box record's z is its bottom.
void ConvertShapes(CPGameObject& node, CPPhysicData& physics, const std::vector<ShapeRecord>& records, float s) {
  // Records of any kind other than box or cylinder are skipped.
  for (const ShapeRecord& record : records) {
    PhysicShape shape;
    if (record.kind == PHYSIC_SHAPE_BOX) {
      // The centre is raised by half the height because z is the bottom: position z 2, sizeB 4 and
      // s 1 give a centre z of 4.
      const Vec3 centre(s * record.position.x, s * record.position.y, s * (record.position.z + record.sizeB * 0.5f));
      shape.kind = PHYSIC_SHAPE_BOX;
      shape.position = centre;
      shape.rotation = record.rotation;
      shape.sizeA = s * record.sizeA;
      shape.sizeB = s * record.sizeB;
      shape.sizeC = s * record.sizeC;
      shape.shapeMass = record.mass * 0.01f;
      physics.shapes.push_back(shape);
      // The ray-test box takes sizeA along x, sizeC along y and sizeB along z, and uses the
      // conjugated rotation, while the physics shape keeps the record's rotation.
      node.partBoxes.push_back(PlacedBox(Vec3(s * record.sizeA * 0.5f, s * record.sizeC * 0.5f, s * record.sizeB * 0.5f),
                                    Conjugate(record.rotation), centre));
    } else if (record.kind == PHYSIC_SHAPE_CYLINDER) {
      // The cylinder's position is scaled but not raised by half its height, and it gets no
      // ray-test box.
      shape.kind = PHYSIC_SHAPE_CYLINDER;
      shape.position = record.position * s;
      shape.rotation = Conjugate(record.rotation);
      shape.sizeA = 5.0f;
      shape.sizeB = s * record.sizeB;
      shape.sizeC = 5.0f;
      shape.diameter = s * record.diameter;
      shape.shapeMass = record.mass * 0.01f * s;
      physics.shapes.push_back(shape);
    }
  }
}

// The box around every vertex position, as a centred oriented box.
CPObb BoxAround(const std::vector<Vertex48>& vertices) {
  // An empty node gets a zero-size box at the origin instead of reading a missing first vertex.
  if (vertices.empty()) {
    return CPObb(Vec4(0.0f, 0.0f, 0.0f, 1.0f), Vec4(0.0f, 0.0f, 0.0f, 0.0f));
  }
  // Starting from the first vertex keeps the box tight: vertices (0,0,0) and (2,4,-2) give centre
  // (1,2,-1) and half extents (1,2,2).
  Vec3 low = vertices.front().position;
  Vec3 high = low;
  for (const Vertex48& vertex : vertices) {
    low = Vec3(std::min(low.x, vertex.position.x), std::min(low.y, vertex.position.y),
               std::min(low.z, vertex.position.z));
    high = Vec3(std::max(high.x, vertex.position.x), std::max(high.y, vertex.position.y),
                std::max(high.z, vertex.position.z));
  }
  const Vec3 centre = (low + high) * 0.5f;
  const Vec3 half = (high - low) * 0.5f;
  return CPObb(Vec4(centre.x, centre.y, centre.z, 1.0f), Vec4(half.x, half.y, half.z, 0.0f));
}

}  // namespace

ModelDescription ParseModelDescription(const uint8_t* data, size_t size) {
  ModelDescription description;
  description.sections.reserve(100);
  // Null or empty input, or input without a first line, gives an empty description with the
  // default scale.
  if (data == nullptr || size == 0) {
    return description;
  }
  CPLineReader reader(data, size);
  std::string line;
  if (!reader.ReadLine(line)) {
    return description;
  }
  // "mesh = <source>": the key is not examined.
  {
    // Only the second field becomes the source, and it keeps its case: "mesh=house.msh" gives
    // "house.msh".
    const std::vector<std::string> fields = Split(line, "=");
    description.source = Field(fields, 1);
  }
  ModelSection* current = nullptr;
  while (reader.ReadLine(line)) {
    // A line the reader does not report as plain opens a section named by its lower-cased text; a
    // repeated name reopens the same section, so the keys of both merge.
    if (reader.IsPlainLine() == 0) {
      current = &description.sections[Lower(line)];
      continue;
    }
    // Keys and values are lower-cased here, so every lookup elsewhere uses lower-case keys and
    // names.
    const std::vector<std::string> fields = Split(line, "=");
    const std::string key = Lower(Field(fields, 0));
    std::string value = Lower(Field(fields, 1));
    // These four are recognised anywhere, also inside sections.
    if (key == "sprite") {
      description.sprites.push_back(value);
    } else if (key == "light") {
      description.lights.push_back(value);
    } else if (key == "psystem") {
      description.psystems.push_back(value);
    } else if (key == "scale") {
      const double scale = ParseDouble(value.c_str());
      // A scale outside the range or not a number falls back to 1; with several scale lines the
      // last one wins.
      description.scale = scale > -1e30 && scale < 1e30 ? static_cast<float>(scale) : 1.0f;
    } else if (current != nullptr) {
      (*current)[key] = std::move(value);
    }
  }
  return description;
}

CPModelLoader::CPModelLoader() { instance = this; }

CPModelLoader::~CPModelLoader() {
  // An older loader destroyed after a newer one was built leaves the newer one registered.
  if (instance == this) {
    instance = nullptr;
  }
}

CPRef<CPGameObject> CPModelLoader::LoadModel(const std::string& name, int baseLayer) {
  CPFile file(kMeshFolder + name, false);
  if (!LoadMeshFolderFile(file, name, "model")) {
    // The substitute itself missing ends the fallback: nothing to show.
    if (Lower(name) == kWrongModelName) {
      return CPRef<CPGameObject>();
    }
    return LoadModel(kWrongModelName, baseLayer);
  }
  ModelDescription description = ParseModelDescription(file.GetData(), file.GetSize());
  const std::vector<std::string> sourceFields = Split(description.source, ";");
  // The "anim" tag is compared case-sensitively on the first ';' field; any other source is taken
  // as a mesh file name.
  if (!sourceFields.empty() && sourceFields.front() == "anim") {
    return LoadAnimModel(description, description.sections, baseLayer);
  }
  return LoadMeshModel(name, description, baseLayer);
}

CPRef<CPGameObject> CPModelLoader::LoadAnimModel(const ModelDescription& description, ModelSections& sections,
                                                 int baseLayer) {
  // Entries after the tag are "name,file" pairs: "anim;walk,walk.frm;run,run.frm" loads walk.frm
  // as "walk" and run.frm as "run".
  const std::vector<std::string> entries = Split(description.source, ";");
  CPRef<CPGameObject> root;
  for (size_t i = 1; i < entries.size(); ++i) {
    const std::vector<std::string> pair = Split(entries[i], ",");
    const std::string animationName = Field(pair, 0);
    // Must be set before the node loaders run, as they build the animation library key from it.
    animFileName = Field(pair, 1);
    const std::string path = kMeshFolder + animFileName;
    CPFile file(path, false);
    // A missing or damaged file skips only its own entry; if every entry fails, the returned root
    // is null.
    if (!LoadMeshFolderFile(file, animFileName, "frame file")) {
      continue;
    }
    FrameFile frames;
    std::string error;
    if (!ParseFrameFile(file.GetData(), file.GetSize(), frames, error)) {
      LOG_PRINT(0, "Damaged frame file - %s: %s\n", path.c_str(), error.c_str());
      continue;
    }
    // The first file that parses builds the tree; later files only add frames to nodes it already
    // holds, so they cannot add nodes.
    if (!root) {
      root = LoadAnimatedNode(frames.root, sections, baseLayer, animationName, description.scale);
    } else {
      LoadAnimationFrames(*root, frames.root, animationName, description.scale);
    }
    root->UpdateTransform();
  }
  // Anim models have no sprites, lights or particle systems.
  return root;
}

CPRef<CPGameObject> CPModelLoader::LoadMeshModel(const std::string& name, ModelDescription& description,
                                                 int baseLayer) {
  const std::string& source = description.source;
  const bool isStatic = IsStaticMeshName(source);
  // Set before any node loads, since ApplySection names vertex buffers with it; the path below
  // still uses the source as written.
  meshFileName = Lower(source);
  const std::string path = kMeshFolder + source;
  CPRef<CPGameObject> root;
  CPFile file(path, false);
  MeshFile mesh;
  std::string error;
  if (!LoadMeshFolderFile(file, source, "mesh file")) {
    // No geometry: the list objects below are built and dropped.
  } else if (!ParseMeshFile(file.GetData(), file.GetSize(), isStatic, mesh, error)) {
    LOG_PRINT(0, "Damaged mesh file - %s: %s\n", path.c_str(), error.c_str());
  } else {
    const size_t count = isStatic ? mesh.staticNodes.size() : mesh.meshNodes.size();
    auto readNode = [&](size_t index) {
      return isStatic ? LoadStaticNode(mesh.staticNodes[index], description.sections, baseLayer)
                      : LoadMeshNode(mesh.meshNodes[index], description.sections, baseLayer);
    };
    // One node becomes the root itself; zero or several nodes sit under a group named after the
    // model, and that group gets no section applied.
    if (count == 1) {
      root = readNode(0);
    } else {
      root = new CPGameObject(name);
      root->renderKind = RENDER_KIND_GROUP;
      for (size_t i = 0; i < count; ++i) {
        root->AddChild(readNode(i));
      }
    }
    // The trailer's transforms are carried by the format but change no node;
    // a file with one places its tree at once.
    if (mesh.hasTrailer) {
      root->UpdateTransform();
    }
  }
  AttachListObjects(root, description, baseLayer);
  return root;
}

void CPModelLoader::AttachListObjects(const CPRef<CPGameObject>& root, ModelDescription& description, int baseLayer) {
  for (const std::string& entry : description.sprites) {
    // Sprite fields: name, x, y, z, the value given to CPSprite, and parent.
    const std::vector<std::string> fields = Split(entry, ",");
    const std::string name = Field(fields, 0);
    CPRef<CPGameObject> node(new CPGameObject(name));
    node->renderKind = RENDER_KIND_SPRITE;
    CPRef<CPSprite> sprite(new CPSprite(NumberField(fields, 4)));
    sprite->owner = node.Get();
    node->renderObject = CPRef<IPMMObject>(sprite.Get());
    node->castsShadow = false;
    node->SetPosition(NumberField(fields, 1), NumberField(fields, 2), NumberField(fields, 3));
    // operator[] adds an empty section when the name has none, so the sprite then gets the
    // defaults.
    ApplySection(*node, description.sections[name], baseLayer);
    if (!root) {
      continue;
    }
    const std::string parent = Field(fields, 5);
    // An empty parent or the root's own name attaches to the root; a parent found nowhere drops
    // the node.
    if (parent.empty() || parent == root->name) {
      root->AddChild(node);
    } else if (CPRef<CPGameObject> found = root->FindChild(parent)) {
      found->AddChild(node);
    }
  }
  for (const std::string& entry : description.lights) {
    // Light fields: name, parent, an unread third field, x, y, z, red, green, blue, attenuation1
    // and range.
    const std::vector<std::string> fields = Split(entry, ",");
    CPRef<CPGameObject> node(new CPGameObject(Field(fields, 0)));
    node->renderKind = RENDER_KIND_LIGHT;
    CPRef<CPLight> light(new CPLight());
    light->owner = node.Get();
    const Vec4 colour(NumberField(fields, 6), NumberField(fields, 7), NumberField(fields, 8), 0.0f);
    light->light.type = GFX_LIGHT_POINT;
    light->light.diffuse = colour;
    light->light.specular = colour;
    light->light.ambient = colour;
    const float range = NumberField(fields, 10);
    light->light.range = range;
    light->light.attenuation0 = 0.0f;
    light->light.attenuation1 = NumberField(fields, 9);
    light->light.attenuation2 = 0.0f;
    node->renderObject = CPRef<IPMMObject>(light.Get());
    node->castsShadow = false;
    // Half extents equal the range, so range 5 gives a 10-unit cube for culling.
    node->SetBoundingData(CPObb(Vec4(0.0f, 0.0f, 0.0f, 1.0f), Vec4(range, range, range, 0.0f)));
    node->SetPosition(NumberField(fields, 3), NumberField(fields, 4), NumberField(fields, 5));
    if (!root) {
      continue;
    }
    const std::string parent = Field(fields, 1);
    // Unlike sprites, an empty parent is not read as the root, and lights take no section.
    if (parent == root->name) {
      root->AddChild(node);
    } else if (CPRef<CPGameObject> found = root->FindChild(parent)) {
      found->AddChild(node);
    }
  }
  for (const std::string& entry : description.psystems) {
    // Particle fields: name, parent, x, y, z, interval, and then the system names from the seventh
    // field on.
    const std::vector<std::string> fields = Split(entry, ",");
    std::vector<std::string> systemNames;
    for (size_t i = 6; i < fields.size(); ++i) {
      systemNames.push_back(fields[i]);
    }
    CPRef<CPGameObject> node = CreateParticleObject(systemNames, NumberField(fields, 5));
    // Replaces the default "psystem" name given by CreateParticleObject.
    node->name = Field(fields, 0);
    node->SetPosition(NumberField(fields, 2), NumberField(fields, 3), NumberField(fields, 4));
    if (!root) {
      continue;
    }
    // Only direct children of the root can hold a particle system.
    const std::string parent = Field(fields, 1);
    if (parent == root->name) {
      root->AddChild(node);
    } else if (CPRef<CPGameObject> found = root->GetChild(parent)) {
      found->AddChild(node);
    }
  }
}

CPRef<CPGameObject> CPModelLoader::CreateParticleObject(const std::vector<std::string>& systemNames, float interval) {
  CPRef<CPGameObject> node(new CPGameObject("psystem"));
  node->renderKind = RENDER_KIND_PARTICLES;
  CPRef<CPParticleSystem> system(new CPParticleSystem(node.Get(), systemNames));
  // An interval of 0 or less is refused: the system keeps its own.
  system->SetInterval(interval);
  node->renderObject = CPRef<IPMMObject>(system.Get());
  node->castsShadow = false;
  // A fixed cube of half size 0.5 is used for culling whatever the system's spread.
  node->SetBoundingData(CPObb(Vec4(0.0f, 0.0f, 0.0f, 1.0f), Vec4(0.5f, 0.5f, 0.5f, 0.0f)));
  return node;
}

void CPModelLoader::ApplySection(CPGameObject& object, ModelSection& section, int baseLayer) {
  // Material: a node without a section gets the base layer's material with
  // an empty effect and one empty texture name.
  const std::string effect = section["effectfile"];
  const std::string firstTexture = section["texturefile1"];
  // The list always starts with texturefile1, even when empty; keys 2 to 4 follow only when
  // present, so texturefile3 without texturefile2 lands second.
  std::vector<std::string> textures{firstTexture};
  for (const char* key : {"texturefile2", "texturefile3", "texturefile4"}) {
    if (const std::string* texture = FindKey(section, key)) {
      textures.push_back(*texture);
    }
  }
  const std::string* type = FindKey(section, "type");
  // In a wider type: a type near the ends of the int range would overflow.
  const int layer = static_cast<int>(std::clamp<int64_t>(
      int64_t{type != nullptr ? ParseInt(type->c_str()) : 0} + baseLayer, INT32_MIN, INT32_MAX));
  CPMaterialManager* materials = CPMaterialManager::GetInstance();
  CPRef<CPMaterial> material;
  if (materials != nullptr) {
    // Without a manager the material stays null, and that null is still handed to the scene object
    // below.
    material = materials->GetMaterial(layer, effect, textures);
  }

  // The shadow material is chosen before this section's "shadow" key is
  // applied: a section that turns the shadow off still gets one.
  if (object.castsShadow) {
    // Without a material manager, a holey.fx node falls back to the renderer's common shadow
    // material.
    if (effect == "holey.fx" && materials != nullptr) {
      object.shadowMaterial = materials->GetMaterial(SHADOW_LAYER, "holey_shadow.fx", textures);
      if (CPRender* render = CPRender::GetInstance()) {
        object.shadowMaterial->SetFollower(render->GetShadeMaterial());
      }
    } else if (CPRender* render = CPRender::GetInstance()) {
      object.shadowMaterial = render->GetShadowMaterial();
    }
  }

  // Only these render kinds take the material; lights, particle systems and groups do not.
  if (object.renderKind == RENDER_KIND_OBJECT || object.renderKind == RENDER_KIND_ANIMATED ||
      object.renderKind == RENDER_KIND_SPRITE) {
    if (IPSceneObject* scene = object.GetSceneObject()) {
      scene->SetMaterial(material);
    }
  }

  if (const std::string* value = FindKey(section, "visible")) {
    object.visible = FlagValue(*value);
  }
  if (const std::string* value = FindKey(section, "shadow")) {
    object.castsShadow = FlagValue(*value);
  }
  if (const std::string* value = FindKey(section, "param")) {
    object.param = *value;
  }
  if (const std::string* value = FindKey(section, "collision")) {
    object.collidable = FlagValue(*value);
  }
  if (const std::string* value = FindKey(section, "flametype")) {
    object.flameIndex = ParseInt(value->c_str());
  }

  // The burning look: a loose "<texture>_fire.tga" beside the textures (the
  // archives are not searched).
  {
    // Only the text before the first dot is kept: "wall.dds" gives "wall_fire.tga", and "a.b.dds"
    // gives "a_fire.tga".
    const std::string stem = firstTexture.substr(0, firstTexture.find('.'));
    const std::string fireName = stem + "_fire.tga";
    CPFindFile find("Data\\Textures\\" + fireName);
    // A texture name that leaves the folder is refused by the texture
    // manager; it is not looked for here either.
    if (IsSafeRelativePath(fireName) && SUCCEEDED(find.FindFirst()) && !find.IsDirectory() &&
        materials != nullptr) {
      object.fireMaterial = materials->GetMaterial(20, "holey.fx", {fireName});
    }
  }

  if (const std::string* value = FindKey(section, "script")) {
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      object.SetScript(scripts->GetScript(*value).Get());
    }
  }

  auto* mesh = dynamic_cast<CPRenderObject*>(object.renderObject.Get());
  auto* animated = dynamic_cast<CPAnimatedObject*>(object.renderObject.Get());
  // A cast result is discarded when the render kind disagrees, so the kind alone decides which
  // object takes effects.
  if (object.renderKind != RENDER_KIND_OBJECT) {
    mesh = nullptr;
  }
  if (object.renderKind != RENDER_KIND_ANIMATED) {
    animated = nullptr;
  }
  if (const std::string* value = FindKey(section, "vertexeffect")) {
    // Each ';' entry is a name, a space, and a ','-separated argument list: "<kind> 1,2" passes
    // "<kind>" and {"1","2"}. Entries that CreateTexAnim rejects are skipped.
    for (const std::string& entry : Split(*value, ";")) {
      const std::vector<std::string> words = Split(entry, " ");
      std::unique_ptr<CPTexAnim> effectAnimation = CreateTexAnim(Field(words, 0), Split(Field(words, 1), ","));
      if (!effectAnimation) {
        continue;
      }
      if (mesh != nullptr) {
        mesh->AddVertexEffect(std::move(effectAnimation));
        mesh->hasVertexEffects = true;
        // The node is marked not static once any effect is taken.
        object.isStatic = false;
      } else if (animated != nullptr) {
        animated->AddVertexEffect(std::move(effectAnimation));
        animated->hasVertexEffects = true;
        object.isStatic = false;
      }
    }
  } else if (mesh != nullptr && mesh->bufferedMode == SCENE_BATCHED) {
    // Without a device there is no buffer: the object then stays batched
    // with its vertices, and still draws.
    mesh->MakeBuffered(meshFileName + object.name);
  } else if (animated != nullptr && animated->bufferedMode == SCENE_BATCHED) {
    // An animated node without effects is switched to frame buffers, which matches the non-batched
    // choice made in LoadAnimatedNode.
    animated->bufferedMode = SCENE_ANIMATION_FRAMES;
  }

  if (const std::string* value = FindKey(section, "animation")) {
    std::vector<CPRef<CPGameObject>> gathered;
    // The node loaders attach children before calling ApplySection, so the gathered list covers
    // the node's built subtree.
    object.CollectObjects(gathered);
    for (const std::string& entry : Split(*value, ";")) {
      const std::vector<std::string> pair = Split(entry, ",");
      const std::string animationName = Field(pair, 0);
      auto partAnimations = LoadAnimationFile(Field(pair, 1));
      for (const CPRef<CPGameObject>& node : gathered) {
        // Parts are matched by node name; a part naming no gathered node is ignored, and a node
        // without a part keeps its animations.
        auto found = partAnimations.find(node->name);
        if (found != partAnimations.end()) {
          found->second->target = node.Get();
          node->AddAnimation(animationName, found->second);
        }
      }
    }
  }
}

std::unordered_map<std::string, CPRef<CPPartAnimation>> CPModelLoader::LoadAnimationFile(const std::string& fileName) {
  std::unordered_map<std::string, CPRef<CPPartAnimation>> result;
  PartAnimationFile file;
  // An unreadable file gives an empty map, so the caller adds nothing; a repeated part name keeps
  // the last part.
  if (!LoadPartAnimationFile(fileName, file)) {
    return result;
  }
  for (const PartAnimationKeys& part : file.parts) {
    CPRef<CPPartAnimation> animation(new CPPartAnimation());
    animation->SetKeys(part.keys, part.durations);
    result[part.name] = animation;
  }
  return result;
}

CPRef<CPGameObject> CPModelLoader::LoadMeshNode(const MeshNode& record, ModelSections& sections, int baseLayer) {
  // The name is lower-cased so it matches the lower-cased section headers.
  CPRef<CPGameObject> node(new CPGameObject(Lower(record.name)));
  node->renderKind = RENDER_KIND_OBJECT;
  CPRef<CPRenderObject> mesh(new CPRenderObject(node.Get()));
  // Every vertex takes the loader's diffuseColour member.
  mesh->modelVertices = Coloured(record.vertices, diffuseColour);
  // The node is seen by the box round its vertices, as a static node is: a
  // box left at the origin would cull a ground tile or a fog wall whose
  // middle is out of view while its edge is in it.
  node->SetBoundingData(BoxAround(mesh->modelVertices));
  // World vertices start as a copy of the model vertices.
  mesh->worldVertices = mesh->modelVertices;
  mesh->indices = record.indices;
  node->renderObject = CPRef<IPMMObject>(mesh.Get());
  for (const MeshBox& box : record.boxes) {
    // Mesh nodes take their ray-test boxes as stored, while static and animated nodes build them
    // from shape records.
    node->partBoxes.emplace_back(box.centre, box.halfExtents);
  }
  // Children are loaded before the section is applied, which lets the animation key reach them.
  for (const MeshNode& child : record.children) {
    node->AddChild(LoadMeshNode(child, sections, baseLayer));
  }
  ApplySection(*node, sections[node->name], baseLayer);
  return node;
}

CPRef<CPGameObject> CPModelLoader::LoadStaticNode(const StaticNode& record, ModelSections& sections, int baseLayer) {
  CPRef<CPGameObject> node(new CPGameObject(Lower(record.name)));
  CPRef<CPPhysicData> physics(new CPPhysicData(node.Get()));
  physics->inertiaKind = PHYSIC_SHAPE_BOX;
  // The physics box takes sizeB, sizeA and sizeC in that order, and the mass is scaled by 0.01.
  physics->boxSize1 = record.physics.sizeB;
  physics->boxSize2 = record.physics.sizeA;
  physics->boxSize3 = record.physics.sizeC;
  physics->mass = record.physics.mass * 0.01f;
  node->physics = physics;
  node->SetPosition(record.position);
  // The stored orientation is conjugated before it is applied.
  node->SetRotation(Conjugate(record.orientation));
  node->renderKind = RENDER_KIND_OBJECT;
  CPRef<CPRenderObject> mesh(new CPRenderObject(node.Get()));
  mesh->modelVertices = Coloured(record.vertices, diffuseColour);
  node->SetBoundingData(BoxAround(mesh->modelVertices));
  mesh->worldVertices = mesh->modelVertices;
  mesh->indices = record.indices;
  node->renderObject = CPRef<IPMMObject>(mesh.Get());
  // Static nodes use scale 1: the description's scale is not applied to them.
  ConvertShapes(*node, *physics, record.shapes, 1.0f);
  for (const StaticNode& child : record.children) {
    node->AddChild(LoadStaticNode(child, sections, baseLayer));
  }
  ApplySection(*node, sections[node->name], baseLayer);
  return node;
}

CPRef<CPGameObject> CPModelLoader::LoadAnimatedNode(const AnimatedNode& record, ModelSections& sections,
                                                    int baseLayer, const std::string& animationName, float scale) {
  CPRef<CPGameObject> node(new CPGameObject(Lower(record.name)));
  CPRef<CPPhysicData> physics(new CPPhysicData(node.Get()));
  physics->inertiaKind = PHYSIC_SHAPE_BOX;
  // Scale applies to the box sizes but not to the mass.
  physics->boxSize1 = scale * record.physics.sizeB;
  physics->boxSize2 = scale * record.physics.sizeA;
  physics->boxSize3 = scale * record.physics.sizeC;
  physics->mass = record.physics.mass * 0.01f;
  node->physics = physics;
  node->renderKind = RENDER_KIND_ANIMATED;
  CPRef<CPAnimatedObject> animated(new CPAnimatedObject());
  animated->owner = node.Get();
  animated->scale = scale;
  node->renderObject = CPRef<IPMMObject>(animated.Get());
  CPRef<CPAnimation> animation;
  if (CPAnimationLibrary* library = CPAnimationLibrary::GetInstance()) {
    // Only a node with texture animations draws its frames in batches from
    // their vertices; the others draw the frames' buffers alone.
    const bool batched = FindKey(sections[node->name], "vertexeffect") != nullptr;
    animation =
        library->GetAnimation(node->name + "&" + animFileName, record.animation, scale, diffuseColour, batched);
    animated->AddAnimation(animationName, animation);
  }
  const ShapeRecord& bounding = record.bounding;
  // A positive mass marks the bounding record as used; it is placed like a box shape, so bounding
  // z 0, sizeB 2 and scale 0.5 give a centre z of 0.5.
  if (bounding.mass > 0.0f) {
    node->SetBoundingData(PlacedBox(
        Vec3(scale * bounding.sizeA * 0.5f, scale * bounding.sizeC * 0.5f, scale * bounding.sizeB * 0.5f),
        Conjugate(bounding.rotation),
        Vec3(scale * bounding.position.x, scale * bounding.position.y,
             scale * (bounding.position.z + bounding.sizeB * 0.5f))));
  } else if (animation) {
    // With neither a bounding record nor an animation, the node keeps its default bounding data.
    node->SetBoundingData(animation->GetBoundingBox());
  }
  ConvertShapes(*node, *physics, record.shapes, scale);
  for (const AnimatedNode& child : record.children) {
    node->AddChild(LoadAnimatedNode(child, sections, baseLayer, animationName, scale));
  }
  ApplySection(*node, sections[node->name], baseLayer);
  return node;
}

void CPModelLoader::LoadAnimationFrames(CPGameObject& node, const AnimatedNode& record,
                                        const std::string& animationName, float scale) {
  // Nodes that are not animated take no frames, but their children are still walked.
  if (auto* animated = dynamic_cast<CPAnimatedObject*>(node.renderObject.Get())) {
    animated->scale = scale;
    if (CPAnimationLibrary* library = CPAnimationLibrary::GetInstance()) {
      // The batched choice is read back from the mode that ApplySection left after the first file,
      // so all files of a node draw the same way.
      animated->AddAnimation(animationName,
                             library->GetAnimation(node.name + "&" + animFileName, record.animation, scale,
                                                   diffuseColour, animated->bufferedMode == SCENE_BATCHED));
    }
  }
  // The tree's names were lower-cased when it was built, so the names of
  // later files are too; a child the tree lacks is skipped (the reader has
  // parsed its record already).
  for (const AnimatedNode& child : record.children) {
    if (CPRef<CPGameObject> found = node.GetChild(Lower(child.name))) {
      LoadAnimationFrames(*found, child, animationName, scale);
    }
  }
}
