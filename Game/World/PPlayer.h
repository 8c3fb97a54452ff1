#pragma once
// The player's car: the game object the physics car moves, and what the
// scripts and the display need to know of it: the driver's throttle and
// steering, the engine's temperature and sounds, the armour, the money that
// equipment earns, and the state of the mounted weapon and mine.
//
// The level makes one when it loads, fits it with the committed car's
// equipment and steps it once a frame.
#include <array>
#include <string>
#include <unordered_map>

#include "Game/Data/GameDataTypes.h"
#include "Game/World/PGameObject.h"

class CNSound;
class CPRenderObject;

class CPPlayer : public CPGameObject {
 public:
  CPPlayer();
  ~CPPlayer() override;

  // One frame: engine heat and its warning, the drive handed to the physics
  // car, the mine and weapon reloads, the muzzle flash, the engine-sound
  // hand-over, armour regeneration and the money earned. Nothing once dead.
  void Step();
  // The driver's inputs. Starting off (throttle from zero to non-zero) plays
  // the rising engine note once and then the running hum; stopping brings
  // the idle hum back; a change between two non-zero values changes nothing.
  void SetCarParams(float newThrottle, float newSteering);
  // Throws one brass case out of the weapon node, up and to its left.
  void EjectShell(const CPRef<CPGameObject>& weaponNode);

  // Fits the committed car configuration: the equipment's factors and
  // rates, the mine, the armour, the bumper node and the engine, and makes
  // the laser sight's beam (shown only when the laser is fitted).
  bool SetupEquipment();
  // Lays the laser sight's beam: 30 units from the muzzle along the aim's
  // heading, level, turned to face the level camera's eye, and queues it.
  void DrawLaserSight(const Vec3& muzzle, const Vec3& aim);

  // The mine reload or drop and the weapon reload of one step; tells the
  // in-game display when anything changed.
  void UpdateAmmunition(float seconds);

  // Mounts the weapon of weaponSlot: its node shows, its record, muzzle
  // flashes and kind are taken. A weapon whose record or nodes are missing,
  // or whose magazine, fire rate or reload rate cannot be used, is left
  // unmounted (no weapon node), and so fires nothing.
  void SelectWeapon();
  // Turns the weapon toward the aim point (tilting the shots toward a
  // target with a body), draws the laser sight, and fires when the trigger
  // is held, the weapon is ready and has a shot's worth left.
  void UpdateWeapons(const Vec3& aim, const CPRef<CPGameObject>& target);
  // The triggers as the scripts hold them: the weapon's only with a weapon
  // in hand that is not reloading (a flame thrower's first burn then comes
  // at once), the mine's only with a mine mounted that is not reloading.
  void SetShot(bool pressed);
  void SetMineShot(bool pressed);
  // What a weapon item fires, by its name; WEAPON_NONE for any other.
  static int WeaponKindOf(const std::string& itemName);
  // The whole ammunition units a share of a load holds. The shares are
  // single-precision, so a load of three spent a third at a time leaves
  // 0.33333326 after two drops, a hair short of the third mine; the count
  // forgives a thousandth of a unit. Never below 0.
  static int WholeUnits(float share, float load);
  // Called by every flame particle each update: what the flame touches or
  // strikes joins the set that burns at the next tick; a flame that struck
  // something dies there.
  static void OnFlameParticle(IPMMObject* userObject, Vec3* position);

  enum WeaponKind : int {
    WEAPON_GUN = 0,
    WEAPON_GUN_DOUBLE = 1,
    WEAPON_HEAVY_GUN = 2,
    WEAPON_SHORT_ROCKET = 3,
    WEAPON_ROCKET = 4,
    WEAPON_PLASMA = 5,
    WEAPON_SHOTGUN = 6,
    WEAPON_GAUSS = 7,
    WEAPON_FLAME = 8,
    WEAPON_NONE = 9,
  };
  // Seconds between two burns of what the flame thrower holds.
  static constexpr float BURN_INTERVAL = 0.2f;

  // Engine temperature at which the display warns, and the pull the drive
  // keeps once the engine has overheated.
  static constexpr float WARNING_TEMPERATURE = 0.8f;
  static constexpr float OVERHEATED_POWER = 0.4f;
  // Where a dropped mine leaves the car (its frame: behind and above the
  // centre) and the way it is thrown.
  static constexpr Vec3 MINE_DROP_POINT{0.0f, 1.8f, 1.5f};
  static constexpr Vec3 MINE_DROP_DIRECTION{0.0f, 1.0f, 1.0f};
  // How long a muzzle flash stays up after its shot.
  static constexpr float FLARE_TIME = 0.1f;
  // The laser sight's beam: its length and half its width.
  static constexpr float LASER_LENGTH = 30.0f;
  static constexpr float LASER_HALF_WIDTH = 0.05f;
  static constexpr int LASER_LAYER = 23;

  float burnTimer = 0.0f;
  float mineCooldown = 0.0f;
  // Mine ammunition as a share of a full load, 0..1.
  float mineAmmo = 0.0f;
  float barrelSpin = 0.0f;
  float steering = 0.0f;
  float throttle = 0.0f;
  // The selected weapon slot 0..2, -1 for none.
  int weaponSlot = 0;
  std::string weaponName;
  bool weaponReloading = false;
  bool mineReloading = false;
  // 0 (cold) .. 1 (overheated).
  float engineTemperature = 0.0f;
  CPRef<CPGameObject> weaponModel;
  std::array<CPRef<CPGameObject>, 4> flares;
  int flareIndex = 0;
  std::string mineShotName;
  float flareTimer = 0.0f;
  bool flareVisible = false;
  Vec3 lastAim;
  // Each weapon slot's ammunition as a share of a full magazine.
  std::array<float, 3> ammo{1.0f, 1.0f, 1.0f};
  WeaponRecord weaponRecord;
  MineRecord mineRecord;
  bool mineTrigger = false;
  bool mineMounted = false;
  bool weaponTrigger = false;
  int weaponKind = 0;
  float weaponCooldown = 0.0f;
  EngineRecord engineRecord;
  CPRef<CNSound> motorLow;
  CPRef<CNSound> motorMed;
  CPRef<CNSound> motorHigh;
  CPRef<CNSound> flameSound;
  // "motor_med" plays once and "motor_high" takes over when it ends.
  bool motorHandOver = false;
  float armour = 100000.0f;
  float maxArmour = 100000.0f;
  bool dead = false;
  // What the flame thrower touched since the last weapon update.
  std::unordered_map<CPGameObject*, CPRef<CPGameObject>> burnSet{100};
  float armourRegen = 0.0f;
  float capacityFactor = 1.0f;
  float fireRateFactor = 1.0f;
  float reloadFactor = 1.0f;
  float moneyRate = 0.0f;
  bool laserSight = false;
  CPRef<CPGameObject> laserObject;
  CPRef<CPRenderObject> laserMesh;
  bool deathReported = false;
  // The car's speed when the last shot left; the shots read it through its
  // address while they fly, so it lives as long as the car.
  float launcherSpeed = 0.0f;

 private:
  void FireWeapon(const Vec3& muzzle, Vec3 direction, float elevation);
  void EmitFlame(const Vec3& muzzle, const Vec3& direction);
  void UpdateEngineTemperature(float seconds);
  void ApplyEquipmentItem(const std::string& name);
  void MountMine(const std::string& name);
  void MakeLaserObject();
};
