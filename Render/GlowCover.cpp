#include "Render/GlowCover.h"

#include <algorithm>
#include <cstring>

GlowMask::GlowMask(int w, int h) {
  if (w <= 0 || h <= 0) {
    return;
  }
  width = w;
  height = h;
  wordsPerRow = (static_cast<size_t>(w) + 63) / 64;
  bits.assign(wordsPerRow * static_cast<size_t>(h), 0);
}

bool GlowMask::Any() const {
  return std::any_of(bits.begin(), bits.end(), [](uint64_t word) { return word != 0; });
}

bool GlowMask::AnyInRow(int y, int x0, int x1) const {
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width);
  for (int x = x0; x < x1;) {
    const size_t word = Word(x, y);
    const unsigned from = static_cast<unsigned>(x) & 63u;
    const unsigned to = static_cast<unsigned>(std::min(x1 - (x - static_cast<int>(from)), 64));
    const uint64_t span = (to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1) & ~((uint64_t{1} << from) - 1);
    if ((bits[word] & span) != 0) {
      return true;
    }
    x += static_cast<int>(to - from);
  }
  return false;
}

void GlowMask::Spread(int across, int down) {
  if (Empty()) {
    return;
  }
  // Along the rows: each row, as one long number, ORed with itself shifted
  // by every step up to the reach either way.
  const int reachAcross = std::min(std::max(across, 0), width - 1);
  std::vector<uint64_t> row(wordsPerRow);
  for (int y = 0; y < height && reachAcross > 0; ++y) {
    uint64_t* words = bits.data() + static_cast<size_t>(y) * wordsPerRow;
    std::copy(words, words + wordsPerRow, row.begin());
    for (int step = 1; step <= reachAcross; ++step) {
      const unsigned bitsShift = static_cast<unsigned>(step) & 63u;
      const size_t wordsShift = static_cast<size_t>(step) >> 6;
      for (size_t i = 0; i < wordsPerRow; ++i) {
        // Towards higher x: bits come from lower words.
        if (i >= wordsShift) {
          const size_t j = i - wordsShift;
          uint64_t up = row[j] << bitsShift;
          if (bitsShift != 0 && j > 0) {
            up |= row[j - 1] >> (64u - bitsShift);
          }
          words[i] |= up;
        }
        // Towards lower x: bits come from higher words.
        if (i + wordsShift < wordsPerRow) {
          const size_t j = i + wordsShift;
          uint64_t downward = row[j] >> bitsShift;
          if (bitsShift != 0 && j + 1 < wordsPerRow) {
            downward |= row[j + 1] << (64u - bitsShift);
          }
          words[i] |= downward;
        }
      }
    }
    // Nothing beyond the right edge.
    const unsigned tail = static_cast<unsigned>(width) & 63u;
    if (tail != 0) {
      words[wordsPerRow - 1] &= (uint64_t{1} << tail) - 1;
    }
  }
  // Down the columns: each row ORed with the rows within reach.
  const int reachDown = std::min(std::max(down, 0), height - 1);
  if (reachDown == 0) {
    return;
  }
  const std::vector<uint64_t> spreadAcross = bits;
  for (int y = 0; y < height; ++y) {
    uint64_t* out = bits.data() + static_cast<size_t>(y) * wordsPerRow;
    for (int from = std::max(y - reachDown, 0); from <= std::min(y + reachDown, height - 1); ++from) {
      const uint64_t* in = spreadAcross.data() + static_cast<size_t>(from) * wordsPerRow;
      for (size_t i = 0; i < wordsPerRow; ++i) {
        out[i] |= in[i];
      }
    }
  }
}

GlowMask BrightMask(const std::vector<uint8_t>& rgba, int width, int height, float threshold) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return GlowMask();
  }
  GlowMask mask(width, height);
  // In hundredths of a level of 0..255: two levels of slack for the
  // rounding of the copy and of linear filtering in 8 bits.
  const int least = threshold < 0.0f ? 0 : std::max(static_cast<int>(threshold * 25500.0f) - 200, 0);
  const bool anyColour = threshold < 0.0f;
  // The top bits of the red, green and blue bytes of two RGBA texels.
  constexpr uint64_t kHighColourBits = 0x0080808000808080ull;
  const bool skipDark = least >= 128 * 100;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x0 = 0; x0 < width; x0 += 64) {
      // Sixty-four texels into one word, without a branch per texel.
      const int count = std::min(64, width - x0);
      const uint8_t* texel = row + static_cast<size_t>(x0) * 4;
      uint64_t word = 0;
      if (anyColour) {
        for (int i = 0; i < count; ++i, texel += 4) {
          word |= static_cast<uint64_t>((texel[0] | texel[1] | texel[2]) != 0) << static_cast<unsigned>(i);
        }
      } else {
        for (int i = 0; i < count; ++i, texel += 4) {
          // Most of a picture is dark: two texels whose red, green and blue
          // are all under 128 are no brighter than that, and are passed
          // over together when the threshold lies above it.
          if (skipDark && i + 1 < count) {
            uint64_t pair = 0;
            std::memcpy(&pair, texel, sizeof(pair));
            if ((pair & kHighColourBits) == 0) {
              ++i;
              texel += 4;
              continue;
            }
          }
          const int brightness = 30 * texel[0] + 59 * texel[1] + 11 * texel[2];
          word |= static_cast<uint64_t>(brightness > least) << static_cast<unsigned>(i);
        }
      }
      mask.SetWord(x0, y, word);
    }
  }
  return mask;
}

std::vector<GlowRect> FindGlowRects(const std::vector<uint8_t>& rgba, int width, int height, int cell) {
  return FindMaskRects(BrightMask(rgba, width, height, -1.0f), cell);
}

std::vector<GlowRect> FindMaskRects(const GlowMask& mask, int cell) {
  std::vector<GlowRect> rects;
  const int width = mask.Width();
  const int height = mask.Height();
  if (mask.Empty() || cell <= 0) {
    return rects;
  }
  const int columns = (width + cell - 1) / cell;
  const int rows = (height + cell - 1) / cell;
  // A cell counts when a texel of it, or one texel beyond its edges, is
  // set: first for every row, which cell columns it touches; then the rows
  // of each cell with one row beyond.
  std::vector<uint8_t> touched(static_cast<size_t>(columns) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int cx = 0; cx < columns; ++cx) {
      touched[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(cx)] =
          mask.AnyInRow(y, cx * cell - 1, (cx + 1) * cell + 1) ? 1 : 0;
    }
  }
  std::vector<uint8_t> lit(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  for (int cy = 0; cy < rows; ++cy) {
    const int y0 = std::max(cy * cell - 1, 0);
    const int y1 = std::min((cy + 1) * cell + 1, height);
    for (int y = y0; y < y1; ++y) {
      for (int cx = 0; cx < columns; ++cx) {
        lit[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)] |=
            touched[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(cx)];
      }
    }
  }
  // Rectangles still growing downwards: those that reached the row above.
  std::vector<size_t> open;
  for (int cy = 0; cy < rows; ++cy) {
    std::vector<size_t> stillOpen;
    for (int cx = 0; cx < columns;) {
      if (lit[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)] == 0) {
        ++cx;
        continue;
      }
      int end = cx;
      while (end < columns && lit[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(end)]) {
        ++end;
      }
      const int x0 = cx * cell;
      const int x1 = std::min(end * cell, width);
      const int y1 = std::min((cy + 1) * cell, height);
      auto same = std::find_if(open.begin(), open.end(),
                               [&](size_t i) { return rects[i].x0 == x0 && rects[i].x1 == x1; });
      if (same != open.end()) {
        rects[*same].y1 = y1;
        stillOpen.push_back(*same);
      } else {
        rects.push_back(GlowRect{x0, cy * cell, x1, y1});
        stillOpen.push_back(rects.size() - 1);
      }
      cx = end;
    }
    open = std::move(stillOpen);
  }
  return rects;
}

std::vector<GlowRect> AtMostRects(std::vector<GlowRect> rects, size_t most) {
  if (rects.size() <= most || rects.empty()) {
    return rects;
  }
  GlowRect bound = rects.front();
  for (const GlowRect& rect : rects) {
    bound.x0 = std::min(bound.x0, rect.x0);
    bound.y0 = std::min(bound.y0, rect.y0);
    bound.x1 = std::max(bound.x1, rect.x1);
    bound.y1 = std::max(bound.y1, rect.y1);
  }
  return {bound};
}
