/*
 * Loads the particle data files and runs every particle type. Start reads particles.dat and
 * spots.dat into one map of types by name, particlesystems.dat into emitter lines and flames.dat
 * into a list of flame systems, then routes car particles here. AddParticle finds the type a
 * description names, puts it on the live list when it holds no particles, and hands it the new
 * record. Update steps each live type, passes those still holding particles to the render block
 * and drops the rest. The constructor sets the single instance reached through GetInstance.
 */
#include "Render/PParticlesManager.h"

#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/Log.h"
#include "Core/Tokenizer.h"
#include "Game/Data/DataLines.h"
#include "Physics/PCar.h"
#include "Render/PDecalList.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticleSystem.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"

CPParticlesManager* CPParticlesManager::instance = nullptr;

namespace {

// Particle types draw from layer 22 up, decals from 20 up (under them).
constexpr int kParticleLayerBase = 22;
// A type line's layer field is added to its base: a particle type with 2 draws on layer 24, a
// decal with 2 on layer 22.
constexpr int kDecalLayerBase = 20;

// Used for the colour-key list of a type line and for the emitter names of a flame line.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  CPTokenizer tokenizer(text, separator, true);
  std::string part;
  while (tokenizer.NextToken(part)) {
    parts.push_back(part);
  }
  return parts;
}

// The path serves only the log line; the file was bound to its path when constructed.
bool LoadFile(const char* path, CPFile& file) {
  if (FAILED(file.Load())) {
    LOG_PRINT(0, "CPParticlesManager: cannot read %s\n", path);
    return false;
  }
  return true;
}

// The car's tyre tracks and dust become ordinary particles of those types.
void AddCarParticle(const CarParticle& particle) {
  CPParticlesManager* manager = CPParticlesManager::GetInstance();
  if (manager == nullptr) {
    return;
  }
  ParticleDesc desc;
  desc.name = particle.type;
  desc.position = particle.position;
  desc.velocity = particle.velocity;
  desc.acceleration = particle.acceleration;
  desc.sizeBase = particle.size;
  desc.sizeGrowth = particle.growth;
  desc.life = particle.life;
  desc.fade = particle.fade;
  manager->AddParticle(desc);
}

}  // namespace

CPParticlesManager::CPParticlesManager() {
  types.reserve(100);
  emitters.reserve(100);
  // The last manager constructed becomes the instance. The destructor clears it only if it is
  // still this one, so a newer manager stays reachable.
  instance = this;
}

CPParticlesManager::~CPParticlesManager() {
  if (instance == this) {
    instance = nullptr;
  }
}

// A type line is split on spaces: field 0 is the name, 1 and 2 go to the material lookup, 3 and 4
// are the sheet's columns and rows, 5 is the stored frame rate, 6 is the flag, 7 is the layer
// offset and 8 holds the colour keys.
CPRef<CPParticleRenderObject> CPParticlesManager::MakeType(const std::string& line, bool decal,
                                                           std::string& typeName) const {
  const CPDataFields fields(line, " ");
  typeName = fields.Text(0);
  CPRef<CPParticleRenderObject> type(decal ? new CPDecalList() : new CPParticleRenderObject());
  type->flag = fields.Int(6) != 0;
  type->SetFrames(fields.Int(3), fields.Int(4));
  type->storedFrameRate = fields.Int(5);
  if (CPMaterialManager* materials = CPMaterialManager::GetInstance()) {
    const int layer = fields.Int(7) + (decal ? kDecalLayerBase : kParticleLayerBase);
    type->SetMaterial(materials->GetMaterial(layer, fields.Text(2), {fields.Text(1)}));
  }
  // Keys are written as comma-separated groups of alpha:red:green:blue:size in life order. A type
  // without them draws white squares, or fading ones when the particle asks to fade.
  if (!fields.Text(8).empty()) {
    for (const std::string& entry : Split(fields.Text(8), ",")) {
      const CPDataFields numbers(entry, ":");
      ParticleKey key;
      key.alpha = numbers.Float(0);
      key.red = numbers.Float(1);
      key.green = numbers.Float(2);
      key.blue = numbers.Float(3);
      key.size = numbers.Float(4);
      type->AddKey(key);
    }
  }
  return type;
}

void CPParticlesManager::LoadParticleTypes(const uint8_t* data, size_t size, bool decals) {
  for (const std::string& line : SplitDataLines(data, size)) {
    std::string typeName;
    CPRef<CPParticleRenderObject> type = MakeType(line, decals, typeName);
    // A type of the same name, particle or decal, gives way to the later one.
    auto found = types.find(typeName);
    // The old type is taken off the live list so it is no longer updated or drawn, and the map
    // slot then points at the new one.
    if (found != types.end()) {
      if (found->second->IsActive()) {
        live.remove(found->second);
      }
      found->second = type;
    } else {
      types.emplace(typeName, type);
    }
  }
}

void CPParticlesManager::LoadEmitters(const uint8_t* data, size_t size) {
  for (const std::string& line : SplitDataLines(data, size)) {
    const CPDataFields fields(line, " ");
    EmitterDef def;
    def.typeName = fields.Text(1);
    def.life = fields.Float(2);
    def.sizeBase = fields.Float(3);
    def.sizeGrowth = fields.Float(4);
    def.fade = fields.Int(5) != 0;
    def.speed = fields.Float(6);
    def.coneAngle = fields.Int(7);
    def.direction = Vec3(fields.Float(8), fields.Float(9), fields.Float(10));
    def.acceleration = Vec3(fields.Float(11), fields.Float(12), fields.Float(13));
    def.spread = Vec3(fields.Float(14), fields.Float(15), fields.Float(16));
    // An emitter line is split on spaces: 0 is the name, 1 the particle type, 2 the life, 3 the
    // size, 4 the growth, 5 the fade, 6 the speed, 7 the cone angle, 8-10 the direction, 11-13 the
    // acceleration and 14-16 the spread. A later line of the same name replaces the earlier one.
    emitters[fields.Text(0)] = def;
  }
}

void CPParticlesManager::LoadFlames(const uint8_t* data, size_t size) {
  for (const std::string& line : SplitDataLines(data, size)) {
    const CPDataFields fields(line, ";");
    // A flame line is split on semicolons into the comma-separated emitter names, the interval,
    // the lifetime and a stored number. The flame kept here has no owner, and neither has any
    // clone of it.
    CPRef<CPParticleSystem> flame(new CPParticleSystem(nullptr, Split(fields.Text(0), ",")));
    // A refused interval leaves the default, so the line still holds its
    // place in the list: models name flames by their position.
    if (!flame->SetInterval(fields.Float(1))) {
      LOG_PRINT(0, "CPParticlesManager: flame %zu of flames.dat keeps the interval %f\n", flames.size(),
                static_cast<double>(flame->GetInterval()));
    }
    flame->lifetime = fields.Float(2);
    flame->storedNumber = fields.Float(3);
    flames.push_back(flame);
  }
}

bool CPParticlesManager::Start() {
  if (IsStarted()) {
    return false;
  }
  // The four files are read in this order. The first one that cannot be read ends Start with
  // false, leaving the data already loaded in place and the task not started.
  CPFile particleFile("Data\\particles.dat", false);
  if (!LoadFile("Data\\particles.dat", particleFile)) {
    return false;
  }
  LoadParticleTypes(particleFile.GetData(), particleFile.GetSize(), false);
  CPFile spotFile("Data\\spots.dat", false);
  if (!LoadFile("Data\\spots.dat", spotFile)) {
    return false;
  }
  LoadParticleTypes(spotFile.GetData(), spotFile.GetSize(), true);
  CPFile emitterFile("Data\\particlesystems.dat", false);
  if (!LoadFile("Data\\particlesystems.dat", emitterFile)) {
    return false;
  }
  LoadEmitters(emitterFile.GetData(), emitterFile.GetSize());
  CPFile flameFile("Data\\flames.dat", false);
  if (!LoadFile("Data\\flames.dat", flameFile)) {
    return false;
  }
  LoadFlames(flameFile.GetData(), flameFile.GetSize());
  if (!IPTask::Start()) {
    return false;
  }
  // The car sink is set only after the task has started, and Stop takes it back only when the task
  // was started.
  CPCar::SetParticleSink(AddCarParticle);
  return true;
}

void CPParticlesManager::Stop() {
  if (IsStarted()) {
    CPCar::SetParticleSink(nullptr);
  }
  IPTask::Stop();
}

EmitterDef* CPParticlesManager::FindEmitter(const std::string& emitterName) {
  auto found = emitters.find(emitterName);
  // The pointer stays valid while the entry remains, since unordered_map does not move its
  // elements. The particle system normalises the direction through this pointer, so the stored
  // line changes too.
  return found != emitters.end() ? &found->second : nullptr;
}

CPParticleRenderObject* CPParticlesManager::FindType(const std::string& typeName) const {
  auto found = types.find(typeName);
  return found != types.end() ? found->second.Get() : nullptr;
}

CPRef<CPParticleSystem> CPParticlesManager::CloneFlameSystem(int index) const {
  // An index outside the list gives a null reference; otherwise each call returns a new, unstarted
  // copy.
  if (index < 0 || static_cast<size_t>(index) >= flames.size()) {
    return CPRef<CPParticleSystem>();
  }
  CPRef<IPTask> copy = flames[index]->Clone();
  return CPRef<CPParticleSystem>(static_cast<CPParticleSystem*>(copy.Get()));
}

void CPParticlesManager::AddParticle(const ParticleDesc& desc) {
  auto found = types.find(desc.name);
  // A description naming an unknown type is dropped without a log line.
  if (found == types.end()) {
    return;
  }
  CPParticleRenderObject* type = found->second.Get();
  // A type with no particles is off the live list. Its AddParticle sets it active, so it is pushed
  // only once.
  if (!type->IsActive()) {
    live.push_back(found->second);
  }
  type->AddParticle(MakeParticle(desc));
}

void CPParticlesManager::Update() {
  CPRef<CPRenderBlock> block;
  if (CPRender* render = CPRender::GetInstance()) {
    block = render->GetRenderBlock();
  }
  // Follow-ups started on the way may append types: they are visited (and
  // drawn) in this same pass.
  for (auto it = live.begin(); it != live.end();) {
    CPRef<CPParticleRenderObject> type = *it;
    type->Update();
    // A type whose particles have all ended leaves the list, and returns when AddParticle gives it
    // a new particle.
    if (type->IsActive()) {
      // Without a render block the particles are still stepped but not drawn.
      if (block) {
        block->AddSceneObject(CPRef<IPSceneObject>(type.Get()));
      }
      ++it;
    } else {
      it = live.erase(it);
    }
  }
}

void CPParticlesManager::ClearAll() {
  for (auto& entry : types) {
    entry.second->Clear();
  }
  // Every type's particles have just been dropped, so no type belongs on the live list.
  live.clear();
}
