#pragma once
// The level record: the loaded mission map with its sun, its size, its
// checkpoints and enemy sources, its spatial tree, the player's car, the
// physical objects near the car and in the grid, the enemies, and the chase
// camera; and the world's queries (what a segment hits, what a sphere
// touches, which enemies lie between two lines).
//
// There is at most one level. Its constructor makes it the current level,
// reached through GetInstance, and its destructor clears that again. While
// it exists it is also the game database's table of enemy source points, so
// that the mission reader finds the level's "src" points.
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/MMObject.h"
#include "Game/Data/MissionLinks.h"
#include "Game/World/LevelFile.h"
#include "Platform/GfxDevice.h"
#include "Platform/Maths.h"
#include "Render/PDeviceResource.h"

class CPCamera;
class CPGameObject;
class CPLevelBranch;
class CPMaterial;
class CPObjUpdater;
class CPPlayer;
struct CPRayQuery;

// One checkpoint of the level: its number as written in the object's name,
// that number, and its gate object.
struct LevelCheckpoint {
  std::string text;
  int32_t number = 0;
  CPRef<CPGameObject> object;
};

// The grid cells that the square around a point covers, clamped to the grid
// (a range may be empty when the point lies far outside).
struct GridRange {
  int x0 = 0;
  int x1 = -1;
  int y0 = 0;
  int y1 = -1;
};

class CPLevel : public IPDeviceResource, public IPSourcePointTable {
 public:
  CPLevel();
  ~CPLevel() override;
  CPLevel(const CPLevel&) = delete;
  CPLevel& operator=(const CPLevel&) = delete;

  static CPLevel* GetInstance() { return instance; }

  void OnLostDevice() override {}
  // The reset emptied nothing the level keeps, but the frame's lights went:
  // the sun is queued again.
  void OnResetDevice() override;
  virtual std::string GetClassName() const { return "CPLevel"; }
  // The listener stands at (0, 0, 5), still.
  virtual void ResetListener();

  // Queues the sun with the render task's lights unless 30 are queued.
  void AddSunLight();

  CPRef<CPCamera> GetCamera() const;
  CPRef<CPPlayer> GetPlayer() const;

  // Reads "Data\Levels\<name>.lvl" and builds the level: sun and shadow,
  // checkpoints, source points, models (static ones into the tree, physical
  // ones into the grid), fog border, terrain tiles, the physics' terrain and
  // the player's car, armed and fitted. False, with nothing built, when the
  // file cannot be read or is damaged, or when it is a loose file whose real
  // path (links followed) lies outside the game folder.
  bool Load(const std::string& levelName);
  // A checkpoint record: the gate model, hidden, placed and appended.
  void CreateCheckpoint(const std::string& baseName, const Vec3& position, const Quat& rotation);

  // Turns the loaded level into a running one: the physics and AI tasks and
  // the level's two tasks join the kernel, the camera and the shadow take
  // their layers, the car and the level's model wake, the first checkpoint
  // shows, the clock starts at 600 s, and the scripts hear the money, the
  // interface start and the engine. A level that runs already is left as
  // it is.
  void Start();
  // Undoes the start: shots, particles, active objects, enemies, the tasks
  // and the grid go; the car, the level's model and the tree fall asleep.
  void Stop();
  // Between the start and the stop: the level's own tasks exist.
  bool IsRunning() const { return frameUpdater || lightUpdater; }

  // The level's per-frame update (the task at 500): the clock, the objects
  // around the car, the car, the camera and listener, the checkpoint, the
  // AI's target and the drawing.
  void OnFrame();
  // Moves physical objects between the grid and play around the car.
  void UpdateDynamicObjects();
  // Runs the player's weapon update with the aim point; nothing without a car.
  void SetWeaponPos(const Vec3& aim, const CPRef<CPGameObject>& target);

  // Empty cells for the level's size: int(size x 0.1) cells of 10 units a
  // side, cell (cx, cy) at cx x gridDepth + cy. Made by the load, freed by
  // the stop.
  void MakeGrid();
  void FreeGrid();
  // The cell of a position: false for a position outside the level (and for
  // any position while there is no grid). A position inside the level but
  // in the strip beyond the last whole cell goes to the last cell.
  bool GridCellOf(const Vec3& position, int& cx, int& cy) const;
  // The cells of the square of half-size reach around a point.
  GridRange GridRangeAround(const Vec3& point, float reach) const;
  std::list<CPRef<CPGameObject>>* GridCell(int cx, int cy);
  // Files a physical object in the cell of its position; one outside the
  // level has no cell: it is logged and left out (false).
  bool AddToGrid(const CPRef<CPGameObject>& object);

  // The enemies' models, which the queries walk too.
  void AddEnemyObject(const CPRef<CPGameObject>& object);
  // Removes every entry of that object; one not in the list changes nothing.
  void RemoveEnemyObject(const CPRef<CPGameObject>& object);

  // The level's "src" points by key ("src_north12" is the point "north").
  bool FindSourcePoint(const std::string& name, Vec3& position) const override;

  // What the segment hits first: the tree, then, when the segment passes
  // near the car, the active objects and the enemies. The car itself is
  // never hit. hitPoint ends at the hit or at the segment's end.
  bool IntersectRay(CPRayQuery& query);
  // The same with the car, tested first; enemies only when asked.
  bool IntersectRayWithPlayer(CPRayQuery& query, bool withEnemies);
  // Appends, in this order, the tree's objects, the car, the active objects
  // and the objects waiting in the grid round the car, and the enemies whose
  // collision box meets the sphere. The list's earlier entries stay.
  void FindObjectsNear(const Vec3& centre, float radius, std::vector<CPRef<CPGameObject>>& list);
  // Appends the enemies strictly on the positive side of line A and strictly
  // on the negative side of line B (lines a x + b y + c in x and y).
  void FindEnemiesBetweenLines(const Vec3& lineA, const Vec3& lineB, std::vector<CPRef<CPGameObject>>& list) const;
  // Whether the segment's square test in x and y meets the reach around
  // the car (the length as the query holds it now).
  bool PassesNearPlayer(const CPRayQuery& query) const;

  // Half the side of the square around the car within which things are in
  // play, and the side of a grid cell.
  static constexpr float PLAYER_REACH = 80.0f;
  static constexpr float CELL_SIZE = 10.0f;
  // The render task's light table holds no more.
  static constexpr int MAX_LIGHTS = 30;

  bool levelFailed = false;
  std::unordered_map<std::string, Vec3> enemySources{100};
  std::vector<LevelCheckpoint> checkpoints;
  // The index in checkpoints of the one to reach next.
  size_t nextCheckpoint = 0;
  CPRef<CPGameObject> currentCheckpoint;
  CPRef<CPObjUpdater> frameUpdater;
  CPRef<CPObjUpdater> lightUpdater;
  CPRef<CPGameObject> levelModel;
  CPRef<CPLevelBranch> root;
  std::list<CPRef<CPGameObject>> activeObjects;
  std::vector<std::list<CPRef<CPGameObject>>> grid;
  std::vector<CPRef<CPGameObject>> enemyObjects;
  CPRef<CPCamera> camera;
  GfxLight sunLight;
  // Projects the level onto the ground along the sun; while the level lives
  // the game objects' shadow boxes may point at it.
  Mat4 shadowMatrix;
  float sizeX = 10.0f;
  float sizeY = 10.0f;
  float levelTime = 0.0f;
  float carSpeed = 0.0f;
  int32_t gridWidth = 0;
  int32_t gridDepth = 0;
  CPRef<CPPlayer> player;
  float playerHeading = 0.0f;
  // Where the sun shines along; straight down until a file says otherwise.
  Vec3 sunDirection{0.0f, 0.0f, -1.0f};
  // The static objects waiting to be handed to the tree, and the physical
  // ones waiting for the grid, while the load runs.
  std::vector<CPRef<CPGameObject>> staticObjects;
  std::vector<CPRef<CPGameObject>> physicalObjects;

  // The priorities of the level's tasks and of the objects it wakes.
  static constexpr int LIGHT_PRIORITY = 30;
  static constexpr int FRAME_PRIORITY = 500;
  static constexpr int AI_PRIORITY = 100;
  static constexpr int PHYSICS_PRIORITY = 400;
  static constexpr int OBJECT_PRIORITY = 200;
  // The seconds a level gives until a script sets its own time.
  static constexpr float START_TIME = 600.0f;

 private:
  void PlaceModel(const std::string& baseName, const LevelFileObject& record);
  void BuildFogBorder();
  // Walls in the physics along the level's edges, which nothing crosses.
  void BuildBorderWalls();
  // The ground drawn on past the edges, so the camera sees no void there.
  void BuildOuterGround(const std::string& levelName);
  void BuildTerrain(const std::string& levelName);
  // The ground's material: land.fx over the level's colour map and details.
  static CPRef<CPMaterial> GroundMaterial(const std::string& levelName);
  void MakePlayer(const Vec3& start, const Quat& rotation);
  void DrawFrame();
  bool QuerySegment(CPRayQuery& query, bool withPlayer, bool withEnemies);

  static CPLevel* instance;
};
