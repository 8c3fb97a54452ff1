/*
 * The machine owns each state record through its map, and FindState hands out a plain pointer to
 * it.
 */
#include "AI/AIStateMachine.h"

void AIStateMachine::AddState(int32_t id, float duration) {
  states[id] = std::make_unique<AIState>(AIState{id, duration});
}

AIState* AIStateMachine::FindState(int32_t id) const {
  const auto found = states.find(id);
  return found == states.end() ? nullptr : found->second.get();
}

// An unknown id leaves no current state, and the time is reset in either case.
void AIStateMachine::EnterState(int32_t id) {
  stateTime = 0.0f;
  currentState = FindState(id);
}

// Ids without a name give empty text, never null.
const char* AIStateName(int32_t id) {
  switch (id) {
    case AI_STATE_WANDER:
      return "wander";
    case AI_STATE_PURSUIT:
      return "pursuit";
    case AI_STATE_FIRE:
      return "fire";
    case AI_STATE_MELEE:
      return "melee";
    case AI_STATE_DEATH:
      return "death";
    case AI_STATE_EVASION:
      return "evasion";
    default:
      return "";
  }
}
