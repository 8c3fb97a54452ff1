#pragma once
// A level source: the text a level's author edits, one statement a line.
//
//   # a comment (also after the statements, from "#" on)
//   size <x> <y>                       the level's size in units
//   sun <dx> <dy> <dz> <r> <g> <b>     the way the sunlight falls and its
//                                      colour (0 to 255 each)
//   <name> <x> <y> <z> <heading>       an object: its name as the game reads
//                                      it, its place and its turn about the
//                                      up axis in degrees
//
// The names carry their meaning in the game: "player" is the car's start,
// "chk<number>_..." a checkpoint, "src_<key>" an enemy source point, any
// other name the model "<name without trailing digits>.rdf".
#include <string>

#include "Game/World/LevelFile.h"

// The level file that a source describes: the sun and the rotations stored
// so that loading gives back what the author wrote. False with the line and
// the reason when a line cannot be read or the size is missing.
bool ParseLevelSource(const std::string& text, LevelFileData& out, std::string& error);
