#include "Game/Weapons/PWeaponsSystem.h"

#include "Core/File.h"
#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Weapons/PBonus.h"
#include "Game/Weapons/PEmp.h"
#include "Game/Weapons/PExplosion.h"
#include "Game/Weapons/PGauss.h"
#include "Game/Weapons/PGib.h"
#include "Game/Weapons/PMine.h"
#include "Game/Weapons/PPlazma.h"
#include "Game/Weapons/PRocket.h"
#include "Game/Weapons/PSPlazma.h"
#include "Game/Weapons/PSRocket.h"
#include "Game/Weapons/PSimpleShot.h"
#include "Game/Weapons/PSparks.h"
#include "Game/Weapons/PSplatter.h"
#include "Game/Weapons/PSuperShot.h"
#include "Game/Weapons/PTrasser.h"
#include "Game/Weapons/WeaponsFile.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"

CPWeaponsSystem* CPWeaponsSystem::instance = nullptr;

CPWeaponsSystem::CPWeaponsSystem() { instance = this; }

CPWeaponsSystem::~CPWeaponsSystem() {
  for (const CPRef<CPShot>& shot : liveShots) {
    shot->OnDropped();
  }
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPWeaponsSystem::Start() {
  if (started) {
    return false;
  }
  CPFile file("Data\\weapons.dat", false);
  if (file.Load() < 0) {
    LOG_PRINT(0, "CPWeaponsSystem: cannot read Data\\weapons.dat: no shot can be fired\n");
    return false;
  }
  pendingDefinitions.assign(file.GetData(), file.GetData() + file.GetSize());
  definitionsPending = true;
  return IPTask::Start();
}

void CPWeaponsSystem::LoadPendingDefinitions() {
  if (!definitionsPending) {
    return;
  }
  // Cleared first: making a prototype may fire or file shots of its own.
  definitionsPending = false;
  std::vector<uint8_t> text;
  text.swap(pendingDefinitions);
  LoadDefinitions(text.data(), text.size());
}

int CPWeaponsSystem::LoadDefinitions(const uint8_t* data, size_t size) {
  int filed = 0;
  int refused = 0;
  for (const WeaponsLine& line : ReadWeaponsFile(data, size)) {
    CPRef<CPShot> prototype = CreateShot(line.name, line.type, line.params);
    if (!prototype) {
      LOG_PRINT(0, "CPWeaponsSystem: weapons.dat line refused: %s\n", line.text.c_str());
      ++refused;
      continue;
    }
    FilePrototype(prototype);
    ++filed;
  }
  LOG_PRINT(3, "CPWeaponsSystem: %d shot definitions loaded, %d refused\n", filed, refused);
  return filed;
}

CPRef<CPShot> CPWeaponsSystem::CreateShot(const std::string& name, const std::string& type,
                                          const std::string& params) {
  CPRef<CPShot> shot;
  if (type == "simple") {
    shot = new CPSimpleShot(name);
  } else if (type == "s_explosion") {
    shot = new CPSExplosion(name, 0);
  } else if (type == "s_explosion1") {
    shot = new CPSExplosion(name, 1);
  } else if (type == "g_explosion") {
    shot = new CPGroundExplosion(name);
  } else if (type == "gib") {
    shot = new CPGib(name);
  } else if (type == "gib1") {
    shot = new CPGib1(name);
  } else if (type == "sparks") {
    shot = new CPSparks(name);
  } else if (type == "rocket") {
    shot = new CPRocket(name);
  } else if (type == "s_rocket") {
    shot = new CPSRocket(name);
  } else if (type == "trasser") {
    shot = new CPTrasser(name);
  } else if (type == "gauss") {
    shot = new CPGauss(name);
  } else if (type == "plazma") {
    shot = new CPPlazma(name);
  } else if (type == "s_plazma") {
    shot = new CPSPlazma(name);
  } else if (type == "blood" || type == "oil" || type == "alien") {
    shot = new CPSplatter(name);
  } else if (type == "mine") {
    shot = new CPMine(name);
  } else if (type == "emp") {
    shot = new CPEmp(name);
  } else if (type == "bonus") {
    shot = new CPBonus(name);
  } else if (type == "super") {
    shot = new CPSuperShot(name);
  } else {
    LOG_PRINT(0, "CPWeaponsSystem: \"%s\" is no shot type (shot %s)\n", type.c_str(), name.c_str());
    return CPRef<CPShot>();
  }
  const std::vector<std::string> list = SplitShotParams(params);
  if (list.size() < shot->GetParamCount()) {
    LOG_PRINT(0, "CPWeaponsSystem: shot %s gives %d parameters, a %s shot reads %d\n", name.c_str(),
              static_cast<int>(list.size()), type.c_str(), static_cast<int>(shot->GetParamCount()));
    return CPRef<CPShot>();
  }
  if (!shot->SetParams(list)) {
    LOG_PRINT(0, "CPWeaponsSystem: the parameters of shot %s were refused\n", name.c_str());
    return CPRef<CPShot>();
  }
  return shot;
}

void CPWeaponsSystem::FilePrototype(const CPRef<CPShot>& prototype) {
  // The file's prototypes come first, as when they were made at start.
  LoadPendingDefinitions();
  if (prototype) {
    std::vector<CPRef<CPShot>>& pool = pools[prototype->GetName()];
    // A second line of a name waits in its pool like an idle copy.
    idleShots += pool.empty() ? 0 : 1;
    pool.push_back(prototype);
  }
}

void CPWeaponsSystem::FireByName(const std::string& name, const Vec3& position, const Vec3& direction, float damage,
                                 const CPRef<CPGameObject>& owner, const float* launcherSpeed) {
  LoadPendingDefinitions();
  if (launchDepth > 0 && (launchDepth >= MAX_LAUNCH_DEPTH || nestedLaunches >= MAX_NESTED_LAUNCHES)) {
    LOG_PRINT(0, "CPWeaponsSystem: %s not fired: too many launches nested in one\n", name.c_str());
    return;
  }
  // Looked up without entering the name: scripts fire names of their own.
  const auto found = pools.find(name);
  if (found == pools.end() || found->second.empty()) {
    return;
  }
  // A script can fire without end, and every shot in the air costs each
  // frame its update and its drawing. The launches under way count: the
  // pieces they throw go in before them. Said once a frame, not once a shot.
  if (liveShots.size() + static_cast<size_t>(launchDepth) >= MAX_LIVE_SHOTS) {
    if (lastRefusalFrame != frameCount) {
      lastRefusalFrame = frameCount;
      LOG_PRINT(0, "CPWeaponsSystem: %s not fired: %zu shots are in the air already\n", name.c_str(),
                MAX_LIVE_SHOTS);
    }
    return;
  }
  std::vector<CPRef<CPShot>>& pool = found->second;
  CPRef<CPShot> shot;
  if (pool.size() == 1) {
    shot = pool.front()->Clone();
  } else {
    // The copy that finished last goes first; the prototype stays in front.
    shot = pool.back();
    pool.pop_back();
    --idleShots;
  }
  if (!shot) {
    return;
  }
  nestedLaunches = launchDepth == 0 ? 0 : nestedLaunches + 1;
  ++launchDepth;
  shot->Launch(position, direction, damage, owner, launcherSpeed);
  --launchDepth;
  liveShots.push_back(shot);
}

void CPWeaponsSystem::Update() {
  CPRef<CPRenderBlock> block;
  if (CPRender* render = CPRender::GetInstance()) {
    block = render->GetRenderBlock();
  }
  // Running shots move down over the finished ones; the list keeps its order.
  walking = true;
  clearedDuringWalk = false;
  size_t kept = 0;
  for (size_t i = 0; i < liveShots.size(); ++i) {
    CPRef<CPShot> shot = liveShots[i];
    const bool running = shot->Update();
    if (clearedDuringWalk) {
      break;
    }
    if (running) {
      if (block) {
        block->AddObjectTree(CPRef<CPGameObject>(shot.Get()));
      }
      if (kept != i) {
        liveShots[kept] = shot;
      }
      ++kept;
    } else if (idleShots < MAX_IDLE_SHOTS) {
      pools[shot->GetName()].push_back(shot);
      ++idleShots;
    }
    // With the pools full a finished shot is let go: they would otherwise
    // keep, of every name, the most that a script ever had in the air.
  }
  if (!clearedDuringWalk) {
    liveShots.resize(kept);
  }
  walking = false;
}

void CPWeaponsSystem::ClearShots() {
  // Taken out of the list first: a shot that puts things back must not
  // find itself still live.
  std::vector<CPRef<CPShot>> dropped;
  dropped.swap(liveShots);
  for (const CPRef<CPShot>& shot : dropped) {
    shot->OnDropped();
  }
  if (walking) {
    clearedDuringWalk = true;
  }
}

const std::vector<CPRef<CPShot>>& CPWeaponsSystem::GetPool(const std::string& name) {
  LoadPendingDefinitions();
  static const std::vector<CPRef<CPShot>> none;
  auto found = pools.find(name);
  return found == pools.end() ? none : found->second;
}
