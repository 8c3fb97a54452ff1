#pragma once
// Materials: one per layer, effect and texture set, shared by every user.

class CPMaterialManager {
 public:
  CPMaterialManager();
  ~CPMaterialManager();
  CPMaterialManager(const CPMaterialManager&) = delete;
  CPMaterialManager& operator=(const CPMaterialManager&) = delete;

  static CPMaterialManager* GetInstance() { return instance; }

  // Empties every material's per-frame draw queue (nothing is released).
  void ClearAllQueues();
 private:
  static CPMaterialManager* instance;
};
