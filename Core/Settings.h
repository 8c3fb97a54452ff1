#pragma once
// The player's settings: plain process-wide variables that their users read
// and write directly, bound to the keys of "config.cfg" by typed dators.
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/MMObject.h"
#include "Core/Types.h"

// The settings, each initialised to its default before any code runs.
extern int screenWidth;
extern int screenHeight;
extern int screenBPP;
extern int fullScreen;
extern int statistic;
extern int bboxes;
extern int channels;
extern int frequency;
extern int bitrate;
extern float soundVolume;
extern float musicVolume;
extern float mouse;
extern float brightness;
extern int difficulty;

// The darkest the screen may be set: below it nothing would be seen.
constexpr float kLeastBrightness = 0.05f;

// Whether "config.cfg" keeps a value of a float setting: the test its reader
// puts each value to, made on the value as the file would hold it. The
// option functions ask it too, so that what they set is what the next start
// reads. True for a key without a range.
bool IsKeptSettingValue(const std::string& key, float value);

// Converts one bound variable to and from text.
class IPDator : public IPMMObject {
 public:
  // variable = text converted to the variable's type
  virtual void Set(const std::string& text) = 0;
  virtual void Add(const std::string& text) = 0;
  virtual void Subtract(const std::string& text) = 0;
  // ToString equals the text exactly.
  virtual bool IsEqual(const std::string& text) = 0;
  virtual bool IsNotEqual(const std::string& text) = 0;
  virtual bool IsList() = 0;
  virtual std::string ToString() = 0;
};

// The dator of an int or float variable. Text is read the way a default text
// stream reads it in the "C" locale (leading white space skipped, the longest
// number prefix taken, 0 when there is none) and written in decimal for ints
// and with six significant digits ("%g") for floats, whatever the process
// locale says.
template <class T>
class CPDator : public IPDator {
 public:
  explicit CPDator(T* variable) : variable(variable) {}

  int GetSize() const override { return static_cast<int>(sizeof(*this)); }
  std::string GetClassName() const override { return "CPDator"; }

  void Set(const std::string& text) override;
  void Add(const std::string& text) override;
  void Subtract(const std::string& text) override;
  bool IsEqual(const std::string& text) override { return ToString() == text; }
  bool IsNotEqual(const std::string& text) override { return !IsEqual(text); }
  bool IsList() override { return false; }
  std::string ToString() override;

  // The value a text converts to, without touching the variable.
  static T FromString(const std::string& text);

 private:
  T* variable = nullptr;
};

extern template class CPDator<int>;
extern template class CPDator<float>;

// Binds the settings to their keys; loads and saves "config.cfg".
class CPSettingsManager {
 public:
  CPSettingsManager();
  ~CPSettingsManager();
  CPSettingsManager(const CPSettingsManager&) = delete;
  CPSettingsManager& operator=(const CPSettingsManager&) = delete;

  // The one manager, or null when none exists.
  static CPSettingsManager* GetInstance() { return instance; }

  // Creates the dator of every setting and registers it under its key.
  void RegisterAll();
  // Files the dator under the key (case-sensitive), replacing any earlier one.
  void Register(const std::string& key, const CPRef<IPDator>& dator);
  // Reads the file from disk; a missing file leaves every setting as it is.
  // Values that no setting can mean are then replaced by their defaults. A
  // file that is there but cannot be read leaves them too, and is never
  // written over by Save.
  void Load(const std::string& path);
  // Puts every setting whose value is out of its range (a screen size below
  // 640x480 or above 16384, a depth other than 16 or 32, a frequency outside
  // 8000-192000, a volume outside 0-1, a brightness below 0.05, a mouse
  // setting at -1 or below) back to its default, with a log line each.
  void ReplaceUnusableValues();
  // Puts one setting back to its default; unknown keys are ignored.
  void RestoreDefault(const std::string& key);
  // One "key = value", "+key" or "-key" line.
  void ParseLine(const std::string& line);
  // Sets a registered setting from text; unknown keys are ignored.
  void Apply(const std::string& key, const std::string& value, int sign);
  // Writes every registered setting as "key = value" lines with CR LF, in the
  // fixed order the game has always used; E_FAIL when the file cannot be
  // written, or was there but could not be read, which the player is told
  // on stderr (and the log).
  HRESULT Save(const std::string& path);
  // Drops the settings' own references; the map keeps its own.
  void ReleaseAll();

  // The dator registered under the key, or null.
  CPRef<IPDator> GetDator(const std::string& key) const;

 private:
  static CPSettingsManager* instance;

  std::unordered_map<std::string, CPRef<IPDator>> dators;
  // Each setting's own reference, taken at registration.
  std::vector<CPRef<IPDator>> ownReferences;
  // The file Load found but could not read, which Save leaves alone.
  std::string unreadablePath;
};
