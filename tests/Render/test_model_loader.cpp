// The model loader: how a description is read (lower-casing, sections, the
// keys recognised anywhere), the trees it builds from mesh, p3d and frame
// files, the material choices of a section, the list objects and where they
// hang, part animations, the "wrong.rdf" fallback, and the shipped demo models.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "SourceTree.h"
#include "Game/World/PGameObject.h"
#include "Physics/PPhysicData.h"
#include "Platform/Image.h"
#include "Render/PAnimatedObject.h"
#include "Render/PAnimationFileWriter.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PEffect.h"
#include "Render/PLight.h"
#include "Render/PMeshBuffer.h"
#include "Render/PMeshFileWriter.h"
#include "Render/PModelLoader.h"
#include "Render/PPartAnimation.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "Render/PTexture.h"
#include "../Script/ScriptTestHelpers.h"
#include "RenderTestSupport.h"
#include "Script/LuaScript.h"
#include "tools/meshtool/DemoModels.h"
#include "SourceTree.h"

namespace {

// Hands the string's bytes and length straight to the parser, so a description can be checked as a
// literal without writing files or going through the loader's lookup.
ModelDescription Parse(const std::string& text) {
  return ParseModelDescription(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(ModelDescription, SectionsKeysAndValuesAreLowerCasedAndTheListKeysWorkAnywhere) {
  // The literal holds one of each case the parser must handle: a comment line, a key before any
  // section, a list key inside a section, a section reopened with other capitals, a scale key
  // inside a section, and an empty header followed by a section that must never be read.
  const ModelDescription d = Parse(
      "// a comment line\n"
      "Mesh = Box.MSH\n"
      "stray = 1\n"
      "[Body]\n"
      "EffectFile = Holey.FX\n"
      "Sprite = Flare,0,0,1,0.5,\n"
      "[head]\n"
      "type = 3\n"
      "[BODY]\n"
      "TextureFile1 = Skin.TGA\n"
      "effectfile = second.fx\n"
      "scale = 2.5\n"
      "[]\n"
      "[late]\n"
      "x = 1\n");
  EXPECT_EQ(d.source, "Box.MSH") << "the source is kept as written";
  // "[Body]" and "[BODY]" both fold to "body". ASSERT stops the test here because the at() calls
  // below would throw if the key were absent.
  ASSERT_EQ(d.sections.count("body"), 1u) << "a name that occurs twice continues one section";
  const ModelSection& body = d.sections.at("body");
  // "EffectFile" in the first block and "effectfile" in the second fold to one key, so only the
  // value read last survives.
  EXPECT_EQ(body.at("effectfile"), "second.fx") << "a later value replaces an earlier one";
  EXPECT_EQ(body.at("texturefile1"), "skin.tga");
  EXPECT_EQ(body.count("sprite"), 0u) << "list keys never enter a section";
  EXPECT_EQ(d.sections.at("head").at("type"), "3");
  // The value keeps its trailing comma, that is its empty last field, and "Flare" is lowered. It
  // lands in the description's sprite list although it stood under [Body].
  EXPECT_EQ(d.sprites, (std::vector<std::string>{"flare,0,0,1,0.5,"}));
  EXPECT_FLOAT_EQ(d.scale, 2.5f) << "scale is recognised inside sections too";
  // Everything after "[]" is unread, so the "[late]" header and its "x" key leave no trace.
  EXPECT_EQ(d.sections.count("late"), 0u) << "an empty section header ends the description";
  for (const auto& section : d.sections) {
    EXPECT_EQ(section.second.count("stray"), 0u) << "keys before the first section are ignored";
  }
  // With no '=' on the first line there is nothing to take as the mesh name, and the source stays
  // empty.
  EXPECT_EQ(Parse("just a line\n").source, "") << "a first line without '=' gives no source";
}

// Builds one triangle with vertices at x, x+1 and x+2 on the x axis and indices 0, 1, 2; for
// example MakeNode("a", 3) puts its vertices at 3, 4 and 5. The fixed diffuse value lets a check
// compare it with what the loader writes into every vertex.
MeshNode MakeNode(const std::string& name, float x = 0.0f) {
  MeshNode node;
  node.name = name;
  for (int i = 0; i < 3; ++i) {
    Vertex48 v;
    v.position = {x + static_cast<float>(i), 0.0f, 0.0f};
    v.diffuse = 0xFF123456u;
    node.vertices.push_back(v);
  }
  node.indices = {0, 1, 2};
  return node;
}

// RenderFixture supplies the folder, render, materials and device objects used below. Every test
// gets a fresh animation library and loader.
class ModelLoaderTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    library = std::make_unique<CPAnimationLibrary>();
    loader = std::make_unique<CPModelLoader>();
  }
  // The order follows ownership. The loader is released before the collection so that objects only
  // it referenced are freed in the same pass. The mesh buffer cache is emptied before the library
  // and the render fixture go.
  void TearDown() override {
    loader.reset();
    IPMMObject::CollectGarbage();
    ClearMeshBufferCache();
    library.reset();
    RenderFixture::TearDown();
  }

  // Mesh files go under Data/Meshes, where the loader looks up the mesh named in a description.
  void WriteMesh(const std::string& name, const MeshFile& mesh) {
    folder->WriteBytes("Data/Meshes/" + name, WriteMeshFile(mesh));
  }
  void WriteText(const std::string& relative, const std::string& text) { folder->WriteFile(relative, text); }

  // Checks compare the pointers this returns, so they rely on the material manager handing back
  // one shared material for each combination of layer, effect and texture list.
  CPRef<CPMaterial> Material(int layer, const std::string& effect, const std::vector<std::string>& textures) {
    return materials->GetMaterial(layer, effect, textures);
  }

  // Yields null when the node's render object is a sprite, light or anything else that is not a
  // CPRenderObject. Callers dereference the result at once, so it is only used on mesh nodes.
  static CPRenderObject* MeshOf(const CPRef<CPGameObject>& node) {
    return dynamic_cast<CPRenderObject*>(node->renderObject.Get());
  }

  std::unique_ptr<CPAnimationLibrary> library;
  std::unique_ptr<CPModelLoader> loader;
};

TEST_F(ModelLoaderTest, OneNodeIsTheRootAndSeveralHangUnderAGroupNamedAfterTheModel) {
  MeshFile one;
  MeshNode base = MakeNode("Base");
  base.children.push_back(MakeNode("Lid"));
  one.meshNodes.push_back(base);
  WriteMesh("one.msh", one);
  WriteText("Data/Meshes/one.rdf", "mesh = one.msh\n");
  // 20 is the base layer. A section's type is added to it, as the typed node shows with layer 25.
  CPRef<CPGameObject> root = loader->LoadModel("one.rdf", 20);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "base") << "a single node is the root, its name lower-cased";
  EXPECT_EQ(root->renderKind, RENDER_KIND_OBJECT);
  ASSERT_TRUE(root->GetChild("lid"));

  MeshFile two;
  two.meshNodes = {MakeNode("a"), MakeNode("b")};
  WriteMesh("two.msh", two);
  // The file is written and asked for with the capital T. The group root keeps the name as passed,
  // while node names are lowered.
  WriteText("Data/Meshes/Two.rdf", "mesh = two.msh\n");
  root = loader->LoadModel("Two.rdf", 20);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "Two.rdf") << "the group root is named after the model as passed";
  EXPECT_EQ(root->renderKind, RENDER_KIND_GROUP);
  EXPECT_EQ(root->children.size(), 2u);
  EXPECT_EQ(MeshOf(root->GetChild("a"))->modelVertices[0].diffuse, loader->diffuseColour)
      << "every vertex takes the loader's colour";
}

TEST_F(ModelLoaderTest, SectionsChooseMaterialsShadowsFireAndFlags) {
  MeshFile mesh;
  // Six single-triangle nodes: one for each section in the description below, plus "plain", which
  // has no section.
  for (const char* name : {"plain", "typed", "holey", "noshadow", "burning", "effects"}) {
    mesh.meshNodes.push_back(MakeNode(name));
  }
  WriteMesh("set.msh", mesh);
  // The content is a single byte. Only the file's presence and its name matter here: it turns
  // body.tga into a fire material for the burning node.
  WriteText("Data/Textures/body_fire.tga", "x");
  // texturefile3 is written before texturefile2 to show that textures are ordered by key number,
  // not by line. Of the four vertex effects, "spin" is the unknown kind and "fade 1,2" has the
  // wrong parameter count, leaving movingtex and the first fade.
  WriteText("Data/Meshes/set.rdf",
            "mesh = set.msh\n"
            "[typed]\ntype = 5\neffectfile = A.fx\ntexturefile1 = t.tga\ntexturefile3 = v.tga\n"
            "texturefile2 = u.tga\nparam = Door\ncollision = 0\n"
            "[holey]\neffectfile = holey.fx\ntexturefile1 = leaf.tga\n"
            "[noshadow]\nshadow = 0\nvisible = 0\n"
            "[burning]\ntexturefile1 = body.tga\nflametype = 2\n"
            "[effects]\nvertexeffect = movingtex 0.1,0.2;fade 1;spin 3;fade 1,2\n");
  CPRef<CPGameObject> root = loader->LoadModel("set.rdf", 20);
  ASSERT_TRUE(root);
  const CPRef<CPMaterial> shadow = render->GetShadowMaterial();

  CPRef<CPGameObject> plain = root->GetChild("plain");
  // A node without a section still gets a material: the base layer 20, an empty effect name and a
  // texture list of one empty name.
  EXPECT_EQ(MeshOf(plain)->material.Get(), Material(20, "", {""}).Get())
      << "no section: the base layer, no effect and one empty texture name";
  EXPECT_EQ(plain->shadowMaterial.Get(), shadow.Get());
  EXPECT_EQ(MeshOf(plain)->bufferedMode, SCENE_OWN_BUFFER) << "without texture animations the mesh is buffered";
  EXPECT_EQ(MeshOf(plain)->bufferName, "set.mshplain") << "named by mesh file and node";
  EXPECT_EQ(plain->flameIndex, -1);
  EXPECT_FALSE(plain->fireMaterial);

  CPRef<CPGameObject> typed = root->GetChild("typed");
  // Worked: type 5 plus base layer 20 gives layer 25. "A.fx" is looked up as "a.fx", and the list
  // reads texturefile1, 2, 3 as t, u, v although 3 was written before 2.
  EXPECT_EQ(MeshOf(typed)->material.Get(), Material(25, "a.fx", {"t.tga", "u.tga", "v.tga"}).Get())
      << "layer = type + base layer; textures 2 to 4 in key order, values lower-cased";
  EXPECT_EQ(typed->param, "door");
  EXPECT_FALSE(typed->collidable);

  CPRef<CPGameObject> holey = root->GetChild("holey");
  // The shadow effect name is the section's effect with "_shadow" put before the extension, so
  // holey.fx gives holey_shadow.fx. The leaf texture travels with it, so the shadow keeps the same
  // holes.
  EXPECT_EQ(holey->shadowMaterial.Get(), Material(16, "holey_shadow.fx", {"leaf.tga"}).Get())
      << "see-through leaves cast see-through shadows";

  CPRef<CPGameObject> noShadow = root->GetChild("noshadow");
  // shadow = 0 clears castsShadow, but the default shadow material has already been assigned and
  // stays.
  EXPECT_EQ(noShadow->shadowMaterial.Get(), shadow.Get()) << "chosen before the shadow key is applied";
  EXPECT_FALSE(noShadow->castsShadow);
  EXPECT_FALSE(noShadow->visible);

  CPRef<CPGameObject> burning = root->GetChild("burning");
  // The section names body.tga and no effect. The fire material nevertheless uses holey.fx at the
  // base layer, with the "_fire" texture found under Data/Textures.
  EXPECT_EQ(burning->fireMaterial.Get(), Material(20, "holey.fx", {"body_fire.tga"}).Get())
      << "a loose <texture>_fire.tga gives the burning look";
  // flametype 2 becomes flameIndex 2, while a node without the key, like plain, keeps -1.
  EXPECT_EQ(burning->flameIndex, 2);

  CPRef<CPGameObject> effects = root->GetChild("effects");
  // Of the four entries in the list, two are kept: movingtex with its two values and the first
  // fade with its one.
  EXPECT_EQ(MeshOf(effects)->vertexEffects.size(), 2u) << "unknown kinds and wrong parameter counts are skipped";
  EXPECT_TRUE(MeshOf(effects)->hasVertexEffects);
  EXPECT_FALSE(effects->isStatic);
  // A node with vertex effects leaves the own-buffer path used by plain. It also keeps world-space
  // vertices, and is not static.
  EXPECT_EQ(MeshOf(effects)->bufferedMode, SCENE_BATCHED) << "texture animations need the batched path";
  EXPECT_FALSE(MeshOf(effects)->worldVertices.empty());
}

TEST_F(ModelLoaderTest, AMissingDescriptionLoadsWrongRdfAndAMissingWrongRdfEndsWithNull) {
  // The recorder captures log lines for as long as it lives. The count below therefore sees only
  // this load.
  LogRecorder log;
  CPRef<CPGameObject> root = loader->LoadModel("nothing.rdf", 20);
  EXPECT_FALSE(root) << "no substitute either: null";
  int messages = 0;
  // The paths are matched with backslashes. Two lines mean one for nothing.rdf and one for
  // wrong.rdf, so a missing wrong.rdf does not send the loader round again.
  for (const std::string& line : log.Lines()) {
    messages += line.find("Data\\Meshes\\") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(messages, 2) << "the model, then the substitute once, never again";

  // An immediately invoked lambda builds the one-node mesh in place.
  WriteMesh("crate.msh", [] {
    MeshFile m;
    m.meshNodes.push_back(MakeNode("crate"));
    return m;
  }());
  WriteText("Data/Meshes/wrong.rdf", "mesh = crate.msh\n");
  // The same missing name now ends in wrong.rdf's tree, whose single node "crate" is the root.
  root = loader->LoadModel("nothing.rdf", 20);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "crate");

  // wrong.rdf exists by now, yet the result is still null. The fallback covers only a missing
  // description, not a present one whose mesh cannot be read, and a sprite line does not save it.
  WriteText("Data/Meshes/broken.rdf", "mesh = missing.msh\nsprite = s,0,0,0,1,\n");
  EXPECT_FALSE(loader->LoadModel("broken.rdf", 20)) << "a description whose mesh is missing gives null";
}

TEST_F(ModelLoaderTest, ListObjectsHangWhereTheirParentRulesSay) {
  MeshFile mesh;
  MeshNode base = MakeNode("base");
  MeshNode lid = MakeNode("lid");
  lid.children.push_back(MakeNode("knob"));
  base.children.push_back(lid);
  mesh.meshNodes.push_back(base);
  WriteMesh("lamp.msh", mesh);
  // For sprites, the size is the fifth field and the parent the last. For lights and particle
  // systems, the parent is the second field. The bulb line gives position 1,2,3, diffuse
  // 1,0.5,0.25, attenuation 0.1 and range 10, as the checks below read back.
  WriteText("Data/Meshes/lamp.rdf",
            "mesh = lamp.msh\n"
            "sprite = glow,0,0,1,0.5,\n"
            "sprite = tip,0,0,2,0.25,knob\n"
            "sprite = lost,0,0,2,0.25,nowhere\n"
            "light = dark,,x,0,0,0,1,1,1,0.5,10\n"
            "light = bulb,knob,x,1,2,3,1,0.5,0.25,0.1,10\n"
            "psystem = deep,knob,0,0,0,0.5,smoke\n"
            "psystem = steam,lid,0,0,1,0.5,smoke\n"
            "[glow]\neffectfile = a.fx\n");
  CPRef<CPGameObject> root = loader->LoadModel("lamp.rdf", 20);
  ASSERT_TRUE(root);
  // knob sits two levels down (base, lid, knob), so it is reached with FindChild rather than
  // GetChild.
  CPRef<CPGameObject> knob = root->FindChild("knob");
  ASSERT_TRUE(knob);

  CPRef<CPGameObject> glow = root->GetChild("glow");
  ASSERT_TRUE(glow) << "a sprite with an empty parent hangs under the root";
  EXPECT_EQ(glow->renderKind, RENDER_KIND_SPRITE);
  EXPECT_FALSE(glow->castsShadow);
  auto* sprite = dynamic_cast<CPSprite*>(glow->renderObject.Get());
  ASSERT_NE(sprite, nullptr);
  EXPECT_FLOAT_EQ(sprite->size, 0.5f);
  // The sprite's [glow] section is applied the same way as a mesh section: the base layer, a.fx,
  // and one empty texture name.
  EXPECT_EQ(sprite->material.Get(), Material(20, "a.fx", {""}).Get()) << "sprites get their section";
  EXPECT_TRUE(knob->GetChild("tip")) << "sprites search the whole tree";
  // A sprite whose parent name matches no node is not created anywhere in the tree.
  EXPECT_FALSE(root->FindChild("lost"));

  // An empty parent drops a light, while an empty parent puts a sprite under the root.
  EXPECT_FALSE(root->FindChild("dark")) << "a light with an empty parent is dropped";
  CPRef<CPGameObject> bulb = knob->GetChild("bulb");
  ASSERT_TRUE(bulb);
  auto* light = dynamic_cast<CPLight*>(bulb->renderObject.Get());
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->light.type, GFX_LIGHT_POINT);
  EXPECT_FLOAT_EQ(light->light.diffuse.y, 0.5f);
  EXPECT_FLOAT_EQ(light->light.attenuation1, 0.1f);
  EXPECT_FLOAT_EQ(light->light.range, 10.0f);
  // The fourth to sixth fields are the position, so 1,2,3 gives z = 3.
  EXPECT_FLOAT_EQ(bulb->position.z, 3.0f);

  // "deep" names knob, a grandchild of the root, and is not created. "steam" names lid, a direct
  // child of the root base, and is.
  EXPECT_FALSE(root->FindChild("deep")) << "particle systems hang only under the root's direct children";
  CPRef<CPGameObject> steam = root->FindChild("lid")->GetChild("steam");
  ASSERT_TRUE(steam);
  EXPECT_EQ(steam->renderKind, RENDER_KIND_PARTICLES);
}

// Frame i holds MakeNode's triangle shifted by i, so frame i's first vertex is at x = i. The child
// shares the root's frames. Its default name "Arm" carries a capital, so the tree's lower-casing
// can be checked.
FrameFile MakeFrames(const std::string& rootName, int frames, const std::string& childName = "Arm") {
  FrameFile file;
  file.root.name = rootName;
  file.root.animation.frameTimeUnits = 240.0f;
  file.root.bounding.mass = 0.0f;
  for (int i = 0; i < frames; ++i) {
    AnimationFrameData frame;
    MeshNode node = MakeNode("x", static_cast<float>(i));
    frame.vertices = node.vertices;
    frame.indices = node.indices;
    file.root.animation.frames.push_back(frame);
  }
  AnimatedNode child;
  child.name = childName;
  child.animation = file.root.animation;
  file.root.children.push_back(child);
  return file;
}

TEST_F(ModelLoaderTest, AnAnimModelReadsItsFirstFrameFileAsTheTreeAndAddsTheOthersByName) {
  folder->WriteBytes("Data/Meshes/a.frm", WriteFrameFile(MakeFrames("Body", 4)));
  folder->WriteBytes("Data/Meshes/b.frm", WriteFrameFile(MakeFrames("Body", 6)));
  // The mesh value is the anim keyword followed by semicolon-separated name,file pairs. scale = 2
  // comes after a section and still counts as the global scale.
  WriteText("Data/Meshes/walker.rdf",
            "mesh = anim;idle,a.frm;missing,none.frm;run,b.frm\n"
            "sprite = s,0,0,0,1,\n"
            "[body]\neffectfile = a.fx\n"
            "scale = 2\n");
  CPRef<CPGameObject> root = loader->LoadModel("walker.rdf", 20);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name, "body");
  EXPECT_EQ(root->renderKind, RENDER_KIND_ANIMATED);
  auto* animated = dynamic_cast<CPAnimatedObject*>(root->renderObject.Get());
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->animations.size(), 2u) << "the missing frame file is skipped";
  // The first pair listed, "idle", is the one that starts playing.
  EXPECT_EQ(animated->currentAnimation.Get(), animated->animations["idle"].Get()) << "the first file plays";
  EXPECT_EQ(animated->animations["run"]->GetFrameCount(), 6);
  EXPECT_FLOAT_EQ(animated->scale, 2.0f) << "a scale line after the sections still scales the frames";
  // The frames draw from their buffers alone: the scaled geometry is there.
  const AnimationFrame* idle1 = animated->animations["idle"]->GetFrame(1);
  ASSERT_NE(idle1->meshBuffer, nullptr);
  EXPECT_TRUE(idle1->vertices.empty()) << "no second copy beside the buffer";
  // The device keeps the bytes uploaded to each vertex buffer. memcpy reads the first 48-byte
  // record without relying on the byte vector's alignment.
  const std::vector<uint8_t>& drawn = device->buffers[idle1->meshBuffer->vertexBuffer];
  ASSERT_GE(drawn.size(), sizeof(Vertex48));
  Vertex48 first;
  std::memcpy(&first, drawn.data(), sizeof(first));
  EXPECT_FLOAT_EQ(first.position.x, 2.0f);
  EXPECT_EQ(animated->bufferedMode, SCENE_ANIMATION_FRAMES);
  EXPECT_EQ(animated->material.Get(), Material(20, "a.fx", {""}).Get());
  EXPECT_FALSE(root->GetChild("s")) << "anim models have no sprites";
  ASSERT_TRUE(root->physics);
  // "Arm" from the frame file is found as "arm", lowered like the root "Body".
  CPRef<CPGameObject> arm = root->GetChild("arm");
  ASSERT_TRUE(arm);
  auto* armAnimated = dynamic_cast<CPAnimatedObject*>(arm->renderObject.Get());
  ASSERT_NE(armAnimated, nullptr);
  EXPECT_EQ(armAnimated->animations.count("run"), 1u)
      << "a child name written with capitals in a further file finds its node in the lower-cased tree";

  // The mesh value is not lower-cased, so "Anim;x.frm" does not match the lower-case anim keyword.
  // It is taken whole as one file name, which the log then shows as written.
  folder->WriteBytes("Data/Meshes/Anim;x.frm", WriteFrameFile(MakeFrames("body", 2)));
  WriteText("Data/Meshes/capital.rdf", "mesh = Anim;x.frm\n");
  LogRecorder log;
  loader->LoadModel("capital.rdf", 20);
  EXPECT_TRUE(log.Contains("Anim;x.frm")) << "\"Anim\" is part of a mesh file name, not the anim keyword";
}

// Names in descriptions and scripts are data: a name that climbs out of
// Data is refused like a missing file, even though a file waits there.
TEST_F(ModelLoaderTest, NamesThatLeaveTheDataFolderLoadTheFallbacksAndAreLoggedOnce) {
  // Valid files outside Data, each something the loader would happily read.
  MeshFile outsideMesh;
  outsideMesh.meshNodes.push_back(MakeNode("outsider"));
  // Written at the folder's top, outside Data.
  folder->WriteBytes("outside.msh", WriteMeshFile(outsideMesh));
  // inside.msh exists under Data, so if this description were read, the loader would return "lid"
  // instead of the fallback crate.
  folder->WriteFile("outside.rdf", "mesh = inside.msh\n");
  folder->WriteBytes("outside.frm", WriteFrameFile(MakeFrames("outsider", 2)));
  folder->WriteBytes("outside.anm", WritePartAnimationFile(demo_models::MakeLiftAnimation()));
  // This effect declares two textures. The default effect's single texture handle, checked further
  // down, tells the two apart.
  folder->WriteFile("outside.fx", "texture tex0\ntexture tex1\ntechnique { pass { } }\n");
  // A 4x4 image, four bytes per pixel, every byte 200.
  const std::vector<uint8_t> pixels(4 * 4 * 4, 200);
  folder->WriteFile("outside.tga", EncodeTga(4, 4, pixels.data()));
  WriteMesh("inside.msh", [] {
    MeshFile m;
    m.meshNodes.push_back(MakeNode("lid"));
    return m;
  }());
  WriteMesh("crate.msh", [] {
    MeshFile m;
    m.meshNodes.push_back(MakeNode("crate"));
    return m;
  }());
  WriteText("Data/Meshes/wrong.rdf", "mesh = crate.msh\n");
  // Gives the frame-file case a readable second file for the tree.
  folder->WriteBytes("Data/Meshes/inside.frm", WriteFrameFile(MakeFrames("body", 2)));

  LogRecorder log;
  // Both separator styles climb out of Data and must be refused alike.
  for (const char* name : {"..\\..\\outside.rdf", "../../outside.rdf"}) {
    CPRef<CPGameObject> root = loader->LoadModel(name, 20);
    ASSERT_TRUE(root) << name;
    EXPECT_EQ(root->name, "crate") << name << ": the description is refused and wrong.rdf stands in";
  }

  WriteText("Data/Meshes/climbing_mesh.rdf", "mesh = ..\\..\\outside.msh\n");
  // Like broken.rdf: a refused mesh name counts as missing, and wrong.rdf is not used, because the
  // description itself was read.
  EXPECT_FALSE(loader->LoadModel("climbing_mesh.rdf", 20)) << "a refused mesh file is a missing one: no tree";

  // The first frame file is refused, so the tree comes from the second, inside.frm, whose root is
  // "body".
  WriteText("Data/Meshes/climbing_frames.rdf", "mesh = anim;idle,..\\..\\outside.frm;run,inside.frm\n");
  CPRef<CPGameObject> walker = loader->LoadModel("climbing_frames.rdf", 20);
  ASSERT_TRUE(walker);
  EXPECT_EQ(walker->name, "body") << "the tree comes from the first frame file that may be read";
  auto* animated = dynamic_cast<CPAnimatedObject*>(walker->renderObject.Get());
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->animations.count("idle"), 0u) << "the refused frame file is skipped";
  EXPECT_EQ(animated->animations.count("run"), 1u);

  WriteText("Data/Meshes/climbing_section.rdf",
            "mesh = inside.msh\n"
            "[lid]\n"
            "effectfile = ..\\..\\outside.fx\n"
            "texturefile1 = ..\\..\\outside.tga\n"
            "animation = idle,..\\..\\outside.anm\n");
  // Loading twice asks for the refused effect and texture names a second time. The log count
  // further down must still see outside.fx only once.
  for (int load = 0; load < 2; ++load) {
    CPRef<CPGameObject> lid = loader->LoadModel("climbing_section.rdf", 20);
    ASSERT_TRUE(lid);
    EXPECT_FALSE(lid->currentAnimation) << "the refused animation file gives no part animations";
    const CPRef<CPMaterial> material = MeshOf(lid)->material;
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetEffect()->GetTextureHandles().size(), 1u)
        << "the refused effect is compiled from _default.fx, not from the file outside";
    EXPECT_EQ(material->GetTextureBlock()->GetTexture(0)->GetName(), "error.tga")
        << "the refused texture shows the error texture";
    // Dropping and collecting the first tree makes the second round build its objects anew.
    lid = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Each of the six kinds must produce at least one line beginning with "Refused <kind> name".
  // rfind at position 0 is a prefix test.
  for (const char* kind : {"model", "mesh file", "frame file", "effect", "texture", "animation file"}) {
    int lines = 0;
    for (const std::string& line : log.Lines()) {
      lines += line.rfind(std::string("Refused ") + kind + " name", 0) == 0 ? 1 : 0;
    }
    EXPECT_GE(lines, 1) << "a refused " << kind << " name is logged";
  }
  // Counts every line that mentions outside.fx across both loads.
  int effectLines = 0;
  for (const std::string& line : log.Lines()) {
    effectLines += line.find("outside.fx") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(effectLines, 1) << "the same refused name, asked for again, is logged once";
}

TEST_F(ModelLoaderTest, AnAnimationKeyGivesTheNamedPartsTheirPartAnimations) {
  WriteMesh("lift.msh", demo_models::MakeLift());
  folder->WriteBytes("Data/Animations/lift.anm", WritePartAnimationFile(demo_models::MakeLiftAnimation()));
  // The animation key stands in the [base] section, yet the part that animates is lid. The parts
  // come from the names inside lift.anm, and both entries read the same file.
  WriteText("Data/Meshes/lift.rdf", "mesh = lift.msh\n[base]\nanimation = idle,lift.anm;open,lift.anm\n");
  CPRef<CPGameObject> root = loader->LoadModel("lift.rdf", 20);
  ASSERT_TRUE(root);
  CPRef<CPGameObject> lid = root->GetChild("lid");
  ASSERT_TRUE(lid);
  ASSERT_TRUE(lid->currentAnimation) << "\"idle\" becomes the current animation";
  EXPECT_TRUE(lid->currentAnimation->looping);
  // The current animation is bound to the part it moves.
  EXPECT_EQ(lid->currentAnimation->target, lid.Get());
  EXPECT_EQ(lid->animations.size(), 2u);
  EXPECT_FALSE(lid->isStatic);
  // base is named by no track in the file, so it gets no animations even though the key sits in
  // its section.
  EXPECT_TRUE(root->animations.empty()) << "parts the file does not name get nothing";
}

TEST_F(ModelLoaderTest, ScriptsLoadModelsFindTheirPartsAndStartTheirAnimations) {
  folder->WriteBytes("Data/Meshes/a.frm", WriteFrameFile(MakeFrames("body", 4)));
  // This frame file's child is already lower-case, unlike a.frm's default "Arm".
  folder->WriteBytes("Data/Meshes/b.frm", WriteFrameFile(MakeFrames("body", 6, "arm")));
  WriteText("Data/Meshes/walker.rdf", "mesh = anim;idle,a.frm;run,b.frm\n");
  // The checks below read SetAnimation's numeric arguments back as speed 2, loop limit 3 and
  // reportFrame1 1. A missing description with no substitute gives nil.
  CPRef<CPLuaScript> script = MakeScript("models",
                                         "model = LoadRenderObject('walker.rdf', 20)\n"
                                         "arm = GetChildObject(model, 'arm')\n"
                                         "itself = GetChildObject(model, 'body')\n"
                                         "none = GetChildObject(model, 'leg')\n"
                                         "SetAnimation(model, 'run', 2, 3, 1, nil)\n"
                                         "missing = LoadRenderObject('absent.rdf', 20)\n");
  // Runs the chunk once, so every global above is set before it is read.
  script->Update();
  // Reads a global and converts it to a game object, giving null for nil.
  auto object = [&](const char* name) {
    return ReadGlobal(script, name, [](lua_State* state) { return ToObject<CPGameObject>(state, -1); });
  };
  CPGameObject* model = object("model");
  ASSERT_NE(model, nullptr);
  // The count is one although the model is also reachable through the script's globals. It is
  // handed back before the script is dropped so the model can be freed.
  EXPECT_EQ(CPObjectRegistry::GetInstance().GetScriptReferences(model), 1) << "the script holds one reference";
  ASSERT_NE(object("arm"), nullptr);
  EXPECT_EQ(object("arm")->name, "arm");
  EXPECT_EQ(object("itself"), model) << "the search starts with the object itself";
  EXPECT_EQ(object("none"), nullptr);
  EXPECT_EQ(object("missing"), nullptr) << "no model and no substitute: nil";
  auto* animated = dynamic_cast<CPAnimatedObject*>(model->renderObject.Get());
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->animationName, "run");
  EXPECT_FLOAT_EQ(animated->speed, 2.0f);
  EXPECT_EQ(animated->loopLimit, 3);
  EXPECT_EQ(animated->reportFrame1, 1);
  EXPECT_EQ(dynamic_cast<CPAnimatedObject*>(object("arm")->renderObject.Get())->animationName, "run")
      << "the whole tree switches";
  CPObjectRegistry::GetInstance().ReturnScriptReference(model);
  script = nullptr;
}

// The descriptions shipped in content/data/Meshes over the binaries the
// content build writes.
TEST_F(ModelLoaderTest, TheShippedDemoModelsLoad) {
  // The shipped descriptions are read from the source tree and copied into the test folder, where
  // the loader looks for them.
  const std::filesystem::path shipped =
      SourceTree() / "content" / "data" / "Meshes";
  std::string carRdf;
  for (const char* name : {"demo_car.rdf", "demo_box.rdf", "demo_platform.rdf", "demo_enemy.rdf", "demo_lift.rdf",
                           "demo_crate.rdf", "wrong.rdf"}) {
    std::ifstream in(shipped / name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    WriteText(std::string("Data/Meshes/") + name, text.str());
    // Keeps the car's text so its sections can be checked without the loader.
    if (std::string(name) == "demo_car.rdf") {
      carRdf = text.str();
    }
  }
  // The car's model points its faces into its own texture atlas, so every
  // node, the wheels too, has to draw with that texture.
  const ModelDescription carDescription = Parse(carRdf);
  for (const char* node : {"car", "fr", "lf", "rr", "lr"}) {
    const auto section = carDescription.sections.find(node);
    ASSERT_NE(section, carDescription.sections.end()) << node << " has a section in demo_car.rdf";
    const auto value = [&](const char* key) {
      const auto found = section->second.find(key);
      // A key absent from the section reads as "(none)", so a failure shows what was missing
      // rather than throwing.
      return found == section->second.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(value("texturefile1"), "demo_car.tga") << node << " draws with the car's atlas";
    EXPECT_EQ(value("effectfile"), "_default.fx") << node << " is lit like the rest of the scene";
  }
  // The binaries the descriptions name are generated here from the demo model builders, under the
  // names those descriptions use.
  WriteMesh("demo_crate.msh", demo_models::MakeBoxMesh(Vec3(1.2f, 1.2f, 1.2f)));
  WriteMesh("demo_car.p3d", demo_models::MakeCar());
  WriteMesh("demo_box.p3d", demo_models::MakeDemoBox());
  WriteMesh("demo_platform.p3d", demo_models::MakePlatform());
  WriteMesh("demo_lift.msh", demo_models::MakeLift());
  folder->WriteBytes("Data/Meshes/demo_enemy_idle.frm", WriteFrameFile(demo_models::MakeEnemy(8, 0.0f)));
  folder->WriteBytes("Data/Meshes/demo_enemy_walk.frm", WriteFrameFile(demo_models::MakeEnemy(8, 1.0f)));
  folder->WriteBytes("Data/Animations/demo_lift.anm", WritePartAnimationFile(demo_models::MakeLiftAnimation()));

  // The physics demo's bodies as the game gets them from the models: each
  // root carries a description of the demo's mass with one box of the demo's
  // size, placed where the scene built in code puts its body.
  const struct {
    const char* model;
    const char* root;
    Vec3 size;  // x, y, z
    float centreZ;
    float mass;
    bool kinematic;  // moved by the scene: a negative mass
  } bodies[] = {
      {"demo_car.rdf", "car", Vec3(DEMO_CAR_WIDTH, DEMO_CAR_LENGTH, DEMO_CAR_HEIGHT),
       DEMO_CAR_BOTTOM + 0.5f * DEMO_CAR_HEIGHT, DEMO_CAR_MASS, false},
      {"demo_box.rdf", "box", Vec3(DEMO_BOX_SIZE, DEMO_BOX_SIZE, DEMO_BOX_SIZE), 0.0f, DEMO_BOX_MASS, false},
      {"demo_platform.rdf", "platform", Vec3(DEMO_PLATFORM_SIZE, DEMO_PLATFORM_SIZE, DEMO_PLATFORM_THICKNESS), 0.0f,
       DEMO_PLATFORM_MASS, true},
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body.model);
    // Layer 30 differs from the 20 used elsewhere.
    CPRef<CPGameObject> root = loader->LoadModel(body.model, 30);
    ASSERT_TRUE(root) << "the model loads";
    EXPECT_EQ(root->name, body.root) << "its one node is the root";
    ASSERT_TRUE(root->physics) << "a p3d node has a physics description";
    EXPECT_NEAR(root->physics->mass, body.mass, 1e-5f) << "the demo's mass";
    EXPECT_EQ(root->physics->mass < 0.0f, body.kinematic) << "only the platform is moved by the scene";
    ASSERT_EQ(root->physics->shapes.size(), 1u) << "one collision box";
    const PhysicShape& shape = root->physics->shapes[0];
    EXPECT_EQ(shape.kind, PHYSIC_SHAPE_BOX);
    // sizeA, sizeC and sizeB hold width, length and height: the last two are stored in B-then-C
    // order against y and z.
    EXPECT_FLOAT_EQ(shape.sizeA, body.size.x) << "the width, along x";
    EXPECT_FLOAT_EQ(shape.sizeC, body.size.y) << "the length, along y";
    EXPECT_FLOAT_EQ(shape.sizeB, body.size.z) << "the height, along z";
    EXPECT_NEAR(shape.position.x, 0.0f, 1e-6f) << "centred across";
    EXPECT_NEAR(shape.position.y, 0.0f, 1e-6f) << "centred along";
    EXPECT_NEAR(shape.position.z, body.centreZ, 1e-6f) << "the box's centre, from the record's bottom";
  }
  // Loaded again, since the loop's roots went out of scope with each pass.
  CPRef<CPGameObject> car = loader->LoadModel("demo_car.rdf", 30);
  ASSERT_TRUE(car);
  EXPECT_EQ(car->param, "car") << "the description marks it as the vehicle";
  // The vehicle finds its wheels by name and hangs a sensor under each
  // node's place: front wheels at -y, right wheels at +x.
  const struct {
    const char* name;
    Vec3 position;
  } wheels[] = {{"fr", Vec3(DEMO_WHEEL_X, -DEMO_WHEEL_Y, 0.0f)},
                {"lf", Vec3(-DEMO_WHEEL_X, -DEMO_WHEEL_Y, 0.0f)},
                {"rr", Vec3(DEMO_WHEEL_X, DEMO_WHEEL_Y, 0.0f)},
                {"lr", Vec3(-DEMO_WHEEL_X, DEMO_WHEEL_Y, 0.0f)}};
  // The size check guards the iterator walk below from stepping past the end.
  ASSERT_EQ(car->children.size(), std::size(wheels)) << "the body's children are its four wheels";
  auto child = car->children.begin();
  for (const auto& wheel : wheels) {
    // Takes the next child and advances, so the children are compared in their stored order.
    const CPGameObject& node = **child++;
    EXPECT_EQ(node.name, wheel.name) << "the wheels in order: front right, left front, rear right, left rear";
    EXPECT_NEAR(node.position.x, wheel.position.x, 1e-6f) << wheel.name;
    EXPECT_NEAR(node.position.y, wheel.position.y, 1e-6f) << wheel.name;
    EXPECT_NEAR(node.position.z, wheel.position.z, 1e-6f) << wheel.name;
    EXPECT_TRUE(car->GetChild(wheel.name)) << wheel.name << " is found by name";
  }

  CPRef<CPGameObject> enemy = loader->LoadModel("demo_enemy.rdf", 30);
  ASSERT_TRUE(enemy);
  auto* animated = dynamic_cast<CPAnimatedObject*>(enemy->renderObject.Get());
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->animations.count("idle"), 1u);
  EXPECT_EQ(animated->animations.count("walk"), 1u);
  // The enemy's frame files carry a "head" child directly under the root.
  EXPECT_TRUE(enemy->GetChild("head"));

  CPRef<CPGameObject> lift = loader->LoadModel("demo_lift.rdf", 30);
  ASSERT_TRUE(lift);
  ASSERT_TRUE(lift->GetChild("lid"));
  EXPECT_TRUE(lift->GetChild("lid")->currentAnimation);

  EXPECT_TRUE(loader->LoadModel("demo_crate.rdf", 30));
  // no_such_model.rdf has no description, so the shipped wrong.rdf stands in and a tree comes
  // back.
  EXPECT_TRUE(loader->LoadModel("no_such_model.rdf", 30)) << "the shipped substitute loads";
}

}  // namespace
