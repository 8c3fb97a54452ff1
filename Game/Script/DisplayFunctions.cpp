#include "Game/Script/DisplayFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Core/StringUtils.h"
#include "Game/Data/PGameData.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Interface/PFontManager.h"
#include "Interface/PInterface.h"
#include "Interface/PWindow.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"

namespace {

// The prompt shows this long after a checkpoint became the target.
constexpr float kPromptSeconds = 4.0f;
// The off-screen arrow changes its visibility this often.
constexpr float kBlinkSeconds = 0.25f;
// How far the arrow stands back from the screen's edge.
constexpr float kArrowInset = 15.0f;
// Far enough along a direction to leave any screen.
constexpr float kFarAway = 2048.0f;

float promptTimer = 0.0f;
float blinkTimer = 0.0f;

void Show(CPInterface& screen, const std::string& name, bool visible) {
  if (CPWindow* window = screen.FindWindow(name)) {
    window->SetVisible(visible);
  }
}

void Move(CPInterface& screen, const std::string& name, const Vec2& place) {
  if (CPWindow* window = screen.FindWindow(name)) {
    window->x = place.x;
    window->y = place.y;
  }
}

// The window's place; false when the screen has no such window.
bool PlaceOf(CPInterface& screen, const std::string& name, Vec2& place) {
  const CPWindow* window = screen.FindWindow(name);
  if (window == nullptr) {
    return false;
  }
  place = Vec2(window->x, window->y);
  return true;
}

void Write(CPInterface& screen, const std::string& name, const std::string& text) {
  InterfaceText* element = screen.FindText(name);
  CPFontManager* fonts = CPFontManager::GetInstance();
  if (element != nullptr && fonts != nullptr) {
    fonts->DrawText(element->textObject.Get(), element->x, element->y, element->fontName, text);
  }
}

std::string Format(const char* format, double value) {
  char text[32] = {};
  std::snprintf(text, sizeof(text), format, SaturateToInt(std::trunc(value)));
  return text;
}

// Where segment a-b crosses segment c-d; false when they do not.
bool Crossing(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, Vec2& point) {
  const float den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
  if (den == 0.0f) {
    return false;
  }
  const float t = ((d.x - c.x) * (a.y - c.y) - (d.y - c.y) * (a.x - c.x)) / den;
  const float u = ((b.x - a.x) * (a.y - c.y) - (b.y - a.y) * (a.x - c.x)) / den;
  if (!(t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f)) {
    return false;
  }
  point = Vec2(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
  return true;
}

// The weapon and mine windows are named after their items: every one of
// them goes before the selected ones show, so none is left over from an
// earlier choice. The three named ones are hidden also when a table lacks them.
void HideItemWindows(CPInterface& screen) {
  for (const char* name : {"hmgun", "ssrlauncher", "firethrower", "contact", "no_mina", "slot2", "super1"}) {
    Show(screen, name, false);
  }
  if (const CPGameData* data = CPGameData::GetInstance()) {
    for (const auto& weapon : data->weaponList) {
      Show(screen, weapon.first, false);
    }
    for (const auto& mine : data->mineList) {
      Show(screen, mine.first, false);
    }
  }
}

// The way a ground direction from a point runs on the screen (x right, y
// down, unit length): the camera swings round behind the car, so the world's
// directions turn on the screen with it. A way that does not show (straight
// at the eye) comes back as the ground direction itself.
Vec2 ScreenWay(const CPPerspectiveCamera& lens, const Vec3& from, const Vec3& ground) {
  const Mat4& project = lens.GetViewProjection();
  const Vec4 a = Vec4Transform(Vec4(from.x, from.y, from.z, 1.0f), project);
  const Vec4 b = Vec4Transform(Vec4(from.x + ground.x, from.y + ground.y, from.z, 1.0f), project);
  if (a.w > 0.0f && b.w > 0.0f) {
    // Clip space runs -1..1 up the screen; pixels run down it.
    const Vec2 d((b.x / b.w - a.x / a.w) * static_cast<float>(screenWidth),
                 (a.y / a.w - b.y / b.w) * static_cast<float>(screenHeight));
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0.0f) {
      return Vec2(d.x / length, d.y / length);
    }
  }
  return Vec2(ground.x, ground.y);
}

// Narrows the open span of steps t along a line (p + t d) to those where the
// line is strictly between a and b; false when no step is.
bool NarrowToSlab(float p, float d, float a, float b, float& from, float& to) {
  if (d == 0.0f) {
    return p > a && p < b;
  }
  const float t1 = (a - p) / d;
  const float t2 = (b - p) / d;
  from = std::fmax(from, std::fmin(t1, t2));
  to = std::fmin(to, std::fmax(t1, t2));
  return to > from;
}

// The arrow's centre moved from where it stands toward the middle of the
// view until the arrow, with its reach and inset, covers no window of a
// screen that is up other than itself: the strip of keys over the mission,
// the prompt, the display's own windows. Where no such place lies on the
// way, it stays where it stood. Half a pixel of overlap is let be: the view
// is halved in whole pixels.
Vec2 ClearOfWindows(const CPWindow* arrow, const Vec2& centre, const Vec2& middle, const Vec2& half) {
  const Vec2 toMiddle(middle.x - centre.x, middle.y - centre.y);
  const float length = std::sqrt(toMiddle.x * toMiddle.x + toMiddle.y * toMiddle.y);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    return centre;
  }
  const Vec2 d(toMiddle.x / length, toMiddle.y / length);
  const float reachX = half.x + kArrowInset - 0.5f;
  const float reachY = half.y + kArrowInset - 0.5f;
  // The open spans of t where the arrow covers a window.
  std::vector<std::pair<float, float>> covered;
  for (const CPInterface* live : LiveInterfaces) {
    if (!live->IsScreenActive()) {
      continue;
    }
    for (const CPRef<CPWindow>& window : live->windowList) {
      if (!window->visible || window.Get() == arrow) {
        continue;
      }
      const float left = std::fmin(window->x, window->x + window->w) - reachX;
      const float right = std::fmax(window->x, window->x + window->w) + reachX;
      const float top = std::fmin(window->y, window->y + window->h) - reachY;
      const float bottom = std::fmax(window->y, window->y + window->h) + reachY;
      float from = -std::numeric_limits<float>::infinity();
      float to = std::numeric_limits<float>::infinity();
      if (NarrowToSlab(centre.x, d.x, left, right, from, to) && NarrowToSlab(centre.y, d.y, top, bottom, from, to)) {
        covered.emplace_back(from, to);
      }
    }
  }
  float t = 0.0f;
  for (bool moved = true; moved && t <= length;) {
    moved = false;
    for (const auto& span : covered) {
      if (t > span.first && t < span.second) {
        t = span.second;
        moved = true;
      }
    }
  }
  return t <= length ? Vec2(centre.x + t * d.x, centre.y + t * d.y) : centre;
}

// Where the arrow window goes for a way on the screen, turned by angle: it is
// drawn centred on the line from the middle of the view between the
// display's bars ("topbar" and "bottombar", where the screen has them) along
// the way, and, as turned, whole and 15 pixels inside that view, so that it
// never covers a bar; where it would cover another window of a screen that
// is up, it stands further in along that line. A turned window is drawn
// about its centre, which lies on its place; an unturned one (straight up)
// from its top left corner.
Vec2 ArrowPlace(CPInterface& screen, const Vec2& way, float angle) {
  float top = 0.0f;
  float bottom = static_cast<float>(screenHeight);
  if (const CPWindow* bar = screen.FindWindow("topbar")) {
    top = bar->y + bar->h;
  }
  if (const CPWindow* bar = screen.FindWindow("bottombar")) {
    bottom = bar->y;
  }
  // Half the turned arrow's reach across and down, at most half the view's
  // (the screen file may give any size, an infinite one too).
  Vec2 half;
  const CPWindow* arrow = screen.FindWindow("arrow");
  if (arrow != nullptr) {
    const float c = std::fabs(std::cos(angle));
    const float s = std::fabs(std::sin(angle));
    const float w = std::fabs(arrow->w);
    const float h = std::fabs(arrow->h);
    half = Vec2(std::fmax(0.0f, std::fmin(0.5f * (w * c + h * s), 0.5f * static_cast<float>(screenWidth))),
                std::fmax(0.0f, std::fmin(0.5f * (w * s + h * c), 0.5f * (bottom - top))));
  }
  // The centre keeps within the view less that reach on every side (to the
  // nearest pixel: a quarter turn leaves a hair of the arrow's width across).
  const int width = std::max(0, SaturateToInt(std::round(static_cast<double>(screenWidth) - 2.0 * half.x)));
  const int height = std::max(0, SaturateToInt(std::round(static_cast<double>(bottom) - top - 2.0 * half.y)));
  const Vec2 middle(static_cast<float>(width / 2), static_cast<float>(height / 2));
  const Vec2 inner = ScreenBorderPoint(Vec2(middle.x + kFarAway * way.x, middle.y + kFarAway * way.y), width, height);
  const Vec2 centre = ClearOfWindows(arrow, Vec2(inner.x + half.x, top + inner.y + half.y),
                                     Vec2(middle.x + half.x, top + middle.y + half.y), half);
  if (angle == 0.0f) {
    return Vec2(centre.x - half.x, centre.y - half.y);
  }
  return centre;
}

// Whether a point the camera sees stands in the view between the display's
// bars ("topbar" and "bottombar", where the screen has them): a checkpoint
// under the top bar is as hidden from the driver as one off the screen.
bool ShowsBetweenBars(CPInterface& screen, const CPPerspectiveCamera& lens, const Vec3& at) {
  const Vec4 p = Vec4Transform(Vec4(at.x, at.y, at.z, 1.0f), lens.GetViewProjection());
  if (!(p.w > 0.0f)) {
    return false;
  }
  // Clip space runs -1..1 up the screen; pixels run down it.
  const float y = (1.0f - p.y / p.w) * 0.5f * static_cast<float>(screenHeight);
  const CPWindow* top = screen.FindWindow("topbar");
  const CPWindow* bottom = screen.FindWindow("bottombar");
  return (top == nullptr || y >= top->y + top->h) && (bottom == nullptr || y <= bottom->y);
}

// The prompt toward the checkpoint to reach, and the blinking arrow at the
// edge of the view while the camera does not see it.
void ShowCheckpointGuide(CPInterface& screen, const CPLevel* level) {
  const CPPlayer* player = level != nullptr ? level->player.Get() : nullptr;
  const bool hasTarget = level != nullptr && level->currentCheckpoint &&
                         level->nextCheckpoint < level->checkpoints.size() &&
                         level->checkpoints[level->nextCheckpoint].object;
  if (!hasTarget) {
    promptTimer = 0.0f;
    Show(screen, "checkpoint", false);
    Show(screen, "arrow", false);
    blinkTimer = 0.0f;
    return;
  }
  const Vec3 target = level->checkpoints[level->nextCheckpoint].object->position;
  promptTimer += deltaTime;
  if (promptTimer >= kPromptSeconds) {
    Show(screen, "checkpoint", false);
    Write(screen, "checkpoint", std::string());
  } else {
    Show(screen, "checkpoint", true);
    Write(screen, "checkpoint", "GO TO CHECKPOINT!");
  }

  const CPRef<CPCamera> camera = level->GetCamera();
  const CPRef<CPPerspectiveCamera> lens = camera ? camera->GetPerspectiveCamera() : CPRef<CPPerspectiveCamera>();
  const Vec3 corner(1.0f, 1.0f, 1.0f);
  if (player == nullptr || !lens ||
      (lens->IsBoxVisible(target - corner, target + corner) && ShowsBetweenBars(screen, *lens, target))) {
    blinkTimer = 0.0f;
    Show(screen, "arrow", false);
    return;
  }
  const Vec3 ground = Vec3Normalize(Vec3(target.x - player->position.x, target.y - player->position.y, 0.0f));
  const Vec2 way = ScreenWay(*lens, player->position, ground);
  float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, -way.y)));
  if (way.x < 0.0f) {
    angle = -angle;
  }
  Move(screen, "arrow", ArrowPlace(screen, way, angle));
  CPWindow* arrow = screen.FindWindow("arrow");
  if (arrow != nullptr) {
    arrow->angle = angle;
  }
  blinkTimer += deltaTime;
  if (blinkTimer >= kBlinkSeconds) {
    blinkTimer = 0.0f;
    Show(screen, "arrow", arrow == nullptr || !arrow->visible);
  }
}

// The cursor for what the selected weapon fires; none for an unknown kind.
const char* CursorOfWeaponKind(int kind) {
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 6:
      return "bullet";
    case 3:
    case 4:
      return "rocket";
    case 5:
    case 7:
      return "plazma";
    case 8:
      return "shotgun";
    default:
      return nullptr;
  }
}

// The armour, the selected weapon's window in the place of "slot2", the mine
// window in the place of "no_mina" with the mines left, and the cursor. A
// screen without those places leaves the windows where they stand.
void ShowPlayer(CPInterface& screen, const CPPlayer& player, const CarConfig& car) {
  const float share = player.maxArmour != 0.0f ? player.armour / player.maxArmour * 100.0f : 0.0f;
  Write(screen, "life", Format("%03d", share));

  Vec2 place;
  if (player.weaponSlot >= 0 && player.weaponSlot < static_cast<int>(car.weapons.size())) {
    const std::string& weapon = car.weapons[static_cast<size_t>(player.weaponSlot)];
    if (!weapon.empty()) {
      if (PlaceOf(screen, "slot2", place)) {
        Move(screen, weapon, place);
      }
      Show(screen, weapon, true);
    }
  }

  if (player.mineMounted) {
    Show(screen, "mines", true);
    Write(screen, "mines", Format("%02d", CPPlayer::WholeUnits(player.mineAmmo, static_cast<float>(player.mineRecord.ammoCapacity))));
    if (PlaceOf(screen, "no_mina", place)) {
      Move(screen, player.mineShotName, place);
    }
    Show(screen, player.mineShotName, true);
    Show(screen, "mines", true);
  } else {
    Show(screen, "no_mina", true);
    Write(screen, "mines", "00");
  }

  if (!screen.currentCursorName.empty()) {
    if (const char* cursor = CursorOfWeaponKind(player.weaponKind)) {
      screen.SelectCursor(cursor);
    }
  }
}

}  // namespace

Vec2 ScreenBorderPoint(const Vec2& q, int width, int height) {
  const float cx = static_cast<float>(width / 2);
  const float cy = static_cast<float>(height / 2);
  Vec2 d(q.x - cx, q.y - cy);
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  if (length > 0.0f) {
    d = Vec2(d.x / length, d.y / length);
  }
  const Vec2 origin(0.0f, 0.0f);
  const Vec2 end(kFarAway * d.x, kFarAway * d.y);
  const Vec2 corners[5] = {Vec2(-cx, -cy), Vec2(cx, -cy), Vec2(cx, cy), Vec2(-cx, cy), Vec2(-cx, -cy)};
  for (int edge = 0; edge < 4; ++edge) {
    Vec2 crossing;
    if (Crossing(origin, end, corners[edge], corners[edge + 1], crossing)) {
      return Vec2(cx + crossing.x - kArrowInset * d.x, cy + crossing.y - kArrowInset * d.y);
    }
  }
  return Vec2(0.0f, 0.0f);
}

void ResetGameInterfaceTimers() {
  promptTimer = 0.0f;
  blinkTimer = 0.0f;
}

// EngineState(screen, on): shows or hides the window of the car's engine,
// the overheating warning.
int LuaEngineState(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  const bool on = ReadFlag(state, 2);
  const CPGameData* data = CPGameData::GetInstance();
  if (screen != nullptr && data != nullptr && !data->committedCar.engine.empty()) {
    Show(*screen, data->committedCar.engine, on);
  }
  return 0;
}

// InitGameInterface(screen): the display needs nothing set up.
int LuaInitGameInterface(lua_State*) { return 0; }

// UpdateScore(screen, score): the score in five digits.
int LuaUpdateScore(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  const double score = ReadNumber(state, 2);
  if (screen != nullptr) {
    Write(*screen, "score", Format("%05d", score));
  }
  return 0;
}

// UpdateTime(screen): the time left as minutes and seconds. Once it has run
// out the clock runs on below zero, and the seconds show it ("00:-3").
int LuaUpdateTime(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  const CPLevel* level = CPLevel::GetInstance();
  if (screen == nullptr || level == nullptr) {
    return 0;
  }
  const float seconds = level->levelTime;
  const int minutes = SaturateToInt(std::trunc(seconds * 0.016666668f));
  const int rest = SaturateToInt(std::trunc(seconds - 60.0f * static_cast<float>(minutes)));
  char text[32] = {};
  std::snprintf(text, sizeof(text), "%02d:%02d", minutes, rest);
  Write(*screen, "time", text);
  screen->UpdateBuffers();
  return 0;
}

// UpdateGameInterface(screen): the display's refresh of one frame.
int LuaUpdateGameInterface(lua_State* state) {
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  if (screen == nullptr) {
    return 0;
  }
  const CPLevel* level = CPLevel::GetInstance();
  const CPGameData* data = CPGameData::GetInstance();
  static const CarConfig noCar;
  const CarConfig& car = data != nullptr ? data->committedCar : noCar;
  HideItemWindows(*screen);
  ShowCheckpointGuide(*screen, level);
  Show(*screen, "super" + std::to_string(1), true);
  Write(*screen, "bombs", Format("%02d", car.superWeaponCount));
  if (level != nullptr && level->player) {
    ShowPlayer(*screen, *level->player, car);
  }
  screen->UpdateBuffers();
  return 0;
}
