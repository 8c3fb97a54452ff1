#pragma once
// Builds game objects from model descriptions.

class CPModelLoader {
 public:
  CPModelLoader();
  ~CPModelLoader();
  CPModelLoader(const CPModelLoader&) = delete;
  CPModelLoader& operator=(const CPModelLoader&) = delete;

  static CPModelLoader* GetInstance() { return instance; }

 private:
  static CPModelLoader* instance;
};
