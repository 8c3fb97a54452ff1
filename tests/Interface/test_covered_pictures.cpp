// What a screen leaves undrawn under its opaque pictures: the opaque inside
// of a picture, a rectangle cut round holes, and a menu's panel drawn as the
// pieces round the buttons over it. A piece must never leave out a pixel
// that the picture over it does not cover with fully opaque texels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Interface/CoveredPictures.h"
#include "Render/PIVertexBuffer.h"
#include "InterfaceTestSupport.h"

namespace {

// A picture of w x h texels with rounded corners of the given radius: alpha
// 255 inside, fading over one texel at the rim, 0 outside.
GfxImageLevel Rounded(int w, int h, float radius) {
  GfxImageLevel level;
  level.width = w;
  level.height = h;
  level.bytes.assign(static_cast<size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float cx = std::clamp(x + 0.5f, radius, w - radius);
      const float cy = std::clamp(y + 0.5f, radius, h - radius);
      const float outside = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - radius + 0.5f;
      level.bytes[(static_cast<size_t>(y) * w + x) * 4 + 3] =
          static_cast<uint8_t>(std::lround(255.0f * std::clamp(1.0f - outside, 0.0f, 1.0f)));
    }
  }
  return level;
}

// The least alpha among the texels that bilinear filtering at texel
// coordinates (x, y) reads with any weight, edges clamped.
int LeastRead(const GfxImageLevel& level, float x, float y) {
  const float fx = x - 0.5f;
  const float fy = y - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx));
  const int y0 = static_cast<int>(std::floor(fy));
  int least = 255;
  for (int ty = y0; ty <= y0 + 1; ++ty) {
    for (int tx = x0; tx <= x0 + 1; ++tx) {
      const float weight = (tx == x0 ? 1.0f - (fx - x0) : fx - x0) * (ty == y0 ? 1.0f - (fy - y0) : fy - y0);
      if (weight > 0.0f) {
        const int cx = std::clamp(tx, 0, level.width - 1);
        const int cy = std::clamp(ty, 0, level.height - 1);
        least = std::min(least, static_cast<int>(level.bytes[(static_cast<size_t>(cy) * level.width + cx) * 4 + 3]));
      }
    }
  }
  return least;
}

TEST(CoveredPictures, TheOpaqueInsideReadsOnlyOpaqueTexels) {
  const struct {
    const char* what;
    GfxImageLevel picture;
    float least;  // the share of the picture it must keep at least
  } kCases[] = {
      {"a button with round corners", Rounded(120, 20, 4.0f), 0.8f},
      {"a square picture", Rounded(16, 16, 0.5f), 0.8f},
      {"a round badge", Rounded(20, 20, 10.0f), 0.3f},
  };
  for (const auto& c : kCases) {
    const PictureRect inside = OpaqueInside(c.picture, 0, 0, c.picture.width, c.picture.height);
    ASSERT_FALSE(inside.Empty()) << c.what;
    const float area = (inside.right - inside.left) * (inside.bottom - inside.top);
    EXPECT_GT(area, c.least * c.picture.width * c.picture.height) << c.what << ": most of it is kept";
    for (int i = 0; i <= 40; ++i) {
      for (int j = 0; j <= 40; ++j) {
        const float x = inside.left + (inside.right - inside.left) * i / 40.0f;
        const float y = inside.top + (inside.bottom - inside.top) * j / 40.0f;
        ASSERT_EQ(LeastRead(c.picture, x, y), 255) << c.what << " at (" << x << ", " << y << ")";
      }
    }
  }
  // Pictures with no opaque middle, and rectangles outside the image.
  GfxImageLevel clear = Rounded(16, 16, 0.5f);
  for (size_t i = 3; i < clear.bytes.size(); i += 4) {
    clear.bytes[i] = 254;
  }
  EXPECT_TRUE(OpaqueInside(clear, 0, 0, 16, 16).Empty()) << "nearly opaque is not opaque";
  const GfxImageLevel solid = Rounded(16, 16, 0.5f);
  EXPECT_TRUE(OpaqueInside(solid, 20, 20, 40, 40).Empty()) << "beyond the image";
  EXPECT_TRUE(OpaqueInside(solid, 3, 3, 4, 4).Empty()) << "a single texel has no inside that filtering keeps";
}

TEST(CoveredPictures, CuttingAwayHolesLeavesTheRestExactlyOnce) {
  const PictureRect panel{10.0f, 20.0f, 110.0f, 220.0f};
  const struct {
    const char* what;
    std::vector<PictureRect> holes;
    size_t pieces;
  } kCases[] = {
      {"no holes", {}, 1},
      {"a hole outside", {{200.0f, 0.0f, 220.0f, 10.0f}}, 1},
      {"a hole inside", {{30.0f, 50.0f, 90.0f, 70.0f}}, 4},
      {"a column of buttons",
       {{30.0f, 50.0f, 90.0f, 70.0f}, {30.0f, 80.0f, 90.0f, 100.0f}, {30.0f, 110.0f, 90.0f, 130.0f}},
       10},
      {"a hole over an edge", {{0.0f, 50.0f, 50.0f, 70.0f}}, 3},
      {"two holes that overlap", {{30.0f, 50.0f, 90.0f, 70.0f}, {50.0f, 60.0f, 100.0f, 90.0f}}, 0},
      {"a hole over it all", {{0.0f, 0.0f, 500.0f, 500.0f}}, 0},
  };
  for (const auto& c : kCases) {
    const std::vector<PictureRect> pieces = CutAway(panel, c.holes);
    if (c.pieces > 0) {
      EXPECT_EQ(pieces.size(), c.pieces) << c.what;
    }
    // Every point of a fine grid lies in exactly one piece, or in a hole.
    for (int i = 0; i < 100; ++i) {
      for (int j = 0; j < 200; ++j) {
        const float x = panel.left + i + 0.5f;
        const float y = panel.top + j + 0.5f;
        int in = 0;
        for (const PictureRect& piece : pieces) {
          EXPECT_FALSE(piece.Empty()) << c.what;
          in += x >= piece.left && x < piece.right && y >= piece.top && y < piece.bottom ? 1 : 0;
        }
        bool holed = false;
        for (const PictureRect& hole : c.holes) {
          holed = holed || (x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom);
        }
        ASSERT_EQ(in, holed ? 0 : 1) << c.what << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// A cut is given up, and the rectangle left whole, past the most holes or
// the most pieces: its work and its quads stay within bounds.
TEST(CoveredPictures, ACutPastItsBoundsLeavesTheRectangleWhole) {
  const PictureRect panel{0.0f, 0.0f, 1000.0f, 1000.0f};
  auto grid = [](size_t count) {
    std::vector<PictureRect> holes;
    for (size_t i = 0; i < count; ++i) {
      const float x = 20.0f + 100.0f * static_cast<float>(i % 8);
      const float y = 20.0f + 100.0f * static_cast<float>(i / 8);
      holes.push_back(PictureRect{x, y, x + 50.0f, y + 50.0f});
    }
    return holes;
  };
  std::vector<PictureRect> staggered;
  for (int k = 0; k < 20; ++k) {
    staggered.push_back(PictureRect{10.0f + 15.0f * k, 5.0f * k, 20.0f + 15.0f * k, 600.0f + 5.0f * k});
  }
  const struct {
    const char* what;
    std::vector<PictureRect> holes;
    bool cut;
  } kCases[] = {
      {"64 buttons in a grid", grid(kMostHoles), true},
      {"65 buttons in a grid", grid(kMostHoles + 1), false},
      {"20 strips at staggered heights, cut into some 500 slivers", staggered, false},
  };
  for (const auto& c : kCases) {
    const std::vector<PictureRect> pieces = CutAway(panel, c.holes);
    if (c.cut) {
      EXPECT_GT(pieces.size(), 1u) << c.what << ": cut";
      EXPECT_LE(pieces.size(), kMostPieces) << c.what;
    } else {
      ASSERT_EQ(pieces.size(), 1u) << c.what << ": left whole";
      EXPECT_TRUE(pieces[0].left == panel.left && pieces[0].top == panel.top && pieces[0].right == panel.right &&
                  pieces[0].bottom == panel.bottom)
          << c.what << ": left whole";
    }
  }
}

// A screen with a see-through panel and a button over it, cut from one
// picture: the button's three faces with round corners over the panel's
// texels.
class CoveredScreenTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    std::vector<uint8_t> pixels(64 * 64 * 4, 255);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 32; ++x) {
        pixels[(static_cast<size_t>(y) * 64 + x) * 4 + 3] = 200;  // the panel
      }
    }
    const GfxImageLevel face = Rounded(32, 8, 2.0f);
    for (int f = 0; f < 3; ++f) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 32; ++x) {
          pixels[(static_cast<size_t>(32 + 8 * f + y) * 64 + x) * 4 + 3] = face.bytes[(y * 32 + x) * 4 + 3];
        }
      }
    }
    folder->WriteFile("Data/Textures/ui.tga", EncodeTga(64, 64, pixels.data()));
  }

  // The panel at (10, 10) 200 x 100 and the button at (40, 40) 100 x 25,
  // both stretched from their pictures, in the order given.
  void Write(bool buttonFirst, bool smooth = false) {
    InterfaceWindowLine panel = WindowLine("frame", 10, 10, 200, 100, 0, 0);
    panel.du = 32;
    panel.dv = 16;
    InterfaceBlock button;
    button.kind = InterfaceBlock::Kind::Button;
    for (int face = 0; face < 3; ++face) {
      InterfaceWindowLine line = WindowLine("go", 40, 40, 100, 25, 0, 32.0f + 8.0f * face);
      line.du = 32;
      line.dv = 8;
      button.lines.push_back(line);
    }
    std::vector<InterfaceBlock> blocks{WindowBlock(panel), button};
    if (buttonFirst) {
      std::swap(blocks[0], blocks[1]);
    }
    InterfaceFileDesc desc;
    desc.script = "screen";
    desc.texture = "ui.tga";
    desc.textureWidth = 64;
    desc.textureHeight = 64;
    desc.smooth = smooth;
    desc.blocks = blocks;
    folder->WriteFile("Data/Interface/covered1024.int", WriteInterfaceFile(desc));
  }

  // The quads as rectangles, and the share of the panel's picture each
  // corner shows.
  static std::vector<PictureRect> Quads(const CPInterface& screen) {
    std::vector<PictureRect> quads;
    const std::vector<Vertex48>& v = screen.quadObject->modelVertices;
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
      quads.push_back(PictureRect{v[i].position.x, v[i].position.y, v[i + 2].position.x, v[i + 2].position.y});
    }
    return quads;
  }
};

TEST_F(CoveredScreenTest, ThePanelIsDrawnRoundTheButtonOnly) {
  Write(false);
  CPRef<CPInterface> screen = LoadScreen("covered");
  screen->UpdateBuffers();
  const std::vector<PictureRect> quads = Quads(*screen);
  ASSERT_GT(quads.size(), 2u) << "the panel in pieces, then the button";
  const PictureRect button = quads.back();
  EXPECT_FLOAT_EQ(button.left, 39.5f) << "the button is drawn whole, last";
  EXPECT_FLOAT_EQ(button.right, 139.5f);
  // The pieces cover the panel once, but for a hole inside the button where
  // every sample of the button's face is opaque.
  const std::vector<Vertex48>& v = screen->quadObject->modelVertices;
  const GfxImageLevel face = Rounded(32, 8, 2.0f);
  int holed = 0;
  for (int i = 0; i < 200; ++i) {
    for (int j = 0; j < 100; ++j) {
      const float x = 9.5f + i + 0.5f;
      const float y = 9.5f + j + 0.5f;
      int in = 0;
      for (size_t q = 0; q + 1 < quads.size(); ++q) {
        const PictureRect& piece = quads[q];
        if (x >= piece.left && x < piece.right && y >= piece.top && y < piece.bottom) {
          ++in;
          // The piece shows the panel's picture where it lies.
          const float u = v[4 * q].tex0.x + (x - piece.left) / (piece.right - piece.left) *
                                                (v[4 * q + 2].tex0.x - v[4 * q].tex0.x);
          ASSERT_NEAR(u, (x - 9.5f) / 200.0f * 32.0f / 64.0f, 1e-5f) << "at (" << x << ", " << y << ")";
        }
      }
      ASSERT_LE(in, 1) << "no pixel of the panel is drawn twice, at (" << x << ", " << y << ")";
      if (in == 0) {
        ++holed;
        const float fx = (x - button.left) / (button.right - button.left) * 32.0f;
        const float fy = (y - button.top) / (button.bottom - button.top) * 8.0f;
        ASSERT_EQ(LeastRead(face, fx, fy), 255) << "left out under an opaque texel only, at (" << x << ", " << y
                                                << ")";
      }
    }
  }
  EXPECT_GT(holed, 1500) << "most of the button's 2,500 pixels";
}

TEST_F(CoveredScreenTest, NothingIsLeftOutUnlessAnOpaquePictureLiesOverIt) {
  const struct {
    const char* what;
    bool buttonFirst;
    bool smooth;
    bool hideButton;
    float turn;
  } kCases[] = {
      {"the button under the panel", true, false, false, 0.0f},
      {"a lit screen", false, true, false, 0.0f},
      {"the button hidden", false, false, true, 0.0f},
      {"the button turned", false, false, false, 0.3f},
  };
  for (const auto& c : kCases) {
    Write(c.buttonFirst, c.smooth);
    CPRef<CPInterface> screen = LoadScreen("covered");
    CPWindow* button = screen->FindWindow("go");
    ASSERT_NE(button, nullptr);
    button->SetVisible(!c.hideButton);
    button->angle = c.turn;
    screen->UpdateBuffers();
    EXPECT_EQ(screen->quadObject->modelVertices.size(), c.hideButton ? 4u : 8u) << c.what << ": whole quads";
  }
}

// The cut's cost stays in proportion to the screen. In a staircase of
// windows, each a pixel lower and to the right of the one before, every
// window lies under all those after it: only the last few are cut, so the
// cut adds as many pieces to 1600 windows as to 100, and every window is
// drawn.
TEST_F(CoveredScreenTest, AStaircaseOfWindowsIsCutOnlyAtItsTop) {
  std::vector<size_t> added;
  for (const size_t count : {100u, 400u, 1600u}) {
    std::vector<InterfaceBlock> blocks;
    for (size_t i = 0; i < count; ++i) {
      const float step = static_cast<float>(i);
      InterfaceWindowLine line = WindowLine("w" + std::to_string(i), step, step, 2000, 2000, 0, 32);
      line.du = 32;
      line.dv = 8;
      blocks.push_back(WindowBlock(line));
    }
    WriteScreen("stair", blocks, 64.0f);
    CPRef<CPInterface> screen = LoadScreen("stair");
    ASSERT_TRUE(screen) << count;
    screen->UpdateBuffers();
    const std::vector<PictureRect> quads = Quads(*screen);
    ASSERT_GT(quads.size(), count) << count << " windows: every window is drawn, the last ones in pieces";
    const float last = static_cast<float>(count) - 1.5f;
    EXPECT_TRUE(quads.back().left == last && quads.back().top == last && quads.back().right == last + 2000.0f)
        << count << " windows: the last window is drawn whole, last of all";
    added.push_back(quads.size() - count);
  }
  EXPECT_EQ(added[1], added[0]) << "the pieces the cut adds to 400 windows and to 100";
  EXPECT_EQ(added[2], added[0]) << "the pieces the cut adds to 1600 windows and to 100";
}

// A cut never takes the room of a window: a screen of panels under tall
// strips at staggered heights, each panel cut into some 150 pieces, draws
// every window once the buffer runs short.
TEST_F(CoveredScreenTest, ACutThatWouldCrowdOutWindowsIsNotMade) {
  constexpr int kPanels = 150;
  constexpr int kStrips = 10;
  std::vector<InterfaceBlock> blocks;
  for (int i = 0; i < kPanels; ++i) {
    InterfaceWindowLine panel = WindowLine("panel", 0, 0, 1000, 1000, 0, 0);
    panel.du = 32;
    panel.dv = 16;
    blocks.push_back(WindowBlock(panel));
  }
  std::vector<PictureRect> strips;
  for (int k = 0; k < kStrips; ++k) {
    InterfaceWindowLine strip = WindowLine("strip", 10.0f + 15.0f * k, 5.0f * k, 10, 600, 0, 32);
    strip.du = 32;
    strip.dv = 8;
    blocks.push_back(WindowBlock(strip));
    strips.push_back(PictureRect{strip.x, strip.y, strip.x + strip.w, strip.y + strip.h});
  }
  const size_t pieces = CutAway(PictureRect{0, 0, 1000, 1000}, strips).size();
  ASSERT_LE(pieces, kMostPieces) << "each panel alone is cut";
  ASSERT_GT(pieces * kPanels, 16383u) << "all the panels' pieces would not fit the buffer";
  WriteScreen("strips", blocks, 64.0f);
  CPRef<CPInterface> screen = LoadScreen("strips");
  ASSERT_TRUE(screen);
  screen->UpdateBuffers();
  const std::vector<PictureRect> quads = Quads(*screen);
  ASSERT_GT(quads.size(), 1000u) << "the first panels are cut";
  EXPECT_LE(quads.size(), 16383u) << "the quads fit the buffer";
  const PictureRect strip = quads.back();
  EXPECT_TRUE(strip.left == 144.5f && strip.top == 44.5f && strip.right == 154.5f && strip.bottom == 644.5f)
      << "the last strip is drawn, whole";
}

// A screen of more windows than one object of the scene's buffer takes
// draws as many as it takes, not none.
TEST_F(CoveredScreenTest, AScreenOfTooManyWindowsDrawsTheFirstThatFit) {
  for (const size_t count : {16383u, 16384u, 20000u}) {
    std::vector<InterfaceBlock> blocks;
    for (size_t i = 0; i < count; ++i) {
      const float x = static_cast<float>(i % 600);
      const float y = static_cast<float>(i / 600);
      blocks.push_back(WindowBlock(WindowLine("w", x, y, 2, 2, 0, 0)));
    }
    WriteScreen("many", blocks, 64.0f);
    CPRef<CPInterface> screen = LoadScreen("many");
    ASSERT_TRUE(screen) << count;
    screen->UpdateBuffers();
    const size_t vertices = screen->quadObject->modelVertices.size();
    EXPECT_EQ(vertices, 4u * std::min<size_t>(count, 16383u)) << count;
    EXPECT_LT(vertices, static_cast<size_t>(IVB_MAX_PASS_VERTICES)) << count;
  }
}

}  // namespace
