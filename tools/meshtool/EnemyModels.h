#pragma once
// The enemies' models, built from boxes so that every build makes the same
// bytes. Each kind is an animated model of two nodes: the root, named after
// the kind, carries the physics box and mass and draws a dark plate on the
// ground; its child "body" draws the figure. The model's origin is at the
// kind's height above the ground (the hips of a figure), and the figure
// faces -y. Every animation the enemies play is a frame file of its own:
// "run", "melee1", "melee2", "fire_in", "fire", "fire_out", "death1" and
// "death2". The root's frames keep time with the body's, so the root reports
// the strike frames to the enemy that drives it.
//
// The colours come from one small palette texture, "enemy_palette.tga":
// every face samples the middle of one cell of it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Render/MeshGeometry.h"
#include "Render/PMeshFileWriter.h"
#include "tools/common/TgaPainter.h"
#include "tools/meshtool/DemoModels.h"

namespace enemy_models {

constexpr float kPi = 3.14159265f;

// ---------------------------------------------------------------- palette

enum PaletteColour : int {
  kPlate,
  kMuteSkin,
  kMuteTrousers,
  kMuteDark,
  kScavCloth,
  kScavBandana,
  kScavSkin,
  kGunMetal,
  kTankHull,
  kTankTrack,
  kTankTurret,
  kCybeMetal,
  kCybeDark,
  kCybeEye,
  kBoomerBody,
  kBoomerHazard,
  kBoomerBomb,
  kBoomerSkin,
  // The weapons' own models (debris, wreck, mines, the pulse, pick-ups).
  kRust,
  kSteelLight,
  kSteelDark,
  kCarPaint,
  kTyre,
  kMineYellow,
  kLampRed,
  kEmpCore,
  kEmpRing,
  kMoneyGold,
  kMoneyGreen,
  kArmorBlue,
  kSuperRed,
  kSuperWhite,
  kTimeGlass,
  kTimeSand,
  kPaletteCount,
};

constexpr uint8_t kPaletteRgb[kPaletteCount][3] = {
    {24, 24, 26},    {112, 142, 78},  {92, 62, 40},   {52, 62, 40},   {170, 140, 92},  {184, 40, 30},
    {204, 162, 120}, {48, 48, 54},    {84, 94, 70},   {34, 34, 34},   {104, 114, 86},  {124, 134, 156},
    {42, 46, 62},    {255, 40, 40},   {232, 150, 30}, {242, 222, 40}, {28, 28, 28},    {214, 170, 128},
    {126, 70, 38},   {168, 170, 176}, {62, 64, 70},   {176, 150, 84}, {30, 30, 30},    {236, 196, 36},
    {255, 44, 30},   {150, 200, 255}, {90, 170, 255}, {250, 200, 50}, {60, 150, 70},   {40, 90, 210},
    {220, 30, 40},   {255, 250, 240}, {120, 220, 230}, {230, 200, 120},
};

constexpr const char* kPaletteTexture = "enemy_palette.tga";
constexpr int kPaletteCells = 8;    // cells per row and per column
constexpr int kPaletteCellSize = 8;  // pixels
constexpr int kPaletteSize = kPaletteCells * kPaletteCellSize;

// The middle of a colour's cell.
inline Vec2 PaletteUv(int colour) {
  const float cell = static_cast<float>(kPaletteCellSize);
  return Vec2((static_cast<float>(colour % kPaletteCells) + 0.5f) * cell / kPaletteSize,
              (static_cast<float>(colour / kPaletteCells) + 0.5f) * cell / kPaletteSize);
}

// One pixel of the palette: the cell's colour with a little grain; cells
// past the palette are grey.
inline void PaintPalette(int x, int y, uint8_t* rgba) {
  const int colour = (y / kPaletteCellSize) * kPaletteCells + x / kPaletteCellSize;
  const int grain = TexelNoise(x, y) % 9 - 4;
  for (int c = 0; c < 3; ++c) {
    const int base = colour < kPaletteCount ? kPaletteRgb[colour][c] : 128;
    rgba[c] = static_cast<uint8_t>(std::clamp(base + grain, 0, 255));
  }
  rgba[3] = 255;
}

// ---------------------------------------------------------------- geometry

using Geometry = MeshGeometry;

// A box of one palette colour, placed by the transform.
inline void AddPart(Geometry& g, const Vec3& centre, const Vec3& half, int colour, const Mat4& transform) {
  const size_t first = g.vertices.size();
  demo_models::AddBox(g, centre, half);
  const Vec2 uv = PaletteUv(colour);
  for (size_t i = first; i < g.vertices.size(); ++i) {
    Vertex48& vertex = g.vertices[i];
    vertex.position = Vec3TransformCoord(vertex.position, transform);
    vertex.normal = Vec3Normalize(Vec3TransformNormal(vertex.normal, transform));
    vertex.tex0 = uv;
    vertex.tex1 = uv;
  }
}

// A turn about an axis line through the pivot: RotationX tips +z toward -y
// for a positive angle (forward, since the models face -y).
inline Mat4 TurnAbout(const Mat4& rotation, const Vec3& pivot) {
  return MatrixTranslation(-pivot) * rotation * MatrixTranslation(pivot);
}

// An octagon lying on the ground: the shadow-like plate the root draws.
inline void AddPlate(Geometry& g, float radius, float groundZ) {
  const uint16_t centre = static_cast<uint16_t>(g.vertices.size());
  const Vec2 uv = PaletteUv(kPlate);
  Vertex48 middle;
  middle.position = Vec3(0, 0, groundZ);
  middle.normal = Vec3(0, 0, 1);
  middle.diffuse = 0xFFFFFFFFu;
  middle.tex0 = uv;
  middle.tex1 = uv;
  g.vertices.push_back(middle);
  for (int k = 0; k < 8; ++k) {
    const float angle = 2.0f * kPi * static_cast<float>(k) / 8.0f;
    Vertex48 rim = middle;
    rim.position = Vec3(radius * std::cos(angle), radius * std::sin(angle), groundZ);
    g.vertices.push_back(rim);
  }
  // Each triangle runs as AddQuad's do: (b - a) x (c - a) points up, out of
  // the face, so it survives the game's culling seen from above.
  for (int k = 0; k < 8; ++k) {
    g.indices.push_back(centre);
    g.indices.push_back(static_cast<uint16_t>(centre + 1 + k));
    g.indices.push_back(static_cast<uint16_t>(centre + 1 + (k + 1) % 8));
  }
}

// ---------------------------------------------------------------- animation

// The animations every enemy model has, with their frame counts and frame
// times. The strike frames of the attack files must fall inside them;
// "fire_in" and "fire_out" report at frame 20.
struct Clip {
  const char* name;
  int frames;
  float frameSeconds;
};
constexpr Clip kClips[] = {
    {"run", 8, 0.08f},     {"melee1", 12, 0.06f},   {"melee2", 16, 0.06f}, {"fire_in", 24, 0.02f},
    {"fire", 8, 0.06f},    {"fire_out", 24, 0.02f}, {"death1", 16, 0.06f}, {"death2", 16, 0.06f},
};

// How a figure stands in one frame. Angles are radians; the raises turn an
// arm forward from hanging down.
struct Pose {
  float legSwing = 0.0f;
  float leftRaise = 0.0f;
  float rightRaise = 0.0f;
  float lean = 0.0f;       // forward, about the hips
  float fallForward = 0.0f;  // about the toes; negative falls backward
  float fallSide = 0.0f;   // about the outer edge of the right foot
  float bob = 0.0f;        // up and down
  float recoil = 0.0f;     // 0..1, a weapon kicking back
  float phase = 0.0f;      // 0..1 through the clip
};

inline float SmoothStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// A peak of 1 at `at` falling to 0 at `width` away on either side.
inline float Bump(float t, float at, float width) { return std::max(0.0f, 1.0f - std::fabs(t - at) / width); }

// The aim of a gun arm, raised straight forward.
constexpr float kAimRaise = 1.5f;

// The pose at frame `frame` of the clip. Armed figures hold their gun arm up
// while running and lift and lower it in "fire_in" and "fire_out".
inline Pose PoseOf(const Clip& clip, int frame, bool armed) {
  const std::string name = clip.name;
  const float t = static_cast<float>(frame) / static_cast<float>(clip.frames);
  const float cycle = std::sin(2.0f * kPi * t);
  Pose pose;
  pose.phase = t;
  if (name == "run") {
    pose.legSwing = 0.6f * cycle;
    pose.leftRaise = -0.5f * cycle;
    pose.rightRaise = armed ? 0.9f : 0.5f * cycle;
    pose.lean = 0.18f;
    pose.bob = 0.06f * std::fabs(cycle);
  } else if (name == "melee1") {
    // Wind up over the head, strike at frame 6 (t 0.5), recover.
    pose.rightRaise = t < 0.35f ? 2.6f * SmoothStep(t / 0.35f) : 2.6f - 1.5f * SmoothStep((t - 0.35f) / 0.15f);
    if (t > 0.6f) {
      pose.rightRaise = 1.1f * (1.0f - SmoothStep((t - 0.6f) / 0.4f));
    }
    pose.lean = 0.35f * Bump(t, 0.5f, 0.4f);
  } else if (name == "melee2") {
    // Left at frame 7, right at frame 11.
    pose.leftRaise = 1.4f * Bump(t, 7.0f / 16.0f, 0.3f);
    pose.rightRaise = 1.4f * Bump(t, 11.0f / 16.0f, 0.3f);
    pose.lean = 0.3f * Bump(t, 0.56f, 0.45f);
  } else if (name == "fire_in") {
    pose.rightRaise = kAimRaise * SmoothStep(t / 0.8f);
    pose.lean = 0.05f;
  } else if (name == "fire") {
    pose.rightRaise = kAimRaise;
    pose.recoil = std::max(Bump(t, 3.0f / 8.0f, 0.2f), Bump(t, 6.0f / 8.0f, 0.2f));
    pose.lean = 0.05f - 0.05f * pose.recoil;
  } else if (name == "fire_out") {
    pose.rightRaise = kAimRaise * (1.0f - SmoothStep(t / 0.8f));
    pose.lean = 0.05f;
  } else if (name == "death1") {
    // Face down, the arms flung out ahead (straight over the head, so that
    // they lie flat once the body does).
    pose.fallForward = 0.5f * kPi * SmoothStep(t / 0.8f);
    pose.leftRaise = pose.rightRaise = kPi * SmoothStep(t / 0.6f);
  } else if (name == "death2") {
    pose.fallSide = 0.5f * kPi * SmoothStep(t / 0.8f);
    pose.legSwing = 0.3f * SmoothStep(t);
    pose.leftRaise = 1.0f * SmoothStep(t);
  }
  return pose;
}

// ---------------------------------------------------------------- figures

// The proportions and colours of a figure standing on two legs, hips at the
// origin.
struct Figure {
  float legLength;     // the kind's height
  Vec3 legHalf;
  float legX;          // each leg's distance from the middle
  float torsoHeight;
  Vec3 torsoHalf;      // x and y; z is half the torso's height
  float headHalf;
  float headForward;   // a hunched head sits ahead of the shoulders
  float armLength;
  float armHalf;
  float shoulderX;
  int skin;
  int cloth;
  int legs;
  int hands;
};

// Extras a kind adds to its figure.
enum FigureGear : int { kNoGear, kRifle, kArmGun, kBackBomb };

inline void AddFigure(Geometry& g, const Figure& f, FigureGear gear, const Pose& pose) {
  // The whole figure: bob, then the fall about the toes or the foot's edge.
  const Vec3 toes(0.0f, pose.fallForward >= 0.0f ? -f.torsoHalf.y : f.torsoHalf.y, -f.legLength);
  const Vec3 footEdge(f.legX + f.legHalf.x, 0.0f, -f.legLength);
  const Mat4 whole = MatrixTranslation(0.0f, 0.0f, pose.bob) * TurnAbout(MatrixRotationX(pose.fallForward), toes) *
                     TurnAbout(MatrixRotationY(pose.fallSide), footEdge);
  // Legs swing about the hips.
  for (int side = -1; side <= 1; side += 2) {
    const float swing = pose.legSwing * static_cast<float>(side);
    const Mat4 leg = TurnAbout(MatrixRotationX(swing), Vec3(side * f.legX, 0.0f, 0.0f)) * whole;
    AddPart(g, Vec3(side * f.legX, 0.0f, -f.legLength * 0.5f), Vec3(f.legHalf.x, f.legHalf.y, f.legLength * 0.5f),
            f.legs, leg);
    AddPart(g, Vec3(side * f.legX, -f.legHalf.y * 0.6f, -f.legLength + 0.06f),
            Vec3(f.legHalf.x * 1.1f, f.legHalf.y * 1.5f, 0.06f), f.hands, leg);
  }
  // The upper body leans about the hips.
  const Mat4 upper = MatrixRotationX(pose.lean) * whole;
  AddPart(g, Vec3(0.0f, 0.0f, f.torsoHeight * 0.5f), Vec3(f.torsoHalf.x, f.torsoHalf.y, f.torsoHeight * 0.5f),
          f.cloth, upper);
  const float headZ = f.torsoHeight + f.headHalf * 0.9f;
  AddPart(g, Vec3(0.0f, -f.headForward, headZ), Vec3(f.headHalf, f.headHalf, f.headHalf), f.skin, upper);
  const float shoulderZ = f.torsoHeight - f.armHalf;
  for (int side = -1; side <= 1; side += 2) {
    const float raise = side < 0 ? pose.leftRaise : pose.rightRaise;
    const Vec3 shoulder(side * f.shoulderX, 0.0f, shoulderZ);
    const Mat4 arm = TurnAbout(MatrixRotationX(-raise), shoulder) * upper;
    AddPart(g, shoulder + Vec3(0.0f, 0.0f, -f.armLength * 0.5f), Vec3(f.armHalf, f.armHalf, f.armLength * 0.5f),
            f.skin, arm);
    AddPart(g, shoulder + Vec3(0.0f, 0.0f, -f.armLength - f.armHalf), Vec3(f.armHalf, f.armHalf, f.armHalf) * 1.2f,
            f.hands, arm);
    if (side > 0 && (gear == kRifle || gear == kArmGun)) {
      // The gun lies along the forearm's end and points forward once the
      // arm is raised; the recoil pulls it back along its length.
      const float length = gear == kRifle ? 0.38f : 0.5f;
      const float thick = gear == kRifle ? 0.06f : 0.13f;
      const float back = 0.12f * pose.recoil;
      AddPart(g, shoulder + Vec3(0.0f, 0.0f, -f.armLength - length + back), Vec3(thick, thick * 1.4f, length),
              kGunMetal, arm);
      if (gear == kArmGun) {
        AddPart(g, shoulder + Vec3(0.0f, 0.0f, -f.armLength - 2.0f * length - 0.15f + back),
                Vec3(0.05f, 0.05f, 0.15f), kCybeDark, arm);
      }
    }
  }
  if (gear == kArmGun) {
    // A red visor across the face.
    AddPart(g, Vec3(0.0f, -f.headForward - f.headHalf - 0.01f, headZ + 0.03f), Vec3(f.headHalf * 0.8f, 0.02f, 0.04f),
            kCybeEye, upper);
  }
  if (gear == kRifle) {
    // A red bandana round the head.
    AddPart(g, Vec3(0.0f, -f.headForward, headZ + f.headHalf * 0.55f),
            Vec3(f.headHalf * 1.08f, f.headHalf * 1.08f, f.headHalf * 0.25f), kScavBandana, upper);
  }
  if (gear == kBackBomb) {
    // A drum on the back in black with yellow hoops; it swells as the fuse burns.
    const float swell = 1.0f + 0.25f * pose.recoil;
    const Vec3 drum(0.0f, f.torsoHalf.y + 0.28f, f.torsoHeight * 0.55f);
    AddPart(g, drum, Vec3(0.3f, 0.26f, 0.4f) * swell, kBoomerBomb, upper);
    for (float z : {-0.25f, 0.0f, 0.25f}) {
      AddPart(g, drum + Vec3(0.0f, 0.0f, z * swell), Vec3(0.31f, 0.27f, 0.05f) * swell, kBoomerHazard, upper);
    }
  }
}

// ---------------------------------------------------------------- the tank

// A small tank on two tracks, origin at its height: the tracks stand on the
// ground, the hull sits between them and the turret on top, its gun forward.
inline void AddTank(Geometry& g, float height, const Pose& pose, const std::string& clip) {
  const bool dying = clip == "death1" || clip == "death2";
  Mat4 whole = MatrixTranslation(0.0f, 0.0f, pose.bob);
  if (clip == "death2") {
    // Knocked onto one track.
    whole = TurnAbout(MatrixRotationY(0.45f * SmoothStep(pose.phase / 0.6f)), Vec3(1.0f, 0.0f, -height)) * whole;
  }
  if (clip == "melee1" || clip == "melee2") {
    // A lunge: the hull jerks forward and back.
    whole = MatrixTranslation(0.0f, -0.35f * Bump(pose.phase, 0.5f, 0.35f), 0.0f) * whole;
  }
  for (int side = -1; side <= 1; side += 2) {
    const float x = 0.75f * static_cast<float>(side);
    AddPart(g, Vec3(x, 0.0f, -height + 0.32f), Vec3(0.24f, 1.1f, 0.32f), kTankTrack, whole);
    // Cleats that travel along the track's side as it runs.
    const float travel = clip == "run" ? pose.phase : 0.0f;
    for (int k = 0; k < 5; ++k) {
      const float y = -1.0f + std::fmod(0.45f * static_cast<float>(k) + 0.45f * travel, 2.25f);
      AddPart(g, Vec3(x + 0.25f * static_cast<float>(side), y, -height + 0.32f), Vec3(0.02f, 0.06f, 0.28f),
              kGunMetal, whole);
    }
  }
  AddPart(g, Vec3(0.0f, 0.0f, -height + 0.62f), Vec3(0.52f, 1.0f, 0.28f), kTankHull, whole);
  // The turret: blown up and tipped over by the first death.
  Mat4 turret = whole;
  if (clip == "death1") {
    const float t = pose.phase;
    turret = TurnAbout(MatrixRotationX(-0.9f * SmoothStep(t / 0.5f)), Vec3(0.0f, 0.4f, -height + 0.9f)) *
             MatrixTranslation(0.0f, 0.3f * t, 1.4f * std::sin(kPi * std::min(t / 0.7f, 1.0f))) * whole;
  }
  const float turretZ = -height + 1.08f;
  AddPart(g, Vec3(0.0f, 0.1f, turretZ), Vec3(0.4f, 0.45f, 0.2f), kTankTurret, turret);
  // The gun rises a little to fire and kicks back with each shot.
  float elevation = 0.0f;
  if (clip == "fire_in") {
    elevation = 0.12f * SmoothStep(pose.phase / 0.8f);
  } else if (clip == "fire") {
    elevation = 0.12f;
  } else if (clip == "fire_out") {
    elevation = 0.12f * (1.0f - SmoothStep(pose.phase / 0.8f));
  }
  const Mat4 gun = TurnAbout(MatrixRotationX(-elevation), Vec3(0.0f, -0.3f, turretZ)) * turret;
  const float kick = 0.2f * pose.recoil;
  AddPart(g, Vec3(0.0f, -0.9f + kick, turretZ), Vec3(0.07f, 0.6f, 0.07f), kGunMetal, gun);
  if (!dying) {
    AddPart(g, Vec3(0.0f, 0.1f, turretZ + 0.24f), Vec3(0.15f, 0.15f, 0.05f), kTankHull, turret);
  }
}

// ---------------------------------------------------------------- the kinds

enum EnemyShape : int { kShapeFigure, kShapeTank };

struct EnemyModel {
  const char* name;
  float height;       // of the origin above the ground
  // The physics box: width (x), length (y), height (z). It reaches at least
  // 2 up, above the player's gun, whose rounds fly level at its height: the
  // little tank's and the exploder's stand above their low bodies.
  Vec3 box;
  float mass;
  EnemyShape shape;
  Figure figure;
  FigureGear gear;
};

// Slow and tough, long arms; fast and lean with a rifle; the tank; a cyborg
// with a gun for a forearm; a squat runner with a drum on its back.
inline const std::vector<EnemyModel>& EnemyKinds() {
  static const std::vector<EnemyModel> kinds = {
      {"mute", 1.1f, Vec3(1.3f, 0.8f, 2.5f), 0.5f, kShapeFigure,
       {1.1f, Vec3(0.17f, 0.17f, 0.0f), 0.25f, 1.0f, Vec3(0.45f, 0.3f, 0.0f), 0.22f, 0.22f, 1.15f, 0.14f, 0.6f,
        kMuteSkin, kMuteSkin, kMuteTrousers, kMuteDark},
       kNoGear},
      {"scav", 1.0f, Vec3(0.8f, 0.6f, 2.0f), 0.3f, kShapeFigure,
       {1.0f, Vec3(0.12f, 0.12f, 0.0f), 0.18f, 0.8f, Vec3(0.3f, 0.18f, 0.0f), 0.17f, 0.05f, 0.85f, 0.09f, 0.4f,
        kScavSkin, kScavCloth, kScavCloth, kGunMetal},
       kRifle},
      {"tankjr", 0.7f, Vec3(2.0f, 2.2f, 2.0f), 1.2f, kShapeTank, {}, kNoGear},
      {"cybe", 1.05f, Vec3(1.0f, 0.7f, 2.2f), 0.45f, kShapeFigure,
       {1.05f, Vec3(0.15f, 0.15f, 0.0f), 0.22f, 0.9f, Vec3(0.38f, 0.24f, 0.0f), 0.18f, 0.02f, 0.95f, 0.12f, 0.52f,
        kCybeMetal, kCybeMetal, kCybeDark, kCybeDark},
       kArmGun},
      {"boomer", 0.8f, Vec3(1.0f, 1.1f, 2.0f), 0.3f, kShapeFigure,
       {0.8f, Vec3(0.16f, 0.16f, 0.0f), 0.22f, 0.8f, Vec3(0.42f, 0.35f, 0.0f), 0.2f, 0.08f, 0.7f, 0.12f, 0.55f,
        kBoomerSkin, kBoomerBody, kBoomerBody, kBoomerSkin},
       kBackBomb},
  };
  return kinds;
}

inline AnimationFrameData MakeBodyFrame(const EnemyModel& kind, const Clip& clip, int frame) {
  Geometry g;
  const bool armed = kind.gear == kRifle || kind.gear == kArmGun;
  Pose pose = PoseOf(clip, frame, armed);
  if (kind.gear == kBackBomb && std::string(clip.name) == "melee1") {
    // The exploder lights its drum: both arms go up and the drum swells.
    pose.leftRaise = pose.rightRaise;
    pose.recoil = SmoothStep(pose.phase / 0.5f);
  }
  if (kind.shape == kShapeTank) {
    AddTank(g, kind.height, pose, clip.name);
  } else {
    AddFigure(g, kind.figure, kind.gear, pose);
  }
  return {std::move(g.vertices), std::move(g.indices)};
}

inline AnimationFrameData MakePlateFrame(const EnemyModel& kind) {
  Geometry g;
  AddPlate(g, 0.45f * std::max(kind.box.x, kind.box.y), -kind.height + 0.02f);
  return {std::move(g.vertices), std::move(g.indices)};
}

// A box shape record: sizes A (x), B (height, z), C (y); its z is the bottom.
inline ShapeRecord EnemyBox(const EnemyModel& kind, float massHundredths) {
  ShapeRecord shape;
  shape.kind = 0;
  shape.sizeA = kind.box.x;
  shape.sizeB = kind.box.z;
  shape.sizeC = kind.box.y;
  shape.position = Vec3(0.0f, 0.0f, -kind.height);
  shape.mass = massHundredths;
  return shape;
}

// The frame file of one animation: the root with the physics and the plate,
// the body with the figure.
inline FrameFile MakeEnemyFrames(const EnemyModel& kind, const Clip& clip) {
  FrameFile file;
  AnimatedNode& root = file.root;
  root.name = kind.name;
  root.physics = EnemyBox(kind, kind.mass * 100.0f);
  root.shapes.push_back(root.physics);
  // A bounding record with a mass above 0 is the box that culls the model.
  root.bounding = EnemyBox(kind, 1.0f);
  root.bounding.sizeC = std::max(kind.box.x, kind.box.y) * 1.6f;
  root.bounding.sizeA = root.bounding.sizeC;
  const float units = clip.frameSeconds / kFrameTimeUnit;
  root.animation.frameTimeUnits = units;
  AnimatedNode body;
  body.name = "body";
  body.animation.frameTimeUnits = units;
  for (int i = 0; i < clip.frames; ++i) {
    root.animation.frames.push_back(MakePlateFrame(kind));
    body.animation.frames.push_back(MakeBodyFrame(kind, clip, i));
  }
  root.children.push_back(std::move(body));
  return file;
}

inline std::string FrameFileName(const EnemyModel& kind, const Clip& clip) {
  return std::string(kind.name) + "_" + clip.name + ".frm";
}

// Every kind's frame files into <dataFolder>/Meshes and the palette into
// <dataFolder>/Textures.
inline bool WriteEnemies(const std::string& dataFolder, const char* tool) {
  const std::filesystem::path meshes = std::filesystem::path(dataFolder) / "Meshes";
  const std::filesystem::path textures = std::filesystem::path(dataFolder) / "Textures";
  std::error_code error;
  std::filesystem::create_directories(meshes, error);
  std::filesystem::create_directories(textures, error);
  for (const EnemyModel& kind : EnemyKinds()) {
    for (const Clip& clip : kClips) {
      const std::string path = (meshes / FrameFileName(kind, clip)).string();
      if (!SaveBinaryFile(path, WriteFrameFile(MakeEnemyFrames(kind, clip)))) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
      }
    }
  }
  return PaintTga(textures.string(), kPaletteTexture, kPaletteSize, kPaletteSize, PaintPalette, tool);
}

}  // namespace enemy_models
