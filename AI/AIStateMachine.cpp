#include "AI/AIStateMachine.h"

void AIStateMachine::AddState(int32_t id, float duration) {
  states[id] = std::make_unique<AIState>(AIState{id, duration});
}

AIState* AIStateMachine::FindState(int32_t id) const {
  const auto found = states.find(id);
  return found == states.end() ? nullptr : found->second.get();
}

void AIStateMachine::EnterState(int32_t id) {
  stateTime = 0.0f;
  currentState = FindState(id);
}
