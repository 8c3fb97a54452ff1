#pragma once
// The super weapon's blow: every enemy of the level takes the amount at once.
// The enemies' list answers it; until one is set the blow lands on nobody.
class IPEnemyStrike {
 public:
  virtual ~IPEnemyStrike() = default;
  virtual void DamageAll(float amount) = 0;
};

// Whoever keeps the enemies sets itself here (null when it goes).
void SetEnemyStrike(IPEnemyStrike* target);
IPEnemyStrike* GetEnemyStrike();
