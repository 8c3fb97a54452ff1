#pragma once
// The captions painted into the demo's 2-D panels. The game draws no text
// yet, so these pictures are how a new player learns the keys: the menu's
// banner (demo_panel.tga) and the strip shown while driving
// (demo_drive_hint.tga). The font's tests read the same lines to make sure
// every character in them has a glyph.
#include <span>
#include <string>
#include <string_view>

#include "tools/common/PixelFont.h"

namespace captions {

// A key's name and what it does, painted as "KEY ACTION" with the key in its
// own colour.
struct KeyHint {
  std::string_view key;
  std::string_view action;
};

// The four arrow keys as the keyboard has them, left, up, down, right.
inline constexpr char kArrowKeys[] = {pixel_font::kArrowLeft, pixel_font::kArrowUp, pixel_font::kArrowDown,
                                      pixel_font::kArrowRight, '\0'};

// The banner's two lines: the first menu item, then moving on and leaving.
inline constexpr KeyHint kMenuStartLine[] = {{"ENTER", "TEST DRIVE"}};
inline constexpr KeyHint kMenuKeysLine[] = {{"TAB", "NEXT"}, {"ESC", "QUIT"}};
// The strip under a test drive: driving and leaving, then the weapons.
inline constexpr KeyHint kDriveLine[] = {{kArrowKeys, "DRIVE"}, {"ESC", "MENU"}};
inline constexpr KeyHint kDriveWeaponsLine[] = {{"CTRL", "FIRE"}, {"SPACE", "MINE"}};

inline constexpr std::span<const KeyHint> kAllLines[] = {kMenuStartLine, kMenuKeysLine, kDriveLine,
                                                         kDriveWeaponsLine};

// Spaces between one hint and the next on a line.
constexpr int kHintGap = 2;

// A line as the characters it paints: key, a space, action, the hints
// kHintGap spaces apart.
inline std::string LineText(std::span<const KeyHint> line) {
  std::string text;
  for (const KeyHint& hint : line) {
    if (!text.empty()) {
      text.append(static_cast<size_t>(kHintGap), ' ');
    }
    text.append(hint.key);
    text.push_back(' ');
    text.append(hint.action);
  }
  return text;
}

// Paint the captioned panels into folder; false when a file cannot be written.
bool WriteMenuBanner(const std::string& folder);
bool WriteDriveHint(const std::string& folder);

}  // namespace captions
