#pragma once
// The lines of a bindings file ("Actions.cfg") as read, the game's own
// bindings, and the mending of a damaged file from them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The game's own bindings, in the form of "Actions.cfg".
constexpr const char* kDefaultBindingsFile = "Data\\DefaultActions.cfg";

// One line of a bindings file: action name, the text kept with it, key name.
struct BindingLine {
  std::string action;
  std::string text;
  std::string keyName;
  // Fewer than three fields, an empty action or an empty key name: what a
  // file cut short or a careless edit leaves.
  bool broken = false;
};

// The lines of a file's bytes, comments and empty lines left out, each split
// at ";" with double quotes grouping.
std::vector<BindingLine> ReadBindingLines(const uint8_t* data, size_t size);

// The line "action;text;key\r\n" that ReadBindingLines reads back as the
// same three fields: each field quoted where the tokenizer or the line
// reader needs it (QuoteLineField), and the action also where the line
// reader would take the line for a section header ("[..." with a key "]")
// or the first bytes for a byte-order mark.
std::string WriteBindingLine(const std::string& action, const std::string& text, const std::string& keyName);

// The game's own bindings from kDefaultBindingsFile: every action it has, in
// its order, each with its key. Only whole lines with a key the table knows
// count; none when the file is missing.
std::vector<BindingLine> ReadDefaultBindings();

// Mends the player's lines with the game's bindings: a broken line of an
// action the game has becomes its default line, a key name the table lacks
// gives way to the default key, and an action the file lost comes back with
// its default line in the place the game's order gives it. A default key
// that one of the player's own lines holds stays with that line, and the
// mended action has none. A line of an action the game does not have is
// left out: no script sends or asks for it, and a damaged file makes such
// lines of its junk. Without the game's bindings (none given) nothing tells
// the game's actions apart, and only broken lines are left out. Each change
// is logged under the path.
std::vector<BindingLine> MendBindings(std::vector<BindingLine> lines, const std::vector<BindingLine>& defaults,
                                      const std::string& path);
