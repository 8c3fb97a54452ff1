/*
 * Writes the error to stderr first, then shows an SDL error box unless this is a test run or no
 * display exists.
 */
#include "Platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>

#include "Platform/Services.h"

void ShowErrorBox(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  if (IsTestRun() || !HasDisplay()) {
    return;
  }
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}
