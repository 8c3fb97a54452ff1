#pragma once
// One enemy: the parameters of its kind, the steering vehicle through which
// its behaviours move it, and the game object that is its model in the world.
//
// The AI task builds one prototype per kind and makes every enemy as a copy
// of one (CreateEnemy). The enemy list steps the live enemies once a frame;
// an enemy acts on every second step. The model passes on the hits it takes
// (Damage) and the events of its frame animations, which time the enemy's
// strikes. When its life runs out the enemy pays the kind's reward, reports
// its death to the level scripts, may burst into debris, and enters the
// death state; its behaviour later sets remove and the enemy list drops it.
//
// The model keeps a plain pointer back to the enemy; the enemy clears it
// before it goes.
#include <string>

#include "AI/AIKind.h"
#include "AI/AIStateMachine.h"
#include "AI/SimpleVehicle.h"
#include "Core/MMObject.h"
#include "Game/World/PGameObject.h"
#include "Platform/Maths.h"

// How long an enemy stays in each state before it chooses again.
constexpr float AI_WANDER_DURATION = 1.0f;
constexpr float AI_PURSUIT_DURATION = 0.25f;
constexpr float AI_FIRE_DURATION = 3.0f;
constexpr float AI_MELEE_DURATION = 3.0f;
constexpr float AI_DEATH_DURATION = 4.0f;
constexpr float AI_EVASION_DURATION = 0.25f;
constexpr float AI_IDLE_STATE_DURATION = 1.0f;  // states 5, 6 and 7

// Below this life a ram by the player's car hurts (twice over).
constexpr float AI_RAM_LIFE_LIMIT = 5.0f;

// A hand-to-hand attack begins while the car's near side lies within the
// attack's reach divided by this factor, and its blow reaches as far, so
// that a blow struck where the attack began meets the car.
constexpr float AI_REACH_HIT_FACTOR = 0.8333333f;

class AI_Entity : public IPMMObject, public AIStateMachine {
 public:
  // An enemy of the named kind standing at position and facing heading (its
  // z cleared, then normalised), with every state of the machine and no
  // vehicle or model yet.
  AI_Entity(const std::string& name, const Vec3& position, const Vec3& heading);
  ~AI_Entity() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "AI_Entity"; }

  void ChooseNextState() override;
  void RunState(float dt) override;

  // Makes a prototype of the kind: its parameters, sounds and a new vehicle.
  void InitFromKind(const AIKind& kind);
  // A live enemy of the prototype's kind at (x, y) on the ground: a copy of
  // the prototype's model in the physics and in the level's enemy list.
  // Null (logged) when the prototype has no model to copy.
  CPRef<AI_Entity> CreateEnemy(float x, float y) const;
  // Binds the model: the model points back here, its body will be held at
  // the velocity the behaviour chooses, and the vehicle's radius becomes the
  // largest half size of the model's collision box.
  void SetModel(const CPRef<CPGameObject>& newModel);
  CPGameObject* GetModel() const { return model.Get(); }

  // A step on every second call, the first included, with that call's time.
  void Update(float dt);

  // A hit: where, from where (the hit effect flies back along it), how hard,
  // and three flags. A ram hurts only an enemy at 5 life or less, and then
  // twice; an oil-only hit spares every kind but the oily ones.
  virtual void Damage(const Vec3& hitPoint, const Vec3& direction, float amount, bool noHitEffect, bool oilOnly,
                      bool ramming);

  // Frame-animation events passed on by the model: an animation with a loop
  // limit stopped, or passed its first or second report frame (the strike
  // frames of the attacks). The value is the model's scale.
  virtual void OnAnimationEnd();
  virtual void OnAnimationFrame1(float value);
  virtual void OnAnimationFrame2(float value);

  // Steering behaviours, one step each: the behaviour's force plus twice the
  // avoidance force, flattened, applied to the vehicle for dt.
  void Wander(float dt);
  void Pursue(float dt);
  void Evade(float dt);
  // The force that steers the vehicle round the nearest obstacle ahead
  // within its speed x lookAhead, searched from the given absolute height;
  // the own model, "land", the player's car and non-collidable objects are
  // never avoided.
  Vec3 AvoidObstacles(float lookAhead, float searchHeight, const CPGameObject* ownModel);
  // Whether the enemy stands on something; rights a nearly upright model.
  bool GroundTest();
  // Pushes the model's body back toward upright by its tilt.
  void Righting();
  // Turns the model's children so that the drawn model faces angle (from
  // heading, about z) whatever yaw physics gave the root.
  void TurnModel(float angle);

  // Starts an animation on the model; the same name again does nothing
  // unless forced. With reports it plays once and reports the two frames.
  void PlayAnimation(const std::string& animationName, bool withReports, bool force, int32_t firstReport,
                     int32_t secondReport);
  // The death sequence: no life, maybe a death animation, out of physics.
  void StartDeath();
  // Starts the state's sound once per state, stopping another key's sound.
  void PlayStateSound(const std::string& key);

  // Writes the enemy's name, position, life, flags and state to the log.
  void Dump() const;
  // One line of the debug log about this enemy: its kind, number and place
  // first, so that a run's log can follow one enemy through its life.
  void LogEvent(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  int32_t serial = 0;    // numbers the enemies of a run for the log

  bool updateSkip = false;
  CPRef<SimpleVehicle> vehicle;
  CPRef<CPGameObject> model;
  Vec3 heading;
  Vec3 down{0.0f, 0.0f, -1.0f};
  Vec3 position;
  Vec3 previousPosition;
  float life = 0.0f;
  float maxLife = 0.0f;
  float giveUpDistance = 0.0f;
  float fireRange = 0.0f;
  float keepAwayDistance = 0.0f;
  bool canFire = false;
  bool canMelee = false;
  std::string weaponKind;
  int32_t meleeAnimationCount = 0;
  float height = 0.0f;
  float speed = 0.0f;
  float tiltFactor = 0.0f;
  AnimationRequest animation;  // the animation last started on the model
  std::string hitEffect;
  float tilt = 0.0f;
  std::string meleeAnimation = "melee1";
  AIAttack melee1Attack;
  AIAttack melee2Attack;
  AIAttack fireAttack;
  float phaseTime = 0.0f;
  float sinkTime = 0.0f;
  float travelled = 0.0f;
  int32_t firePhase = 1;
  float pursuitPrediction = 0.0f;  // 0: pursue the player's present position
  bool dead = false;     // hits are ignored from now on
  bool remove = false;   // the enemy list drops the enemy at its next update
  bool gibOnDeath = false;
  std::string name;      // the kind
  bool gaveUp = false;
  AISoundMap sounds{100};
  bool soundStarted = false;
  std::string soundKey;
  int32_t reward = 0;
  bool killed = false;   // the killing blow has been paid and reported
  bool invisibleReported = false;
  bool deathReported = false;
  bool kindReleased = false;  // the kind count has been given back, once
  // The obstacle the enemy is steering round, for the debug log only (never
  // followed: it may be gone by the next step), and its name.
  const CPGameObject* avoiding = nullptr;
  std::string avoidingName;

 private:
  // The killing blow: count, money, score, debris and the death report, once.
  void OnKilled();
  void BurstIntoDebris();
  // The parameters every enemy of a kind shares, from a kind record or a prototype.
  template <class Source>
  void TakeKindParameters(const Source& source);
  // A vehicle at rest at the entity's position, facing its heading, with
  // the kind's speed as its limits.
  void MakeVehicle();
  // Applies a behaviour's force with twice the avoidance, flattened.
  void Steer(const Vec3& behaviourForce, float dt);
  // The state steps of RunState and the dead enemy's step.
  void RunLivingState(float dt);
  void RunDeadStep(float dt);
  void DriveBody();
  // The velocity the body is held at: its running velocity, or a step up
  // to the player's car while it strikes, less what would press it into the
  // car once it stands at the car.
  Vec3 HoldVelocity(const Vec3& running) const;
  // The way to the player's car across the ground and how far its side is
  // from the enemy's centre; false without a car or when the car's boxes
  // are not met.
  bool FindCarSide(Vec3& toCar, float& gap) const;
  // The strike of a report frame with the first or the second attack point.
  void Strike(bool second);
  // Whether the current state is hand to hand.
  bool InMelee() const;
  // Killed, given up or fallen: in its death, whatever animation still plays.
  bool Dying() const;
  void Blow(const AIAttack& attack, const Vec3& point, const std::string& soundKey, bool explode, float facing);
  void Shoot(const Vec3& point, float facing);
  // The changes of a new state chosen: stop and let its sound start anew.
  void ChangeState();
  // Gives the kind count back to the AI task, once per enemy.
  void ReleaseKind();
};
