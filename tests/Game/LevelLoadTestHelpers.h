#pragma once
// Shared by the tests of loading, running and starting levels: a scratch game
// with the models a level loads (a car with wheels, weapons and muzzle
// flashes, the terrain tile, the fog pieces, the gate, a rock, a crate that
// has mass), the render task on the recording device, the physics task, a
// game database, and scripts that collect what the level tells them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Render/RenderTestSupport.h"
#include "../Script/ScriptTestHelpers.h"
#include "Core/GlobalTimer.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/LevelFile.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "GameObjectTestHelpers.h"
#include "Physics/PPhysics.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMeshBuffer.h"
#include "Render/PMeshFileWriter.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Script/ScriptManager.h"
#include "tools/meshtool/DemoModels.h"

// The weapons the test car carries, each a node with its four muzzle flashes.
inline const char* const kTestCarWeapons[] = {"lgun", "hmgun", "rlauncher", "shotgun", "firethrower", "zapper", "badmag",
                                                 "freeshot", "giftshot"};

// A node of one small box around centre.
inline MeshNode BoxMeshNode(const std::string& name, const Vec3& centre, const Vec3& half) {
  MeshNode node;
  node.name = name;
  MeshGeometry g;
  demo_models::AddBox(g, centre, half);
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  node.boxes.push_back({Vec4(centre.x, centre.y, centre.z, 1), Vec4(half.x, half.y, half.z, 0)});
  return node;
}

inline StaticNode PlainStaticNode(const std::string& name, const Vec3& at) {
  StaticNode node;
  node.name = name;
  node.position = at;
  node.orientation = Quat(0, 0, 0, 1);
  return node;
}

// The demo car with, for every test weapon, a node on its roof and the
// muzzle-flash nodes ahead of it; "hmgun" has its barrels "stvol".
inline MeshFile TestCarMesh() {
  MeshFile car = demo_models::MakeCar();
  StaticNode& body = car.staticNodes[0];
  for (const char* weapon : kTestCarWeapons) {
    StaticNode node = PlainStaticNode(weapon, Vec3(0.0f, 0.5f, 2.0f));
    const std::string flare = std::string("flare_") + weapon;
    for (const std::string& name : {flare, flare + "_01", flare + "_02", flare + "_03"}) {
      node.children.push_back(PlainStaticNode(name, Vec3(0.0f, -2.0f, 0.0f)));
    }
    if (std::string(weapon) == "hmgun") {
      node.children.push_back(PlainStaticNode("stvol", Vec3()));
    }
    body.children.push_back(std::move(node));
  }
  return car;
}

class LevelFixture : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    library = std::make_unique<CPAnimationLibrary>();
    loader = std::make_unique<CPModelLoader>();
    data = std::make_unique<CPGameData>();
    manager = std::make_unique<CPScriptManager>();
    for (const char* name : {"land.fx"}) {
      WriteEffect(name, kPlainEffect);
    }
    auto writeMesh = [&](const std::string& file, const MeshFile& mesh, const std::string& description) {
      folder->WriteBytes("Data/Meshes/" + file, WriteMeshFile(mesh));
      folder->WriteFile("Data/Meshes/" + file.substr(0, file.find('.')) + ".rdf", description);
    };
    MeshFile one;
    one.meshNodes.push_back(BoxMeshNode("stand-in", Vec3(), Vec3(0.5f, 0.5f, 0.5f)));
    writeMesh("wrong.msh", one, "mesh = wrong.msh\n");
    one.meshNodes[0] = BoxMeshNode("gate", Vec3(0, 0, 2), Vec3(2, 0.2f, 2));
    writeMesh("checkpoint.msh", one, "mesh = checkpoint.msh\n[gate]\neffectfile = a.fx\n");
    one.meshNodes[0] = BoxMeshNode("rock", Vec3(0, 0, 1), Vec3(1, 1, 1));
    writeMesh("rock.msh", one, "mesh = rock.msh\n[rock]\neffectfile = a.fx\n");
    one.meshNodes[0] = BoxMeshNode("fog", Vec3(), Vec3(5, 0.1f, 1));
    writeMesh("fog.msh", one, "mesh = fog.msh\n");
    one.meshNodes[0].name = "fogu";
    writeMesh("fogu.msh", one, "mesh = fogu.msh\n");
    // The terrain tile: a 10 x 10 quad whose texture runs once across it.
    MeshNode land;
    land.name = "land";
    MeshGeometry g;
    AddQuad(g, Vec3(), Vec3(5, 0, 0), Vec3(0, 5, 0), Vec3(0, 0, 1), 1.0f, 0xFFFFFFFFu);
    land.vertices = g.vertices;
    land.indices = g.indices;
    one.meshNodes[0] = land;
    writeMesh("land.msh", one, "mesh = land.msh\n[land]\neffectfile = land.fx\n");
    writeMesh("crate.p3d", demo_models::MakeDemoBox(), "mesh = crate.p3d\n[box]\neffectfile = a.fx\n");
    writeMesh("jeep.p3d", TestCarMesh(), "mesh = jeep.p3d\n[car]\neffectfile = a.fx\nscript = jeep\n");

    // The weapons: a light gun of eight rounds, reloading four a second, ten
    // shots a second; a heavy gun; a rocket launcher; a shotgun of six
    // pellets; a flame thrower; a weapon of no known kind; one whose
    // magazine is empty; two whose shots cost nothing or add rounds; and one
    // the car has no node for.
    folder->WriteFile("Data/w_info.dat",
                      "lgun;w;100;1;0;0;5;4;8;10;0;w;1\n"
                      "hmgun;w;100;1;0;0;6;20;100;20;0;w;1\n"
                      "rlauncher;w;100;1;0;0;50;1;4;1;0;w;1\n"
                      "shotgun;w;100;6;0;0;4;12;36;2;0;w;1\n"
                      "firethrower;w;100;1;0;0;3;6;60;10;0;w;1\n"
                      "zapper;w;100;1;0;0;1;1;10;10;0;w;1\n"
                      "badmag;w;100;1;0;0;1;1;0;10;0;w;1\n"
                      "freeshot;w;100;0;0;0;1;1;10;10;0;w;1\n"
                      "giftshot;w;100;-1;0;0;1;1;10;10;0;w;1\n"
                      "nonode;w;100;1;0;0;1;1;10;10;0;w;1\n");
    folder->WriteFile("Data/d_info.dat", "engine1;d;400;1.5;2.25;3.125;0.05;0.2;d;1\n");
    data->LoadAll();
    physics = new CPPhysics();
    weapons = new CPWeaponsSystem();
    for (const char* name : {"main", "levelscript", "gamemenu", "jeep"}) {
      scripts.push_back(MakeScript(name, "while true do Update() end"));
    }
    manager->FileScript("main", scripts[0], {"main"});
    manager->FileScript("levelscript", scripts[1], {"level"});
    manager->FileScript("gamemenu", scripts[2], {});
    manager->FileScript("jeep", scripts[3], {"action_listener"});
    deltaTime = 0.0f;
  }

  void TearDown() override {
    delete CPLevel::GetInstance();
    weapons = nullptr;
    physics = nullptr;
    scripts.clear();
    IPMMObject::CollectGarbage();
    manager.reset();
    IPMMObject::CollectGarbage();
    loader.reset();
    data.reset();
    IPMMObject::CollectGarbage();
    ClearMeshBufferCache();
    library.reset();
    deltaTime = 0.0f;
    weaponDamageFactor = 1.0f;
    RenderFixture::TearDown();
  }

  // A level file of the given size with a player at (x, y) facing -y.
  static LevelFileData LevelOfSize(float sizeX, float sizeY) {
    LevelFileData level;
    level.halfX = sizeX * 0.5f;
    level.halfY = sizeY * 0.5f;
    return level;
  }
  static void AddObject(LevelFileData& level, const std::string& name, const Vec3& at) {
    level.objects.push_back({name, {at.x, at.y, at.z, 0, 0, 0, 1, 0, 0, 0}});
  }

  void WriteLevel(const std::string& name, const LevelFileData& level) {
    folder->WriteBytes("Data/Levels/" + name + ".lvl", WriteLevelFile(level));
  }

  // A new current level loaded from the file of that name.
  CPLevel* LoadLevel(const std::string& name, bool* loaded = nullptr) {
    CPLevel* level = new CPLevel();
    const bool ok = level->Load(name);
    if (loaded != nullptr) {
      *loaded = ok;
    }
    return level;
  }

  // What a script has heard since last asked.
  std::vector<std::string> Heard(const char* script) {
    for (const CPRef<CPLuaScript>& each : scripts) {
      if (each->GetName() == script) {
        return TakeCommands(*each);
      }
    }
    return {};
  }

  std::unique_ptr<CPAnimationLibrary> library;
  std::unique_ptr<CPModelLoader> loader;
  std::unique_ptr<CPGameData> data;
  std::unique_ptr<CPScriptManager> manager;
  CPRef<CPPhysics> physics;
  CPRef<CPWeaponsSystem> weapons;
  std::vector<CPRef<CPLuaScript>> scripts;
};
