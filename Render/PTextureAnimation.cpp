/*
 * Carries out the four texture animations, the factory that builds them from a model description's
 * kind word and parameter texts, and the offset wrap used for scrolling. Every Apply first
 * advances its animation by the global deltaTime through Update, then copies the source vertices
 * to the destination unless both are the same array, then rewrites one field of each copy: texture
 * coordinates, the second texture coordinates or the diffuse colour. Each animation keeps its own
 * clock, phase or offsets, and Clone copies that state as it stands. CreateTexAnim checks the
 * parameter count, then that each parameter is a number, and on any failure logs one line through
 * Fails and returns null.
 */
#include "Render/PTextureAnimation.h"

#include <cmath>
#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Platform/Random.h"

namespace {

// The loader's complaints, in the game's code page.
const char* const kAnimCount = "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 \xEA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xEE\xE2 \xE4\xEB\xFF \xFD\xF4\xF4\xE5\xEA\xF2\xE0 \xE0\xED\xE8\xEC\xE8\xF0\xEE\xE2\xE0\xED\xED\xFF\xF5 \xF2\xE5\xEA\xF1\xF2\xF3\xF0\n";
const char* const kAnimP1 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xE0\xED\xE8\xEC\xE0\xF0\xEE\xE2\xE0\xED\xED\xFB\xF5 \xF2\xE5\xEA\xF1\xF2\xF3\xF0: \xEF\xE5\xF0\xE2\xFB\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
const char* const kAnimP2 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xE0\xED\xE8\xEC\xE0\xF0\xEE\xE2\xE0\xED\xED\xFB\xF5 \xF2\xE5\xEA\xF1\xF2\xF3\xF0: \xE2\xF2\xEE\xF0\xEE\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
const char* const kAnimP3 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xE0\xED\xE8\xEC\xE0\xF0\xEE\xE2\xE0\xED\xED\xFB\xF5 \xF2\xE5\xEA\xF1\xF2\xF3\xF0: \xF2\xF0\xE5\xF2\xE8\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
const char* const kFlickCount = "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 \xEA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xEE\xE2 \xE4\xEB\xFF \xEC\xE5\xF0\xF6\xE0\xED\xE8\xFF\n";
const char* const kFlickP1 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xEC\xE5\xF0\xF6\xE0\xED\xE8\xFF: \xEF\xE5\xF0\xE2\xFB\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
const char* const kFlickP2 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xEC\xE5\xF0\xF6\xE0\xED\xE8\xFF: \xE2\xF2\xEE\xF0\xEE\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
const char* const kFlickP3 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xEC\xE5\xF0\xF6\xE0\xED\xE8\xFF: \xF2\xF0\xE5\xF2\xE8\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
const char* const kMoveCount = "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 \xEA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xEE\xE2 \xE4\xEB\xFF \xE4\xE2\xE8\xE6\xF3\xF9\xE5\xE9\xF1\xFF \xF2\xE5\xEA\xF1\xF2\xF3\xF0\xFB\n";
const char* const kMoveP1 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xE4\xE2\xE8\xE6\xF3\xF9\xE5\xE9\xF1\xFF \xF2\xE5\xEA\xF1\xF2\xF3\xF0\xFB: \xEF\xE5\xF0\xE2\xFB\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
const char* const kMoveP2 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xE4\xE2\xE8\xE6\xF3\xF9\xE5\xE9\xF1\xFF \xF2\xE5\xEA\xF1\xF2\xF3\xF0\xFB: \xE2\xF2\xEE\xF0\xEE\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
const char* const kFadeCount = "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 \xEA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xEE\xE2 \xE4\xEB\xFF \xF0\xE0\xF1\xF2\xE2\xEE\xF0\xE5\xED\xE8\xFF\n";
const char* const kFadeP1 = "\xDD\xF4\xF4\xE5\xEA\xF2 \xF0\xE0\xF1\xF2\xE2\xEE\xF0\xE5\xED\xE8\xFF: \xEF\xE5\xF0\xE2\xFB\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";

// Copies the vertices unless the animation works in place.
void CopyVertices(Vertex48* dst, const Vertex48* src, int count) {
  // When dst equals src the copy is skipped, and the changes below are made directly to the
  // caller's array.
  if (dst != src) {
    for (int i = 0; i < count; ++i) {
      dst[i] = src[i];
    }
  }
}

// Always returns true, so a check written as "bad && Fails(line)" logs only when the check is bad
// and still takes the branch that returns null.
bool Fails(const char* line) {
  LOG_PRINT(0, "%s", line);
  return true;
}

}  // namespace

// A non-finite offset gives 0. Examples: 2.3 loses ceil(1.3) = 2 and becomes 0.3; 3.0 loses 2 and
// stays 1.0; -0.25 gains 1 and becomes 0.75; -2.0 gains 2 and becomes 0.
float WrapTextureOffset(float offset) {
  if (!std::isfinite(offset)) {
    return 0.0f;
  }
  if (offset > 1.0f) {
    // What remains after taking whole units away while above 1: (0, 1].
    offset -= std::ceil(offset - 1.0f);
    // For a large offset, float rounding in the subtraction can land on 0 or below; adding 1
    // brings the result back into (0, 1].
    if (offset <= 0.0f) {
      offset += 1.0f;
    }
  }
  if (offset < 0.0f) {
    offset += std::ceil(-offset);
    // The same rounding guard for the negative side, so the result never drops below 0.
    if (offset < 0.0f) {
      offset = 0.0f;
    }
  }
  return offset;
}

// Example: 4 x 2 gives 8 frames with cells 0.25 wide and 0.5 high; frame 5 (row 1, column 1) has
// its origin at (0.25, 0.5).
CPTexAnimFrames::CPTexAnimFrames(int cols, int rows, float fps)
    : cols(cols < 1 ? 1 : cols), rows(rows < 1 ? 1 : rows), fps(fps) {
  // Both are at least 1 here, so the product of 64-bit values cannot overflow.
  if (static_cast<long long>(this->cols) * this->rows > kMaxSheetCells) {
    LOG_PRINT(0, "Texture animation: a sheet of %d x %d cells is too big; its texture shows whole\n", this->cols,
              this->rows);
    this->cols = 1;
    this->rows = 1;
  }
  frameCount = this->cols * this->rows;
  cellU = 1.0f / static_cast<float>(this->cols);
  cellV = 1.0f / static_cast<float>(this->rows);
  originU.resize(static_cast<size_t>(frameCount));
  originV.resize(static_cast<size_t>(frameCount));
  for (int r = 0; r < this->rows; ++r) {
    for (int c = 0; c < this->cols; ++c) {
      const size_t i = static_cast<size_t>(r * this->cols + c);
      originU[i] = static_cast<float>(c) / static_cast<float>(this->cols);
      originV[i] = static_cast<float>(r) / static_cast<float>(this->rows);
    }
  }
}

void CPTexAnimFrames::Update(float dt) {
  time += static_cast<double>(dt);
  // The frame is the whole number of frames elapsed. For example, at 10 fps and a time of 1.25 s
  // the frame is 12, and on an 8-frame sheet that wraps to 4.
  const double frame = std::trunc(time * static_cast<double>(fps));
  // The result is infinite or NaN when fps is not finite or the time has overflowed; frame 0 is
  // shown then.
  if (!std::isfinite(frame)) {
    current = 0;
    return;
  }
  // A negative time (a negative rate) still picks a frame inside the sheet.
  double wrapped = std::fmod(frame, static_cast<double>(frameCount));
  // fmod keeps the sign of its first argument, so -3 on 8 frames gives -3, and adding 8 gives
  // frame 5.
  if (wrapped < 0.0) {
    wrapped += static_cast<double>(frameCount);
  }
  current = static_cast<int>(wrapped);
  // Guards the conversion against float rounding, so the index into originU and originV is always
  // in range.
  if (current < 0 || current >= frameCount) {
    current = 0;
  }
}

void CPTexAnimFrames::Apply(Vertex48* dst, const Vertex48* src, int count) {
  // Updating first means the cell chosen belongs to this frame's time, not the previous one.
  Update(deltaTime);
  CopyVertices(dst, src, count);
  const float u0 = originU[static_cast<size_t>(current)];
  const float v0 = originV[static_cast<size_t>(current)];
  for (int i = 0; i < count; ++i) {
    // Squeezes the source's 0..1 coordinates into the current cell. In frame 5 of a 4 x 2 sheet, u
    // = 1 becomes 0.25 + 0.25 = 0.5.
    dst[i].tex0.x = u0 + dst[i].tex0.x * cellU;
    dst[i].tex0.y = v0 + dst[i].tex0.y * cellV;
  }
}

CPTexAnimFlick::CPTexAnimFlick(float frequency, int low, int high) : frequency(frequency) {
  // Both bounds are masked to 0..255. For example, low 100 and high 200 give an amplitude of 50
  // and a centre of 150, so the level swings between 100 and 200.
  const int lo = low & 0xFF;
  const int hi = high & 0xFF;
  amplitude = static_cast<float>(hi - lo) * 0.5f;
  centre = static_cast<float>((lo + static_cast<int>(static_cast<float>(hi - lo) * 0.5f)) & 0xFF);
  phase = static_cast<float>(RandomInt());
}

void CPTexAnimFlick::Update(float dt) {
  phase += dt;
  const float level = std::sin(phase * frequency) * amplitude + centre;
  // A non-finite level, from an infinite frequency or phase, gives 0.
  value = std::isfinite(level) ? static_cast<uint32_t>(static_cast<int>(level)) : 0u;
}

void CPTexAnimFlick::Apply(Vertex48* dst, const Vertex48* src, int count) {
  Update(deltaTime);
  CopyVertices(dst, src, count);
  for (int i = 0; i < count; ++i) {
    // Normal components in -1..1 map to 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
    dst[i].tex1.x = (dst[i].normal.x + 1.0f) * 0.5f;
    dst[i].tex1.y = (dst[i].normal.y + 1.0f) * 0.5f;
  }
}

CPTexAnimMove::CPTexAnimMove(float du, float dv) : du(du), dv(dv) {
  // The starting offset can be far outside 0..1; the first Update wraps it, and the closed-form
  // wrap costs the same for any size.
  const float start = static_cast<float>(RandomInt());
  u = start * du;
  v = start * dv;
}

void CPTexAnimMove::Update(float dt) {
  // The offsets are wrapped at every step, so they stay in 0..1 instead of growing with time.
  u = WrapTextureOffset(u + dt * du);
  v = WrapTextureOffset(v + dt * dv);
}

void CPTexAnimMove::Apply(Vertex48* dst, const Vertex48* src, int count) {
  Update(deltaTime);
  CopyVertices(dst, src, count);
  for (int i = 0; i < count; ++i) {
    dst[i].tex0.x += u;
    dst[i].tex0.y += v;
  }
}

void CPTexAnimFade::Update(float dt) {
  // With a rate of 51 and a dt of 0.5, alpha drops from 255 to 229.5. A negative rate raises
  // alpha, which is capped at 255, and NaN resets it to 0.
  alpha -= dt * rate;
  if (alpha < 0.0f || !std::isfinite(alpha)) {
    alpha = 0.0f;
  }
  if (alpha > 255.0f) {
    alpha = 255.0f;
  }
}

void CPTexAnimFade::Apply(Vertex48* dst, const Vertex48* src, int count) {
  Update(deltaTime);
  CopyVertices(dst, src, count);
  // The truncated alpha goes into the top byte over white: 229.5 becomes 229, which gives
  // 0xE5FFFFFF.
  const uint32_t colour = ((static_cast<uint32_t>(static_cast<int>(alpha)) & 0xFFu) << 24) | 0x00FFFFFFu;
  for (int i = 0; i < count; ++i) {
    // Every vertex gets this colour, replacing whatever colour src carried.
    dst[i].diffuse = colour;
  }
}

std::unique_ptr<CPTexAnim> CreateTexAnim(std::string kind, const std::vector<std::string>& params) {
  // kind is taken by value so it can be lowercased in place; "Anim" matches "anim".
  ToLowerString(kind);
  auto number = [&params](size_t i) { return IsNumber(params[i]); };
  if (kind == "anim") {
    // The count is checked before any number(i) call, because number indexes params without a
    // bounds check.
    if (params.size() != 3 && Fails(kAnimCount)) {
      return nullptr;
    }
    // The || chain stops at the first parameter that is not a number, so only one line is logged.
    if ((!number(0) && Fails(kAnimP1)) || (!number(1) && Fails(kAnimP2)) || (!number(2) && Fails(kAnimP3))) {
      return nullptr;
    }
    const int cols = std::atoi(params[0].c_str());
    const int rows = std::atoi(params[1].c_str());
    // A sheet without cells has no frame to show.
    if ((cols < 1 && Fails(kAnimP1)) || (rows < 1 && Fails(kAnimP2))) {
      return nullptr;
    }
    return std::make_unique<CPTexAnimFrames>(cols, rows, static_cast<float>(std::atof(params[2].c_str())));
  }
  if (kind == "flick") {
    if (params.size() != 3 && Fails(kFlickCount)) {
      return nullptr;
    }
    if ((!number(0) && Fails(kFlickP1)) || (!number(1) && Fails(kFlickP2)) || (!number(2) && Fails(kFlickP3))) {
      return nullptr;
    }
    // The parameters are taken in the order frequency, low, high.
    return std::make_unique<CPTexAnimFlick>(static_cast<float>(std::atof(params[0].c_str())),
                                            std::atoi(params[1].c_str()), std::atoi(params[2].c_str()));
  }
  if (kind == "movingtex") {
    if (params.size() != 2 && Fails(kMoveCount)) {
      return nullptr;
    }
    if ((!number(0) && Fails(kMoveP1)) || (!number(1) && Fails(kMoveP2))) {
      return nullptr;
    }
    return std::make_unique<CPTexAnimMove>(static_cast<float>(std::atof(params[0].c_str())),
                                           static_cast<float>(std::atof(params[1].c_str())));
  }
  if (kind == "fade") {
    if (params.size() != 1 && Fails(kFadeCount)) {
      return nullptr;
    }
    if (!number(0) && Fails(kFadeP1)) {
      return nullptr;
    }
    return std::make_unique<CPTexAnimFade>(static_cast<float>(std::atof(params[0].c_str())));
  }
  // An unknown kind returns null without logging anything.
  return nullptr;
}
