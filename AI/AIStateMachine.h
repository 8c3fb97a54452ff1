#pragma once
// The state machine that an enemy's behaviour runs on: a map of states by id,
// each with the time an enemy stays in it before it chooses again, the
// current state and the time spent in it.
#include <cstdint>
#include <memory>
#include <unordered_map>

// The enemy's states by id. 5, 6 and 7 have no behaviour of their own.
enum AIStateId : int32_t {
  AI_STATE_WANDER = 0,
  AI_STATE_PURSUIT = 1,
  AI_STATE_FIRE = 2,
  AI_STATE_MELEE = 3,
  AI_STATE_DEATH = 4,
  AI_STATE_5 = 5,
  AI_STATE_6 = 6,
  AI_STATE_7 = 7,
  AI_STATE_EVASION = 8,
};

// The state's name for the log; 5, 6 and 7 have none.
const char* AIStateName(int32_t id);

struct AIState {
  int32_t id = 0;
  float duration = 0.0f;  // seconds in the state before the next choice
};

class AIStateMachine {
 public:
  AIStateMachine() = default;
  virtual ~AIStateMachine() = default;
  AIStateMachine(const AIStateMachine&) = delete;
  AIStateMachine& operator=(const AIStateMachine&) = delete;

  // Picks the next state from the situation around the enemy.
  virtual void ChooseNextState() = 0;
  // One step of the current state.
  virtual void RunState(float dt) = 0;

  // Stores a state record under its id, replacing one of the same id.
  void AddState(int32_t id, float duration);
  // The record of an id; null when there is none.
  AIState* FindState(int32_t id) const;
  // Makes the state of that id current with no time spent in it yet.
  void EnterState(int32_t id);

  AIState* currentState = nullptr;  // null until the first choice
  float stateTime = 0.0f;
  std::unordered_map<int32_t, std::unique_ptr<AIState>> states{100};
};
