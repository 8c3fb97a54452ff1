#pragma once
// The demo car's texture, demo_car.tga: an atlas of the car's parts (olive
// armour, dark steel front and bumper, lamps, gun, tread and wheel faces)
// laid out as tools/texgen/CarAtlas.h says.
#include <cstdint>

// Paints texel (x, y) of the car_atlas::kSize square texture as RGBA.
void PaintCarTexture(int x, int y, uint8_t* rgba);
