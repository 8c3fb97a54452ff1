/*
 * Turns a command name and its parameter text into the record queued for a script.
 */
#include "Script/ScriptCommand.h"

#include "Core/Tokenizer.h"

std::vector<std::string> SplitCommandParams(const std::string& text) {
  std::vector<std::string> params;
  // Empty text gives no fields rather than one empty field.
  if (text.empty()) {
    return params;
  }
  CPTokenizer tokenizer(text, ",", true);
  std::string token;
  while (tokenizer.NextToken(token)) {
    params.push_back(token);
  }
  return params;
}

ScriptCommand MakeScriptCommand(const std::string& command, const std::string& params) {
  return ScriptCommand{command, SplitCommandParams(params)};
}
