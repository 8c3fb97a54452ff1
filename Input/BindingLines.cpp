/*
 * Reads and writes the semicolon-separated lines of a bindings file, and repairs a player's lines
 * against the game's default lines. ReadBindingLines splits each line into action, text and key
 * name, and flags lines that are incomplete. ReadDefaultBindings keeps only the complete default
 * lines whose key name FindKeyCode knows. MendBindings takes both lists and returns one list:
 * broken lines or lines with an unknown key get default keys, lost actions are inserted in default
 * order, and any default key already held by an untouched player line is cleared. WriteBindingLine
 * produces lines in the form the reader splits.
 */
#include "Input/BindingLines.h"

#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "Input/KeyNames.h"

namespace {

// Reading and writing both use this separator, so a written line splits back at the same place.
constexpr const char* kBindingSeparator = ";";

// A linear search that returns the first line with that action, so with duplicate actions only the
// first counts. The pointer points into the vector and is invalid after any insertion into it.
const BindingLine* FindLine(const std::vector<BindingLine>& lines, const std::string& action) {
  for (const BindingLine& line : lines) {
    if (line.action == action) {
      return &line;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<BindingLine> ReadBindingLines(const uint8_t* data, size_t size) {
  std::vector<BindingLine> lines;
  CPLineReader reader(data, size);
  std::string line;
  while (reader.ReadLine(line)) {
    CPTokenizer tokenizer(line, kBindingSeparator, true);
    BindingLine binding;
    // The && chain stops at the first missing token. A line with one or two fields is then not
    // whole, and its later fields keep their empty defaults.
    const bool whole = tokenizer.NextToken(binding.action) && tokenizer.NextToken(binding.text) &&
                       tokenizer.NextToken(binding.keyName);
    // Text may be empty; only the action and the key name must be present. Broken lines are still
    // kept so that MendBindings can replace them by action.
    binding.broken = !whole || binding.action.empty() || binding.keyName.empty();
    lines.push_back(std::move(binding));
  }
  return lines;
}

std::string WriteBindingLine(const std::string& action, const std::string& text, const std::string& keyName) {
  std::string first = QuoteLineField(action, kBindingSeparator);
  const bool bracketed = !action.empty() && action[0] == '[';
  // A leading '[' or a byte-order mark at the start would be taken differently by the line reader,
  // so such an action gets quotes of its own.
  const bool markBytes = ByteOrderMarkLength(reinterpret_cast<const uint8_t*>(action.data()), action.size()) > 0;
  // Comparing with the input tells whether QuoteLineField returned the action unchanged; only then
  // are the extra quotes added.
  if (first == action && (bracketed || markBytes)) {
    // Nothing in it needs doubling: it would have been quoted already.
    first = "\"" + action + "\"";
  }
  // Every line has exactly three fields and ends in CR LF.
  return first + kBindingSeparator + QuoteLineField(text, kBindingSeparator) + kBindingSeparator +
         QuoteLineField(keyName, kBindingSeparator) + "\r\n";
}

std::vector<BindingLine> ReadDefaultBindings() {
  std::vector<BindingLine> defaults;
  CPFile file(kDefaultBindingsFile, false);
  // A missing or unreadable defaults file yields an empty list, which MendBindings treats as
  // having no game actions at all.
  if (FAILED(file.Load())) {
    return defaults;
  }
  for (BindingLine& line : ReadBindingLines(file.GetData(), file.GetSize())) {
    // Defaults whose key name is not in the table are dropped, so every default key stays usable
    // as a fallback.
    if (!line.broken && FindKeyCode(line.keyName) >= 0) {
      defaults.push_back(std::move(line));
    }
  }
  return defaults;
}

// Works in three passes. First it filters and repairs each player line against its default, then
// it inserts the default actions the player lost, then it clears repaired or inserted keys that
// collide with an untouched player line. fromDefaults runs index for index beside mended and marks
// the entries whose key came from a default.
std::vector<BindingLine> MendBindings(std::vector<BindingLine> lines, const std::vector<BindingLine>& defaults,
                                      const std::string& path) {
  std::vector<BindingLine> mended;
  std::vector<bool> fromDefaults;
  for (BindingLine& line : lines) {
    const BindingLine* fallback = FindLine(defaults, line.action);
    bool changed = true;
    // This check runs before the unknown-action check, so a broken line without a default is
    // logged as broken even when defaults exist.
    if (line.broken && fallback == nullptr) {
      LOG_PRINT(0, "%s: the broken line of \"%s\" is left out\n", path.c_str(), line.action.c_str());
      continue;
    }
    // With no defaults at all, every whole line passes unchanged, including lines with unknown key
    // names.
    if (fallback == nullptr && !defaults.empty()) {
      LOG_PRINT(0, "%s: \"%s\" is no action of the game; its line is left out\n", path.c_str(),
                line.action.c_str());
      continue;
    }
    if (line.broken) {
      LOG_PRINT(0, "%s: the line of %s is broken; it takes its default key %s\n", path.c_str(),
                line.action.c_str(), fallback->keyName.c_str());
      line = *fallback;
    } else if (fallback != nullptr && FindKeyCode(line.keyName) < 0) {
      LOG_PRINT(0, "%s: %s names no key (\"%s\"); it takes its default key %s\n", path.c_str(),
                line.action.c_str(), line.keyName.c_str(), fallback->keyName.c_str());
      line.keyName = fallback->keyName;
    } else {
      changed = false;
    }
    mended.push_back(std::move(line));
    fromDefaults.push_back(changed);
  }
  // Defaults are walked in order, so each missing action can find its predecessors, including
  // those inserted earlier in this loop.
  for (size_t i = 0; i < defaults.size(); ++i) {
    if (FindLine(mended, defaults[i].action) != nullptr) {
      continue;
    }
    LOG_PRINT(0, "%s: %s was missing; it takes its default key %s\n", path.c_str(), defaults[i].action.c_str(),
              defaults[i].keyName.c_str());
    // Right after the action the game's order puts before it, or first.
    size_t place = 0;
    // Searches backwards from the nearest earlier default until one is found in mended; place
    // stays 0 when none is. Example: defaults A,B,C and player C,A. Missing B finds A at index 1,
    // so B goes to index 2, giving C,A,B.
    for (size_t j = i; j > 0 && place == 0; --j) {
      for (size_t k = 0; k < mended.size(); ++k) {
        if (mended[k].action == defaults[j - 1].action) {
          place = k + 1;
          break;
        }
      }
    }
    mended.insert(mended.begin() + static_cast<std::ptrdiff_t>(place), defaults[i]);
    // Kept in step with mended so that the indices of the last pass still match.
    fromDefaults.insert(fromDefaults.begin() + static_cast<std::ptrdiff_t>(place), true);
  }
  for (size_t i = 0; i < mended.size(); ++i) {
    // Only entries keyed from a default are checked, and one already cleared to code 0's name
    // cannot collide.
    if (!fromDefaults[i] || mended[i].keyName == GetKeyName(0)) {
      continue;
    }
    for (size_t k = 0; k < mended.size(); ++k) {
      // Only untouched player lines take precedence, so two default-keyed entries that share a key
      // both keep it.
      if (!fromDefaults[k] && mended[k].keyName == mended[i].keyName) {
        LOG_PRINT(0, "%s: %s is held by %s, so %s has no key\n", path.c_str(), mended[i].keyName.c_str(),
                  mended[k].action.c_str(), mended[i].action.c_str());
        // Code 0's name marks the action as keyless; the check above then skips it by comparing
        // with the same name.
        mended[i].keyName = GetKeyName(0);
        break;
      }
    }
  }
  return mended;
}
