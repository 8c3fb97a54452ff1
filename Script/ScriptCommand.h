#pragma once
// The command record queued for a script.
#include <string>
#include <vector>

struct ScriptCommand {
  std::string command;
  // The parameter text split at ","; empty when the text was empty.
  std::vector<std::string> params;
};

// Splits a parameter text at "," with double-quote grouping (a quoted part
// keeps its commas and loses its quotes); fields are trimmed.
std::vector<std::string> SplitCommandParams(const std::string& text);

ScriptCommand MakeScriptCommand(const std::string& command, const std::string& params);
