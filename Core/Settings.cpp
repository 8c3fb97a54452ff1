#include "Core/Settings.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <limits>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Platform/FileSystem.h"

int screenWidth = 640;
int screenHeight = 480;
int screenBPP = 16;
int fullScreen = 0;
int statistic = 0;
int bboxes = 0;
int channels = 2;
int frequency = 22050;
int bitrate = 8;
float soundVolume = 0.5f;
float musicVolume = 0.5f;
float mouse = 0.0f;
float brightness = 0.5f;
int difficulty = 0;

namespace {

// White space as a default text stream skips it.
bool IsStreamSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The longest prefix of the text (after leading white space) that reads as a
// decimal floating-point number: sign, digits, point, digits, exponent. Words
// such as "inf" or "nan" and hexadecimal forms are not numbers here, so a
// setting can never become infinite or NaN from its file.
std::string FloatPrefix(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsStreamSpace(text[i])) {
    ++i;
  }
  const size_t begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    ++i;
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) {
    return std::string();
  }
  // The exponent counts only when at least one digit follows it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) {
        ++j;
      }
      i = j;
    }
  }
  return text.substr(begin, i - begin);
}

int SaturatedInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int ReadNumber(const std::string& text, int) { return ParseInt(text.c_str()); }

float ReadNumber(const std::string& text, float) {
  const std::string prefix = FloatPrefix(text);
  if (prefix.empty()) {
    return 0.0f;
  }
  // Too large for a float reads as the largest float, as a text stream does.
  const double value = ParseDouble(prefix.c_str());
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// Int arithmetic saturates rather than overflowing.
int Sum(int a, int b) { return SaturatedInt(static_cast<int64_t>(a) + b); }
int Difference(int a, int b) { return SaturatedInt(static_cast<int64_t>(a) - b); }
float Sum(float a, float b) { return a + b; }
float Difference(float a, float b) { return a - b; }

std::string WriteNumber(int value) {
  char buffer[16] = {};
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

// to_chars never looks at the locale; "general" with precision 6 is "%g".
std::string WriteNumber(float value) {
  char buffer[64] = {};
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

bool AnyValue(double) { return true; }
// The game's screens are laid out for 640 x 480: a smaller window cuts off
// their buttons (the shop's Start among them).
bool ScreenWidthValue(double value) { return value >= 640 && value <= 16384; }
bool ScreenHeightValue(double value) { return value >= 480 && value <= 16384; }
bool DepthValue(double value) { return value == 16 || value == 32; }
bool FrequencyValue(double value) { return value >= 8000 && value <= 192000; }
bool UnitValue(double value) { return value >= 0.0 && value <= 1.0; }
// Below the least brightness nothing is seen (a word such as "inf" in the
// file reads as 0). Compared as the float the setting holds, so that the
// least itself, written as "0.05", reads back as kept.
bool BrightnessValue(double value) { return static_cast<float>(value) >= kLeastBrightness; }
// The mouse setting adds to a speed of 1: at -1 or below the cursor stops
// or runs backwards, and no menu can then be reached to mend it.
bool MouseValue(double value) { return value > -1.0; }

// Every setting in registration order, with its variable, its default and
// what its value can mean. A value read from the file that means nothing (a
// screen 100000 pixels wide, a depth of 24) would keep the game from
// starting, so it gives way to the default.
struct SettingRule {
  const char* key;
  int* intVariable;
  float* floatVariable;
  const char* defaultText;
  bool (*valid)(double value);
};

const SettingRule kRules[] = {
    {"screenWidth", &screenWidth, nullptr, "640", ScreenWidthValue},
    {"screenHeight", &screenHeight, nullptr, "480", ScreenHeightValue},
    {"screenBPP", &screenBPP, nullptr, "16", DepthValue},
    {"fullScreen", &fullScreen, nullptr, "0", AnyValue},
    {"statistic", &statistic, nullptr, "0", AnyValue},
    {"bboxes", &bboxes, nullptr, "0", AnyValue},
    {"channels", &channels, nullptr, "2", AnyValue},
    {"frequency", &frequency, nullptr, "22050", FrequencyValue},
    {"bitrate", &bitrate, nullptr, "8", AnyValue},
    {"soundVolume", nullptr, &soundVolume, "0.5", UnitValue},
    {"musicVolume", nullptr, &musicVolume, "0.5", UnitValue},
    {"mouse", nullptr, &mouse, "0", MouseValue},
    {"brightness", nullptr, &brightness, "0.5", BrightnessValue},
    {"difficulty", &difficulty, nullptr, "0", AnyValue},
};

const SettingRule* FindRule(const std::string& key) {
  for (const SettingRule& rule : kRules) {
    if (key == rule.key) {
      return &rule;
    }
  }
  return nullptr;
}

// The order of the lines in "config.cfg".
const char* const kSaveOrder[] = {
    "fullScreen", "screenBPP", "musicVolume", "mouse", "brightness", "bitrate", "channels",
    "statistic", "bboxes", "soundVolume", "difficulty", "screenWidth", "frequency", "screenHeight",
};

}  // namespace

bool IsKeptSettingValue(const std::string& key, float value) {
  const SettingRule* rule = FindRule(key);
  return rule == nullptr || rule->valid(ParseDouble(WriteNumber(value).c_str()));
}

template <class T>
T CPDator<T>::FromString(const std::string& text) {
  return ReadNumber(text, T{});
}

template <class T>
void CPDator<T>::Set(const std::string& text) {
  *variable = FromString(text);
}

template <class T>
void CPDator<T>::Add(const std::string& text) {
  *variable = Sum(*variable, FromString(text));
}

template <class T>
void CPDator<T>::Subtract(const std::string& text) {
  *variable = Difference(*variable, FromString(text));
}

template <class T>
std::string CPDator<T>::ToString() {
  return WriteNumber(*variable);
}

template class CPDator<int>;
template class CPDator<float>;

CPSettingsManager* CPSettingsManager::instance = nullptr;

CPSettingsManager::CPSettingsManager() : dators(20) {
  instance = this;
  RegisterAll();
}

CPSettingsManager::~CPSettingsManager() {
  ReleaseAll();
  dators.clear();
  if (instance == this) {
    instance = nullptr;
  }
}

void CPSettingsManager::RegisterAll() {
  // Registration order; the save order is separate and fixed. Registering
  // again replaces each setting's own reference.
  ownReferences.clear();
  for (const SettingRule& rule : kRules) {
    CPRef<IPDator> dator;
    if (rule.intVariable != nullptr) {
      dator = new CPDator<int>(rule.intVariable);
    } else {
      dator = new CPDator<float>(rule.floatVariable);
    }
    ownReferences.push_back(dator);
    Register(rule.key, dator);
  }
}

void CPSettingsManager::Register(const std::string& key, const CPRef<IPDator>& dator) {
  // Assigning over an existing entry releases the dator it held.
  dators[key] = dator;
}

void CPSettingsManager::Load(const std::string& path) {
  // Straight from disk, never from an archive; a missing file (or a folder
  // of that name) leaves every setting as it is.
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, bytes)) {
    // Something there that cannot be read (no permission, not a plain file)
    // holds the player's settings as far as we know: it is not written over.
    if (!ResolvePath(path).empty()) {
      unreadablePath = path;
    }
    return;
  }
  if (unreadablePath == path) {
    unreadablePath.clear();
  }
  // Split the whole file so every line is parsed whole, however long it is,
  // and a last line without a line feed is not lost.
  const std::string text(bytes.begin(), bytes.end());
  size_t begin = ByteOrderMarkLength(bytes.data(), bytes.size());
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) {
      end = text.size();
    }
    ParseLine(text.substr(begin, end - begin));
    begin = end + 1;
  }
  ReplaceUnusableValues();
}

void CPSettingsManager::ReplaceUnusableValues() {
  for (const SettingRule& rule : kRules) {
    const auto found = dators.find(rule.key);
    if (found == dators.end() || !found->second) {
      continue;
    }
    const std::string text = found->second->ToString();
    if (!rule.valid(ParseDouble(text.c_str()))) {
      LOG_PRINT(0, "config.cfg: %s = %s cannot be used; the default %s is taken\n", rule.key, text.c_str(),
                rule.defaultText);
      found->second->Set(rule.defaultText);
    }
  }
}

void CPSettingsManager::RestoreDefault(const std::string& key) {
  const SettingRule* rule = FindRule(key);
  const auto found = dators.find(key);
  if (rule != nullptr && found != dators.end() && found->second) {
    found->second->Set(rule->defaultText);
  }
}

void CPSettingsManager::ParseLine(const std::string& line) {
  if (line.empty()) {
    return;
  }
  std::string rest = line;
  int sign = 0;
  if (rest[0] == '+') {
    sign = 1;
    rest.erase(0, 1);
  } else if (rest[0] == '-') {
    sign = -1;
    rest.erase(0, 1);
  }

  std::string key;
  std::string value;
  const size_t equals = rest.find('=');
  if (equals != std::string::npos) {
    key = rest.substr(0, equals);
    value = rest.substr(equals + 1);
  } else {
    // A bare switch: "+key" turns it on, "-key" and "key" turn it off.
    key = rest;
    value.assign(1, sign == 1 ? '1' : '0');
  }
  TrimString(key);
  TrimString(value);
  Apply(key, value, sign);
}

void CPSettingsManager::Apply(const std::string& key, const std::string& value, int sign) {
  static_cast<void>(sign);  // a sign only chooses the value of a bare switch
  const auto found = dators.find(key);
  if (found == dators.end() || !found->second) {
    return;
  }
  found->second->Set(value);
}

HRESULT CPSettingsManager::Save(const std::string& path) {
  if (!unreadablePath.empty() && unreadablePath == path) {
    ReportFailure("%s could not be read, so it is kept as it is: the options of this game are not kept\n",
                  path.c_str());
    return E_FAIL;
  }
  std::string text;
  const auto appendLine = [&text](const std::string& key, IPDator* dator) {
    text += key;
    text += " = ";
    text += dator->ToString();
    text += "\r\n";
  };
  for (const char* key : kSaveOrder) {
    const auto found = dators.find(key);
    if (found != dators.end() && found->second) {
      appendLine(found->first, found->second.Get());
    }
  }
  // Settings registered beyond the fixed fourteen follow in key order, so the
  // file stays the same from one save to the next.
  std::vector<std::string> extraKeys;
  for (const auto& entry : dators) {
    if (std::find(std::begin(kSaveOrder), std::end(kSaveOrder), entry.first) == std::end(kSaveOrder)) {
      extraKeys.push_back(entry.first);
    }
  }
  std::sort(extraKeys.begin(), extraKeys.end());
  for (const std::string& key : extraKeys) {
    const auto found = dators.find(key);
    if (found->second) {
      appendLine(key, found->second.Get());
    }
  }

  CPFileWriter writer(path, false);
  writer.Write(text.data(), text.size());
  const HRESULT result = writer.Save();
  if (FAILED(result)) {
    ReportFailure("the settings could not be written to %s: the options of this game are not kept\n",
                  path.c_str());
  }
  return result;
}

void CPSettingsManager::ReleaseAll() { ownReferences.clear(); }

CPRef<IPDator> CPSettingsManager::GetDator(const std::string& key) const {
  const auto found = dators.find(key);
  if (found == dators.end()) {
    return CPRef<IPDator>();
  }
  return found->second;
}
