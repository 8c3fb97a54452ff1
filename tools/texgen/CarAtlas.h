#pragma once
// Where each part of the demo car finds its picture in demo_car.tga. The
// texture tool paints these rectangles and the model tool points the car's
// faces at them, so both read this one table.
//
// The pictures of long faces (the hull's sides and top, the turret's, the
// gun's) run along the car with the car's front at their left edge; the
// front, back and lens pictures stand upright as seen from outside.

namespace car_atlas {

// The texture is kSize x kSize texels.
constexpr int kSize = 256;

// Round each region the painter repeats the region's edge texels this far,
// so that filtering and the smaller mipmap levels take no colour from a
// neighbouring region. Regions therefore keep twice this apart.
constexpr int kGutter = 4;

// A rectangle of texels, rows counted from the image's top.
struct Region {
  int x;
  int y;
  int width;
  int height;
};

// Sizes follow the faces' proportions, so the pictures are not stretched.
// The hull's sides (4.25 x 1 units), top (4.25 long x 1.9 wide), back and
// front (1.9 x 1), all olive armour but the dark steel front.
constexpr Region kHullSide{4, 100, 152, 36};
constexpr Region kHullTop{4, 4, 196, 88};
constexpr Region kHullRear{4, 144, 76, 40};
constexpr Region kHullFront{88, 144, 68, 36};
// The turret: its top (1.58 long x 1.33 wide), sides and front with the gun's
// mantlet (1.33 x 0.5).
constexpr Region kTurretTop{4, 192, 72, 60};
constexpr Region kTurretSide{84, 192, 84, 26};
constexpr Region kTurretFront{164, 100, 48, 18};
// The gun barrel, muzzle at the left.
constexpr Region kBarrel{208, 80, 40, 12};
// A headlight's lens.
constexpr Region kHeadlight{208, 52, 40, 20};
// The bumper's face, hazard stripes in a steel frame.
constexpr Region kBumper{84, 228, 96, 20};
// Plain dark steel for the faces nobody looks at closely: the bumper's and
// headlights' other faces and the underside.
constexpr Region kSteel{188, 228, 64, 24};
// One block of tyre tread, across the tyre's width from left to right and
// along its rolling from top to bottom; the tread repeats it round the rim.
constexpr Region kTread{208, 4, 40, 40};
// A wheel seen from the side: a disc filling the square, tyre round a hub.
constexpr Region kWheelFace{176, 144, 76, 76};

// Every region, for checking the layout.
constexpr Region kAllRegions[] = {kHullSide, kHullTop,   kHullRear, kHullFront, kTurretTop, kTurretSide, kTurretFront,
                                  kBarrel,   kHeadlight, kBumper,   kSteel,     kTread,     kWheelFace};

}  // namespace car_atlas
