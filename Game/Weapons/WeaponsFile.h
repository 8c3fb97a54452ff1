#pragma once
// "Data\weapons.dat": one shot definition a line.
//
// A line is a name, a type word and the parameter text, separated by blanks
// (double quotes group). Every token after the type belongs to the parameter
// text, joined with nothing between them, so blanks in it vanish unless they
// are quoted. The parameter text is then split at ";" (double quotes group
// again) into the list a shot class reads. A line holding "//" anywhere is a
// comment, whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WeaponsLine {
  std::string name;    // the key under which the shot is fired and pooled
  std::string type;    // the shot class
  std::string params;  // the parameter text, blanks joined away
  std::string text;    // the line as read, for messages
};

// One line of the file.
WeaponsLine ParseWeaponsLine(const std::string& line);
// Every definition of the file's text, in file order.
std::vector<WeaponsLine> ReadWeaponsFile(const uint8_t* data, size_t size);
// The parameter text as the list a shot class reads.
std::vector<std::string> SplitShotParams(const std::string& text);

// The line that reads back as this name, type and parameter list, quoting
// what needs it. False (and no line) for what no line can carry: a field
// with a line break, a comment mark ("//", "/*", "*/"), or blanks at its
// ends (fields are trimmed when read; a field of one blank is kept).
bool WriteWeaponsLine(const std::string& name, const std::string& type, const std::vector<std::string>& params,
                      std::string& line);
