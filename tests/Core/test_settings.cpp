// The settings variables, their dators and "config.cfg".
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Core/MMObject.h"
#include "Core/Settings.h"
#include "TestSupport.h"

namespace {


// The exact bytes Save writes when every setting holds its default: the keys come in this fixed
// order, not sorted, and each line ends in CR LF. Three tests compare whole files against it, so a
// change to a default, to the key order or to the line ending in Save must be made here too.
const char* const kDefaultFile =
    "fullScreen = 0\r\n"
    "screenBPP = 16\r\n"
    "musicVolume = 0.5\r\n"
    "mouse = 0\r\n"
    "brightness = 0.5\r\n"
    "bitrate = 8\r\n"
    "channels = 2\r\n"
    "statistic = 0\r\n"
    "bboxes = 0\r\n"
    "soundVolume = 0.5\r\n"
    "difficulty = 0\r\n"
    "screenWidth = 640\r\n"
    "frequency = 22050\r\n"
    "screenHeight = 480\r\n";

// Each test runs in a fresh empty folder with every setting at its default.
class SettingsTest : public ::testing::Test {
 protected:
  // The settings are process-wide variables, so each test starts from the defaults rather than
  // from whatever the previous test left in them.
  void SetUp() override { ResetSettingsToDefaults(); }

  void TearDown() override {
    // Garbage is collected before the defaults are reset, so objects the test released, such as
    // dators it registered, are gone before the next test begins.
    IPMMObject::CollectGarbage();
    ResetSettingsToDefaults();
  }

  // Loads the text as "config.cfg" through a fresh manager.
  void LoadText(const std::string& text) const {
    // The file is written into the scratch folder, and the relative name resolves there.
    folder.WriteFile("config.cfg", text);
    // The manager lives only for this call, yet the loaded values stay in the global variables
    // after it is destroyed, which is what the tests then check.
    CPSettingsManager manager;
    manager.Load("config.cfg");
  }

  // Relative names such as "config.cfg" resolve inside this folder, and its ReadFile gives back
  // exactly what Save wrote.
  ScratchFolder folder;
};

TEST_F(SettingsTest, ManagerIsTheProcessWideInstanceWhileItLives) {
  // No manager exists yet, so nothing is registered as the process-wide instance.
  EXPECT_EQ(CPSettingsManager::GetInstance(), nullptr);
  {
    CPSettingsManager manager;
    EXPECT_EQ(CPSettingsManager::GetInstance(), &manager);
  }
  EXPECT_EQ(CPSettingsManager::GetInstance(), nullptr) << "the destructor clears the process-wide pointer";
}

// With no file present, Load changes nothing and the variables keep their defaults.
TEST_F(SettingsTest, MissingFileKeepsDefaultsAndSaveWritesTheDefaultFile) {
  CPSettingsManager manager;
  manager.Load("config.cfg");
  EXPECT_EQ(screenWidth, 640);
  EXPECT_EQ(frequency, 22050);
  EXPECT_FLOAT_EQ(soundVolume, 0.5f);
  ASSERT_EQ(manager.Save("config.cfg"), S_OK);
  EXPECT_EQ(folder.ReadFile("config.cfg"), kDefaultFile) << "defaults are written in the fixed order with CR LF";
}

// The two files must be byte for byte the same, so the order in which Save writes its lines must
// not change from one call to the next.
TEST_F(SettingsTest, SavingTwiceGivesIdenticalFiles) {
  CPSettingsManager manager;
  soundVolume = 0.3f;
  screenWidth = 1024;
  ASSERT_EQ(manager.Save("first.cfg"), S_OK);
  ASSERT_EQ(manager.Save("second.cfg"), S_OK);
  EXPECT_EQ(folder.ReadFile("first.cfg"), folder.ReadFile("second.cfg"));
}

TEST_F(SettingsTest, LoadedFileRoundTripsThroughSave) {
  // The second manager saves what the first one loaded, because the values live in the globals and
  // not in the manager.
  LoadText(kDefaultFile);
  CPSettingsManager manager;
  ASSERT_EQ(manager.Save("config.cfg"), S_OK);
  EXPECT_EQ(folder.ReadFile("config.cfg"), kDefaultFile);
}

TEST_F(SettingsTest, SpacesCarriageReturnsAndMissingFinalLineFeed) {
  // This text holds four lines with different layouts: one with no spaces and only LF, one padded
  // with spaces that ends in CR LF, an empty CR LF line that is skipped, one with tabs around the
  // key, the "=" and the value, and a final line with no line feed.
  LoadText("screenWidth=1024\n   screenHeight = 768   \r\n\r\n\tdifficulty\t=\t2\r\nbitrate = 16");
  EXPECT_EQ(screenWidth, 1024);
  EXPECT_EQ(screenHeight, 768) << "spaces around the line and its carriage return are trimmed";
  EXPECT_EQ(difficulty, 2) << "tabs around key and value are trimmed";
  EXPECT_EQ(bitrate, 16) << "a last line without a line feed is read too";
}

TEST_F(SettingsTest, AByteOrderMarkIsNoPartOfTheFirstKey) {
  // The three bytes are the UTF-8 byte order mark. If Load kept them, the first key would not
  // match screenWidth and would be dropped.
  LoadText("\xEF\xBB\xBF" "screenWidth=1024\r\nscreenHeight=768\r\n");
  EXPECT_EQ(screenWidth, 1024) << "an editor's mark in front of the file";
  EXPECT_EQ(screenHeight, 768);
}

TEST_F(SettingsTest, SignsAndBareSwitches) {
  struct Case {
    const char* line;
    int before;
    int* variable;
    int expected;
  };
  // Traced cases: "+" sets a switch to 1, while "-" or a bare name sets it to 0. Once a line has
  // "=", a leading sign is ignored and the value wins. In "12 = 3", reading the int stops at the
  // space after 12.
  const Case cases[] = {
      {"+fullScreen", 0, &fullScreen, 1},
      {"-fullScreen", 1, &fullScreen, 0},
      {"fullScreen", 1, &fullScreen, 0},
      {"  +statistic  ", 0, &statistic, 0},  // the sign must be the first character
      {"+screenWidth = 800", 640, &screenWidth, 800},
      {"-screenWidth = 800", 640, &screenWidth, 800},
      {"fullScreen = 1", 0, &fullScreen, 1},
      {"screenWidth = 12 = 3", 640, &screenWidth, 12},
  };
  CPSettingsManager manager;
  for (const Case& c : cases) {
    *c.variable = c.before;
    manager.ParseLine(c.line);
    EXPECT_EQ(*c.variable, c.expected) << "line [" << c.line << "] starting from " << c.before;
  }
}

TEST_F(SettingsTest, KeysAreCaseSensitiveAndUnknownKeysAreDropped) {
  // The first line differs from screenWidth only in case, and it is dropped like the two unknown
  // keys.
  LoadText("ScreenWidth = 800\r\nunknownKey = 5\r\n+alsoUnknown\r\nscreenHeight = 600\r\n");
  EXPECT_EQ(screenWidth, 640) << "ScreenWidth with a capital S is not screenWidth";
  EXPECT_EQ(screenHeight, 600);
  CPSettingsManager manager;
  // Save writes only registered keys, so none of the dropped names can come back through the saved
  // file.
  ASSERT_EQ(manager.Save("config.cfg"), S_OK);
  const std::string saved = folder.ReadFile("config.cfg");
  EXPECT_EQ(saved.find("unknownKey"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("alsoUnknown"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("ScreenWidth"), std::string::npos) << saved;
}

TEST_F(SettingsTest, LeadingPointVolumeIsSavedWithZero) {
  // A value with no digit before the point still reads as 0.25, and Save writes it with a leading
  // zero, as %g would.
  LoadText("soundVolume = .25\r\n");
  EXPECT_FLOAT_EQ(soundVolume, 0.25f);
  CPSettingsManager manager;
  ASSERT_EQ(manager.Save("config.cfg"), S_OK);
  const std::string saved = folder.ReadFile("config.cfg");
  EXPECT_NE(saved.find("\r\nsoundVolume = 0.25\r\n"), std::string::npos) << saved;
}

TEST_F(SettingsTest, OverlongLinesAreTakenWholeAndReadingGoesOn) {
  // Cut at a fixed length, the tail of the first line would read as "+fullScreen".
  const std::string longKey = std::string(1023, 'x') + "+fullScreen\n";
  const std::string longValue = "screenWidth = 800" + std::string(3000, ' ') + "\n";
  // The 5000-character line has no "=" and no sign, so it reads as an unknown bare switch and is
  // dropped. The last line has no line feed and must still be read.
  LoadText(longKey + longValue + std::string(5000, 'y') + "\nscreenHeight = 600");
  EXPECT_EQ(fullScreen, 0) << "no piece of an overlong line is read as a line of its own";
  EXPECT_EQ(screenWidth, 800) << "a long line of trailing spaces still sets its value";
  EXPECT_EQ(screenHeight, 600) << "the line after the overlong ones is read";
}

TEST_F(SettingsTest, NonNumericValuesReadAsZero) {
  // Every value here reads as 0. For brightness, 0 is unusable and falls back to 0.5. A music
  // volume of 0 is in range and is kept.
  LoadText("difficulty = hard\nbrightness = bright\nmouse = nan\nmusicVolume = inf\n");
  EXPECT_EQ(difficulty, 0);
  EXPECT_EQ(brightness, 0.5f) << "a brightness of 0 would be a black screen: the default takes its place";
  EXPECT_EQ(mouse, 0.0f) << "nan is not a number in the file";
  EXPECT_EQ(musicVolume, 0.0f) << "inf is not a number in the file";
}

// A value no setting can mean would keep the game from starting, and once
// saved back, from ever starting again: the default takes its place.
TEST_F(SettingsTest, UnusableValuesGiveWayToTheirDefaults) {
  struct Case {
    const char* line;
    const char* saved;   // the line written back
    const char* logged;  // the value the log line names, or null when the value is kept
  };
  // Ranges shown by these cases: screenWidth from 640 to 16384, screenHeight from 480 up,
  // screenBPP only 16 or 32, frequency from 8000 to 192000, and volumes from 0 to 1. Brightness of
  // 0.05 or more is kept, including 1e+30. For mouse, -0.99 is kept while -1 and -3 are replaced.
  // The log names the parsed value, so "wide" is logged as 0.
  const Case cases[] = {
      {"screenWidth = 0", "screenWidth = 640", "screenWidth = 0"},
      {"screenWidth = -640", "screenWidth = 640", "screenWidth = -640"},
      {"screenWidth = 100000", "screenWidth = 640", "screenWidth = 100000"},
      {"screenWidth = wide", "screenWidth = 640", "screenWidth = 0"},
      {"screenWidth = 639", "screenWidth = 640", "screenWidth = 639"},
      {"screenWidth = 800", "screenWidth = 800", nullptr},
      {"screenWidth = 16384", "screenWidth = 16384", nullptr},
      {"screenWidth = 16385", "screenWidth = 640", "screenWidth = 16385"},
      {"screenHeight = 479", "screenHeight = 480", "screenHeight = 479"},
      {"screenHeight = 600", "screenHeight = 600", nullptr},
      {"screenHeight = 20000", "screenHeight = 480", "screenHeight = 20000"},
      {"screenBPP = 24", "screenBPP = 16", "screenBPP = 24"},
      {"screenBPP = 32", "screenBPP = 32", nullptr},
      {"screenBPP = 0", "screenBPP = 16", "screenBPP = 0"},
      {"frequency = 7999", "frequency = 22050", "frequency = 7999"},
      {"frequency = 8000", "frequency = 8000", nullptr},
      {"frequency = 192000", "frequency = 192000", nullptr},
      {"frequency = 192001", "frequency = 22050", "frequency = 192001"},
      {"soundVolume = 1.5", "soundVolume = 0.5", "soundVolume = 1.5"},
      {"soundVolume = 1", "soundVolume = 1", nullptr},
      {"musicVolume = -0.1", "musicVolume = 0.5", "musicVolume = -0.1"},
      {"musicVolume = 0", "musicVolume = 0", nullptr},
      {"brightness = 3", "brightness = 3", nullptr},
      {"brightness = 1e+30", "brightness = 1e+30", nullptr},
      {"brightness = 0.05", "brightness = 0.05", nullptr},
      {"brightness = 0", "brightness = 0.5", "brightness = 0"},
      {"brightness = inf", "brightness = 0.5", "brightness = 0"},
      {"brightness = 0.04", "brightness = 0.5", "brightness = 0.04"},
      {"difficulty = 7", "difficulty = 7", nullptr},
      {"mouse = -1", "mouse = 0", "mouse = -1"},
      {"mouse = -3", "mouse = 0", "mouse = -3"},
      {"mouse = -0.75", "mouse = -0.75", nullptr},
      {"mouse = -0.99", "mouse = -0.99", nullptr},
      {"mouse = 10", "mouse = 10", nullptr},
  };
  for (const Case& c : cases) {
    ResetSettingsToDefaults();
    // The recorder is made before the load, so it catches the load's messages. An empty log for a
    // kept value also shows that a successful Save logs nothing.
    LogRecorder log;
    LoadText(std::string(c.line) + "\r\n");
    CPSettingsManager manager;
    ASSERT_EQ(manager.Save("config.cfg"), S_OK);
    const std::string saved = folder.ReadFile("config.cfg");
    EXPECT_NE(saved.find(std::string(c.saved) + "\r\n"), std::string::npos) << c.line << "\n" << saved;
    if (c.logged != nullptr) {
      EXPECT_TRUE(log.Contains(std::string("config.cfg: ") + c.logged + " cannot be used")) << c.line;
    } else {
      EXPECT_TRUE(log.Lines().empty()) << c.line << " is kept without a word";
    }
  }
}

TEST_F(SettingsTest, RestoreDefaultPutsOneSettingBack) {
  CPSettingsManager manager;
  screenWidth = 1024;
  fullScreen = 1;
  manager.RestoreDefault("screenWidth");
  // A key that is not registered is ignored, and the other settings are left alone.
  manager.RestoreDefault("noSuchKey");
  EXPECT_EQ(screenWidth, 640);
  EXPECT_EQ(fullScreen, 1) << "the others stay";
}

TEST_F(SettingsTest, AFolderNamedLikeTheFileLeavesDefaults) {
  // A folder named config.cfg is not a file Load can read, so the defaults stay in place.
  std::filesystem::create_directory("config.cfg");
  CPSettingsManager manager;
  manager.Load("config.cfg");
  EXPECT_EQ(screenWidth, 640);
}

// A config.cfg that is there but cannot be read may hold the player's
// settings: the game runs on the defaults and leaves the file alone.
TEST_F(SettingsTest, AFileThatCannotBeReadIsNotWrittenOver) {
  // A FIFO exists at the path but is not a regular file, so Load cannot read settings from it.
  ASSERT_EQ(mkfifo("config.cfg", 0600), 0);  // there, and no plain file to read
  CPSettingsManager manager;
  manager.RegisterAll();
  manager.Load("config.cfg");
  EXPECT_EQ(screenWidth, 640);
  LogRecorder log;
  testing::internal::CaptureStderr();
  // Save refuses to write over the path whose Load failed and reports this on stderr. The FIFO
  // check below shows the path was left untouched.
  EXPECT_TRUE(FAILED(manager.Save("config.cfg")));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("config.cfg could not be read, so it is kept as it is"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::is_fifo("config.cfg")) << "left as it was";
  // The refusal applies only to the path that failed to load, not to every Save.
  EXPECT_EQ(manager.Save("other.cfg"), S_OK) << "another file is written as ever";

  // Once it reads again, it is written again.
  std::filesystem::remove("config.cfg");
  {
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load reads it.
    std::ofstream("config.cfg") << "screenWidth = 800\r\n";
  }
  // The same manager is used again, so its refusal to write depends on the latest Load of this
  // path and does not last for the manager's life.
  manager.Load("config.cfg");
  EXPECT_EQ(screenWidth, 800);
  EXPECT_EQ(manager.Save("config.cfg"), S_OK);
}

TEST_F(SettingsTest, SaveReportsAFileThatCannotBeWritten) {
  CPSettingsManager manager;
  LogRecorder log;
  testing::internal::CaptureStderr();
  // The folder does not exist inside the scratch folder, so the file cannot be opened.
  EXPECT_TRUE(FAILED(manager.Save("no_such_folder/config.cfg")));
  const std::string said = testing::internal::GetCapturedStderr();
  // The message names the path as given and goes to stderr as well as to the log.
  EXPECT_NE(said.find("Kordavan: the settings could not be written to no_such_folder/config.cfg"), std::string::npos)
      << "the player hears of it, though the log is silent: " << said;
  EXPECT_TRUE(log.Contains("the settings could not be written")) << "and the log has it";
}

TEST_F(SettingsTest, SaveStillWritesEverySettingAfterReleaseAll) {
  CPSettingsManager manager;
  manager.ReleaseAll();
  // Garbage is collected between the two calls, so any dator held only by the released references
  // would already be freed before Save runs.
  IPMMObject::CollectGarbage();
  ASSERT_EQ(manager.Save("config.cfg"), S_OK);
  EXPECT_EQ(folder.ReadFile("config.cfg"), kDefaultFile) << "the map keeps its own references to the dators";
}

TEST_F(SettingsTest, RegisterReplacesTheDatorOfAKey) {
  CPSettingsManager manager;
  int other = 0;
  // The new dator is bound to the local variable, so the same key now writes there and screenWidth
  // keeps 640.
  manager.Register("screenWidth", CPRef<IPDator>(new CPDator<int>(&other)));
  manager.ParseLine("screenWidth = 77");
  EXPECT_EQ(other, 77) << "the key now writes the newly registered variable";
  EXPECT_EQ(screenWidth, 640);
  // Drop the dator bound to the local before the local goes away.
  manager.Register("screenWidth", CPRef<IPDator>());
}

TEST_F(SettingsTest, NumbersIgnoreTheProcessLocale) {
  const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "ru_RU.CP1251"};
  // The name is copied into a string because later setlocale calls may overwrite the text the
  // returned pointer shows.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* chosen = nullptr;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  char probe[16] = {};
  // If this locale writes "0,5", any number written through the locale would carry a comma, so a
  // point in the saved file shows that Save ignores the locale.
  std::snprintf(probe, sizeof(probe), "%g", 0.5);
  EXPECT_STREQ(probe, "0,5") << chosen << " should write a decimal comma, or this test proves nothing";

  // "1,5" reads as 1 because a comma is not a decimal mark in the file, whatever the locale.
  folder.WriteFile("config.cfg", "soundVolume = 0.75\r\nmouse = 1,5\r\n");
  {
    // The manager's scope ends before the locale is restored, so both Load and Save run under the
    // comma locale.
    CPSettingsManager manager;
    manager.Load("config.cfg");
    ASSERT_EQ(manager.Save("saved.cfg"), S_OK);
  }
  const std::string saved = folder.ReadFile("saved.cfg");
  // The locale is restored before the checks, so the messages and later tests run under the
  // previous locale again.
  std::setlocale(LC_ALL, previous.c_str());

  EXPECT_FLOAT_EQ(soundVolume, 0.75f) << "a point is the decimal mark in " << chosen;
  EXPECT_FLOAT_EQ(mouse, 1.0f) << "a comma ends the number in " << chosen;
  EXPECT_NE(saved.find("\r\nsoundVolume = 0.75\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nmusicVolume = 0.5\r\n"), std::string::npos) << saved;
}

TEST(Dator, ReadsTextLikeADefaultStream) {
  struct IntCase {
    const char* text;
    int expected;
  };
  const IntCase intCases[] = {
      {"42", 42}, {"  42abc", 42}, {"\t-7", -7}, {"+5", 5}, {"1.9", 1}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647},
  };
  for (const IntCase& c : intCases) {
    EXPECT_EQ(CPDator<int>::FromString(c.text), c.expected) << "int from [" << c.text << "]";
  }
  struct FloatCase {
    const char* text;
    float expected;
  };
  const FloatCase floatCases[] = {
      {"0.5", 0.5f},  {" .25", 0.25f}, {"-1.5x", -1.5f}, {"1e2", 100.0f}, {"2e", 2.0f}, {"3.", 3.0f},
      {".", 0.0f},    {"-", 0.0f},     {"nan", 0.0f},    {"inf", 0.0f},   {"0x10", 0.0f}, {"1e99", FLT_MAX},
      {"-1e99", -FLT_MAX},
  };
  for (const FloatCase& c : floatCases) {
    EXPECT_EQ(CPDator<float>::FromString(c.text), c.expected) << "float from [" << c.text << "]";
  }
}

TEST(Dator, WritesDecimalIntsAndSixDigitFloats) {
  int intValue = 22050;
  CPDator<int> intDator(&intValue);
  EXPECT_EQ(intDator.ToString(), "22050");
  intValue = -3;
  EXPECT_EQ(intDator.ToString(), "-3");

  struct Case {
    float value;
    const char* expected;
  };
  const Case cases[] = {
      {0.5f, "0.5"}, {0.0f, "0"}, {0.25f, "0.25"}, {0.1f, "0.1"}, {1.0f, "1"}, {1234567.0f, "1.23457e+06"},
      {0.0001f, "0.0001"}, {0.00001f, "1e-05"}, {-2.5f, "-2.5"}, {100000.0f, "100000"},
  };
  float floatValue = 0.0f;
  CPDator<float> floatDator(&floatValue);
  for (const Case& c : cases) {
    floatValue = c.value;
    EXPECT_EQ(floatDator.ToString(), c.expected) << "written like %g";
  }
}

TEST(Dator, ArithmeticComparisonAndIdentity) {
  int value = 10;
  CPDator<int> dator(&value);
  dator.Add("5");
  EXPECT_EQ(value, 15);
  dator.Subtract("20");
  EXPECT_EQ(value, -5);
  // The value is set to the int maximum, so adding 1 shows saturation.
  dator.Set("2147483647");
  dator.Add("1");
  EXPECT_EQ(value, 2147483647) << "int arithmetic saturates instead of overflowing";
  dator.Set("8");
  // IsEqual compares the argument with ToString's text, so " 8" and "08" differ from "8".
  EXPECT_TRUE(dator.IsEqual("8"));
  EXPECT_FALSE(dator.IsEqual(" 8")) << "comparison is on the exact text";
  EXPECT_TRUE(dator.IsNotEqual("08"));
  EXPECT_FALSE(dator.IsList());
  EXPECT_EQ(dator.GetClassName(), "CPDator");

  float volume = 0.5f;
  CPDator<float> floatDator(&volume);
  floatDator.Add("0.25");
  EXPECT_FLOAT_EQ(volume, 0.75f);
  floatDator.Subtract("1");
  EXPECT_FLOAT_EQ(volume, -0.25f);
  // Subtracting 1 from 0.75 gives -0.25, which ToString writes as "-0.25", the exact text compared
  // here.
  EXPECT_TRUE(floatDator.IsEqual("-0.25"));
  EXPECT_EQ(floatDator.GetClassName(), "CPDator");
}

}  // namespace
