#pragma once
// Vertex animations shared by every node that plays the same frame file.

class CPAnimationLibrary {
 public:
  CPAnimationLibrary();
  ~CPAnimationLibrary();
  CPAnimationLibrary(const CPAnimationLibrary&) = delete;
  CPAnimationLibrary& operator=(const CPAnimationLibrary&) = delete;

  static CPAnimationLibrary* GetInstance() { return instance; }

 private:
  static CPAnimationLibrary* instance;
};
