#pragma once
// Bitmap fonts by name.

class CPFontManager {
 public:
  CPFontManager();
  ~CPFontManager();
  CPFontManager(const CPFontManager&) = delete;
  CPFontManager& operator=(const CPFontManager&) = delete;

  static CPFontManager* GetInstance() { return instance; }

  // Reads the font list and every font it names.
  void LoadFonts();
 private:
  static CPFontManager* instance;
};
