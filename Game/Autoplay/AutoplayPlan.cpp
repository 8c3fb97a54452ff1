/*
 * Turns an autoplay plan, one step per line, into a list of AutoplayStep. ParseAutoplayPlan walks
 * the lines, and SplitWords breaks each one into words, honouring double quotes and "#" comments.
 * StepReader then strips a trailing "timeout <seconds>" and dispatches on the first word to a
 * per-verb reader that checks the word count and fills the step's fields. Each step also keeps its
 * line number and a text rebuilt from its words. The first error stops the parse with the line
 * number and the reason, and leaves the caller's steps untouched.
 */
#include "Game/Autoplay/AutoplayPlan.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Core/Tokenizer.h"
#include "Input/KeyNames.h"
#include "Platform/FileSystem.h"
#include "Platform/TextCodec.h"

namespace {

// Splits a line into words; a "#" outside quotes ends it. False with the
// reason for an unclosed quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    // A carriage return counts as a blank, so lines ending in CR LF read the same as lines ending
    // in LF.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    if (c == '#') {
      break;
    }
    std::string word;
    // A quoted word runs to the next lone quote, and a doubled quote inside stands for one, so
    // "a""b" reads as a"b. Text right after the closing quote starts a new word, so "ab"cd gives
    // ab and cd.
    if (c == '"') {
      bool closed = false;
      for (++at; at < line.size(); ++at) {
        if (line[at] != '"') {
          word += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
          word += '"';
          ++at;
        } else {
          closed = true;
          ++at;
          break;
        }
      }
      if (!closed) {
        error = "a quote is not closed";
        return false;
      }
    } else {
      // An unquoted word also stops at '#' and '"': ab#c gives ab and ends the line, and ab"c"
      // gives ab then c.
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r' && line[at] != '#' &&
             line[at] != '"') {
        word += line[at++];
      }
    }
    // A pair of quotes with nothing between them pushes an empty word, which some readers reject
    // where they need a name.
    words.push_back(word);
  }
  return true;
}

bool ReadDouble(const std::string& word, double& value) {
  const char* end = word.data() + word.size();
  // from_chars reads the "C" form whatever the locale and takes no leading '+' or blanks; stop ==
  // end rejects trailing text, and isfinite rejects "inf" and "nan".
  const auto [stop, failure] = std::from_chars(word.data(), end, value);
  return failure == std::errc() && stop == end && std::isfinite(value);
}

bool ReadCount(const std::string& word, int& value) {
  const char* end = word.data() + word.size();
  // A count too large for int fails with result_out_of_range.
  const auto [stop, failure] = std::from_chars(word.data(), end, value);
  return failure == std::errc() && stop == end;
}

// Reads one line's words into a step; false with the reason.
class StepReader {
 public:
  // The words are held as a copy because TakeTimeout shortens them; the step is filled in place.
  StepReader(std::vector<std::string> words, AutoplayStep& step) : words(std::move(words)), step(step) {}

  bool Read(std::string& error) {
    const std::string& verb = words[0];
    // The timeout comes off first, so each verb's reader counts only its own words.
    if (!TakeTimeout(error)) {
      return false;
    }
    if (verb == "click") {
      return ReadClick(error);
    }
    if (verb == "type") {
      return ReadType(error);
    }
    if (verb == "press" || verb == "hold" || verb == "release") {
      step.kind = verb == "press" ? AutoplayStep::Kind::Press
                                  : (verb == "hold" ? AutoplayStep::Kind::Hold : AutoplayStep::Kind::Release);
      return ReadKey(error);
    }
    if (verb == "wait") {
      return ReadWait(error);
    }
    // "drive to" is tested before a plain "drive": "drive to 10 -5" is exactly four words with x
    // at index 2, and it waits with AUTOPLAY_WAIT_TIMEOUT by default rather than
    // AUTOPLAY_DRIVE_TIMEOUT.
    if (verb == "drive" && words.size() >= 2 && words[1] == "to") {
      step.kind = AutoplayStep::Kind::DriveTo;
      step.timeout = timeoutGiven ? timeout : AUTOPLAY_WAIT_TIMEOUT;
      return Count(4, 4, "drive to takes a point: x and y", error) && ReadPoint(2, error);
    }
    if (verb == "drive") {
      step.kind = AutoplayStep::Kind::Drive;
      step.timeout = timeoutGiven ? timeout : AUTOPLAY_DRIVE_TIMEOUT;
      return Count(1, 1, "drive takes no words but a timeout, or \"to\" and a point", error);
    }
    if (verb == "aim") {
      step.kind = AutoplayStep::Kind::Aim;
      step.timeout = timeoutGiven ? timeout : AUTOPLAY_CLICK_TIMEOUT;
      // "aim 3 4" holds its point at index 1.
      return Count(3, 3, "aim takes a point: x and y", error) && ReadPoint(1, error);
    }
    error = "\"" + verb + "\" is no step (click, type, press, hold, release, wait, drive, aim)";
    return false;
  }

 private:
  // "timeout <seconds>" at the end of the line, for the steps that wait.
  bool TakeTimeout(std::string& error) {
    // For "wait screen menu timeout 30", n is 5 and words[3] is "timeout", so the timeout becomes
    // 30 and the words shrink to "wait screen menu". A "timeout" word anywhere else stays an
    // ordinary word.
    const size_t n = words.size();
    if (n >= 2 && words[n - 2] == "timeout") {
      if (!ReadDouble(words[n - 1], timeout) || timeout <= 0.0) {
        error = "the timeout \"" + words[n - 1] + "\" is not a number of seconds above 0";
        return false;
      }
      timeoutGiven = true;
      words.resize(n - 2);
    } else if (n >= 1 && words[n - 1] == "timeout") {
      error = "the timeout has no number of seconds";
      return false;
    }
    return true;
  }

  bool Count(size_t least, size_t most, const char* usage, std::string& error) const {
    // Both bounds are inclusive; equal bounds demand an exact count.
    if (words.size() < least || words.size() > most) {
      error = usage;
      return false;
    }
    return true;
  }

  // The point of the ground whose x is the word at first.
  bool ReadPoint(size_t first, std::string& error) {
    double x = 0.0;
    double y = 0.0;
    if (!ReadDouble(words[first], x) || !ReadDouble(words[first + 1], y)) {
      error = "\"" + words[first] + " " + words[first + 1] + "\" is not a point (two numbers)";
      return false;
    }
    step.x = static_cast<float>(x);
    step.y = static_cast<float>(y);
    return true;
  }

  bool NoTimeout(std::string& error) const {
    if (timeoutGiven) {
      // Steps that finish on their own (type, press, hold, release, wait frames, wait seconds)
      // call this to refuse a timeout.
      error = "only click, wait screen, wait command, wait log, drive and aim take a timeout";
      return false;
    }
    return true;
  }

  bool ReadClick(std::string& error) {
    step.kind = AutoplayStep::Kind::Click;
    step.timeout = timeoutGiven ? timeout : AUTOPLAY_CLICK_TIMEOUT;
    if (!Count(2, 3, "click takes a button and, if wanted, its screen", error)) {
      return false;
    }
    step.name = words[1];
    // The screen is optional and left empty when absent.
    step.screen = words.size() > 2 ? words[2] : "";
    if (step.name.empty()) {
      error = "click names no button";
      return false;
    }
    return true;
  }

  bool ReadType(std::string& error) {
    step.kind = AutoplayStep::Kind::Type;
    if (!NoTimeout(error) || !Count(2, 2, "type takes one text (in quotes when it holds spaces)", error)) {
      return false;
    }
    // If converting back does not give the same UTF-8, the text held a character the code page
    // lost.
    step.name = Utf8ToCp1251(words[1]);
    if (Cp1251ToUtf8(step.name) != words[1]) {
      error = "the text holds characters the game's code page has no place for";
      return false;
    }
    if (step.name.empty()) {
      error = "type has an empty text";
      return false;
    }
    return true;
  }

  bool ReadKey(std::string& error) {
    if (!NoTimeout(error)) {
      return false;
    }
    // "action <name>" must be exactly three words; otherwise one key name, and FindKeyCode giving
    // 0 or less marks it unknown.
    if (words.size() == 3 && words[1] == "action") {
      step.action = words[2];
      if (step.action.empty()) {
        error = "the action has no name";
        return false;
      }
      return true;
    }
    if (!Count(2, 2, "a key is one key name (in quotes when it holds a space) or \"action <name>\"", error)) {
      return false;
    }
    step.keyCode = FindKeyCode(words[1]);
    if (step.keyCode <= 0) {
      error = "\"" + words[1] + "\" is no key name";
      return false;
    }
    return true;
  }

  bool ReadWait(std::string& error) {
    if (words.size() >= 2 && words[1] == "screen") {
      step.kind = AutoplayStep::Kind::WaitScreen;
      step.timeout = timeoutGiven ? timeout : AUTOPLAY_WAIT_TIMEOUT;
      if (!Count(3, 3, "wait screen takes one screen name", error)) {
        return false;
      }
      step.name = words[2];
      return true;
    }
    if (words.size() >= 2 && words[1] == "command") {
      step.kind = AutoplayStep::Kind::WaitCommand;
      step.timeout = timeoutGiven ? timeout : AUTOPLAY_WAIT_TIMEOUT;
      if (!Count(4, 5, "wait command takes a script, a command and, if wanted, its parameter text", error)) {
        return false;
      }
      step.script = words[2];
      step.command = words[3];
      // A fifth word asks for the parameters to match, even an empty one written as "", so wait
      // command s c "" matches only empty parameters, while leaving it out matches any.
      step.matchParams = words.size() == 5;
      step.params = step.matchParams ? words[4] : "";
      return true;
    }
    if (words.size() >= 2 && words[1] == "log") {
      step.kind = AutoplayStep::Kind::WaitLog;
      step.timeout = timeoutGiven ? timeout : AUTOPLAY_WAIT_TIMEOUT;
      if (!Count(3, 3, "wait log takes one text (in quotes when it holds spaces)", error)) {
        return false;
      }
      step.name = words[2];
      if (step.name.empty()) {
        error = "wait log has an empty text";
        return false;
      }
      return true;
    }
    if (!NoTimeout(error) || !Count(3, 3, "wait takes a number and \"frames\" or \"seconds\"", error)) {
      return false;
    }
    const std::string& unit = words[2];
    // Singular and plural are both accepted.
    if (unit == "frames" || unit == "frame") {
      step.kind = AutoplayStep::Kind::WaitFrames;
      // ReadCount refuses fractions, so "wait 1.5 frames" fails; "wait 0 frames" fails the check
      // above 0.
      if (!ReadCount(words[1], step.frames) || step.frames <= 0) {
        error = "\"" + words[1] + "\" is not a whole number of frames above 0";
        return false;
      }
      return true;
    }
    if (unit == "seconds" || unit == "second") {
      step.kind = AutoplayStep::Kind::WaitSeconds;
      if (!ReadDouble(words[1], step.seconds) || step.seconds <= 0.0) {
        error = "\"" + words[1] + "\" is not a number of seconds above 0";
        return false;
      }
      return true;
    }
    error = "\"" + unit + "\" is no unit of waiting (frames, seconds), nor is \"" + words[1] +
            "\" a thing to wait for (screen, command, log)";
    return false;
  }

  std::vector<std::string> words;
  AutoplayStep& step;
  double timeout = 0.0;
  bool timeoutGiven = false;
};

}  // namespace

bool ParseAutoplayPlan(const std::string& text, std::vector<AutoplayStep>& steps, std::string& error) {
  std::vector<AutoplayStep> read;
  int lineNumber = 0;
  size_t start = 0;
  // Using <= makes a text ending in a newline, or an empty text, yield one last empty line, which
  // is skipped below.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string line = text.substr(start, end - start);
    // On the last line end + 1 passes text.size(), which ends the loop.
    start = end + 1;
    ++lineNumber;

    std::vector<std::string> words;
    std::string reason;
    if (!SplitWords(line, words, reason)) {
      error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
    if (words.empty()) {
      continue;
    }
    AutoplayStep step;
    step.line = lineNumber;
    for (const std::string& word : words) {
      // The line is rebuilt as words joined by single spaces, with an empty word written as "" and
      // QuoteToken quoting any word that holds a space or a quote. Comments and extra blanks drop
      // out, so click  "OK button"  # x gives click "OK button".
      step.text += (step.text.empty() ? "" : " ") + (word.empty() ? "\"\"" : QuoteToken(word, " "));
    }
    if (!StepReader(words, step).Read(reason)) {
      error = "line " + std::to_string(lineNumber) + ": " + reason;
      return false;
    }
    read.push_back(step);
  }
  // A plan of only blank and comment lines is an error.
  if (read.empty()) {
    error = "the plan has no step";
    return false;
  }
  // The caller's steps are replaced only when every line has been read.
  steps = std::move(read);
  return true;
}

bool LoadAutoplayPlan(const std::string& path, std::vector<AutoplayStep>& steps, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, bytes)) {
    error = "the plan cannot be read";
    return false;
  }
  // The file's bytes become the text unchanged.
  return ParseAutoplayPlan(std::string(bytes.begin(), bytes.end()), steps, error);
}
