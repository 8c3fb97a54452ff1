// The demo game's data: everything loads without a complaint and hangs
// together (every item the shop and the starting car name exists, every text
// key has a text, every mission reads cleanly against the demo's enemy kinds).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "SourceTree.h"
#include "Game/Data/PEnemyTypes.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Interface/FontFiles.h"
#include "GameDataTestHelpers.h"

namespace {

namespace fs = std::filesystem;

// The content folder of the source tree.
fs::path ContentData() { return SourceTree() / "content" / "data"; }

// Enemy kinds are those of the demo's enemies.dat; the AI must build the same.
class DemoKinds : public IPEnemyKindTable {
 public:
  // Only the names put into the set are known; the missions test fills it with the demo's five
  // kinds.
  bool HasEnemyKind(const std::string& name) const override { return kinds.count(name) != 0; }
  std::set<std::string> kinds;
};

// The demo levels' source points.
class DemoLevel : public IPSourcePointTable {
 public:
  // Every found point sits at the origin. Only the four compass names are found, so a mission
  // naming any other source point fails its lookup.
  bool FindSourcePoint(const std::string& name, Vec3& position) const override {
    position = Vec3(0, 0, 0);
    return name == "north" || name == "south" || name == "east" || name == "west";
  }
};

// Before each test, the content folder is copied into the scratch folder's Data and every table is
// loaded from there. If the content folder is missing, the assert stops the test before the copy.
class DemoContent : public GameDataTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(ContentData())) << ContentData();
    fs::copy(ContentData(), folder.Path() / "Data", fs::copy_options::recursive);
    data.LoadAll();
  }

  // For each record, checks that both text keys have texts, the price is positive and the first
  // mission falls within 1 to 3. A table with no records fails on its own.
  template <class Record>
  void ExpectTexts(const ItemList<Record>& list, const char* table) {
    EXPECT_FALSE(list.empty()) << table << " is empty";
    for (const auto& [name, record] : list) {
      EXPECT_TRUE(data.texts.count(record.textKey)) << table << " " << name << ": no text for " << record.textKey;
      EXPECT_TRUE(data.texts.count(record.textKey2)) << table << " " << name << ": no text for " << record.textKey2;
      EXPECT_GT(record.price, 0) << table << " " << name;
      EXPECT_GE(record.firstMission, 1) << table << " " << name;
      EXPECT_LE(record.firstMission, 3) << table << " " << name << " is never offered in the demo";
    }
  }

  // An empty slot name stands for nothing fitted and passes. Any other name must be found in its
  // table. Super weapon charges may be 0 to 3.
  void ExpectCarItemsExist(const CarConfig& car, const std::string& what) {
    for (const std::string& weapon : car.weapons) {
      EXPECT_TRUE(weapon.empty() || data.FindWeapon(weapon)) << what << ": weapon " << weapon;
    }
    for (const std::string& item : car.equipment) {
      EXPECT_TRUE(item.empty() || data.FindEquipment(item)) << what << ": equipment " << item;
    }
    EXPECT_TRUE(car.bumper.empty() || data.FindBumper(car.bumper)) << what << ": bumper " << car.bumper;
    EXPECT_TRUE(car.engine.empty() || data.FindEngine(car.engine)) << what << ": engine " << car.engine;
    EXPECT_TRUE(car.armor.empty() || data.FindArmor(car.armor)) << what << ": armour " << car.armor;
    EXPECT_TRUE(car.mine.empty() || data.FindMine(car.mine)) << what << ": mine " << car.mine;
    EXPECT_TRUE(car.superWeapon.empty() || data.FindSuperWeapon(car.superWeapon)) << what << ": super weapon";
    EXPECT_LE(car.superWeaponCount, 3) << what << ": at most three charges";
  }
};

TEST_F(DemoContent, TablesAreFullAndTexted) {
  ExpectTexts(data.weaponList, "weapons");
  ExpectTexts(data.mineList, "mines");
  ExpectTexts(data.bumperList, "bumpers");
  ExpectTexts(data.superWeaponList, "super weapons");
  ExpectTexts(data.equipmentList, "equipment");
  ExpectTexts(data.armorList, "armour");
  ExpectTexts(data.engineList, "engines");
  // These texts are asked for by key, so a missing one shows up as an empty result.
  for (const char* key : {"undefined", "space", "enter", "autosave", "noname"}) {
    EXPECT_FALSE(data.GetText(key).empty()) << "the game asks for the text " << key;
  }
  // What the screens say when a stored game, the score table or the autosave failed.
  for (const char* key :
       {"sl_damaged", "sc_anew", "sc_not_saved", "autosave_failed", "autosave_failed_older", "result_no_retry"}) {
    EXPECT_FALSE(data.GetText(key).empty()) << "the scripts ask for the text " << key;
  }
}

TEST_F(DemoContent, NamesAreOnesTheGameKnows) {
  // A weapon's table name must be one of these kinds. It also needs a positive ammo capacity, fire
  // rate and regeneration, or it could never fire or reload.
  const std::set<std::string> weaponKinds{"lgun",    "mgun",        "mgun2x", "lgun2x", "hmgun",
                                          "ssrlauncher", "rlauncher", "plasma", "shotgun", "autoshotgun",
                                          "gauss",   "firethrower"};
  for (const auto& [name, record] : data.weaponList) {
    EXPECT_TRUE(weaponKinds.count(name)) << "weapon " << name << " would fire nothing";
    EXPECT_GT(record.ammoCapacity, 0) << name;
    EXPECT_GT(record.fireRate, 0.0f) << name;
    EXPECT_GT(record.ammoRegeneration, 0.0f) << name;
  }
  const std::set<std::string> effects{"repair", "bullets", "firerate", "damage", "regeneration", "analyzer", "laser"};
  for (const auto& [name, record] : data.equipmentList) {
    EXPECT_TRUE(effects.count(name)) << "equipment " << name << " has no effect";
  }
  for (const auto& [name, record] : data.mineList) {
    EXPECT_GT(record.ammoCapacity, 0) << name;
    EXPECT_GT(record.dropRate, 0.0f) << name;
  }
  EXPECT_TRUE(data.FindSuperWeapon("smart")) << "shop cars with charges carry \"smart\"";
  EXPECT_TRUE(data.FindBumper("bamper1")) << "the plain bumper's item name";
}

TEST_F(DemoContent, CarsUseRealItems) {
  ExpectCarItemsExist(data.committedCar, "starting car");
  // The first weapon slot must be filled.
  EXPECT_FALSE(data.committedCar.weapons[0].empty()) << "the starting car has a gun";
  EXPECT_FALSE(data.committedCar.engine.empty()) << "the starting car has an engine";
  ASSERT_EQ(data.shopCars.size(), 9u) << "three ready-made cars for each of three missions";
  for (size_t i = 0; i < data.shopCars.size(); ++i) {
    ExpectCarItemsExist(data.shopCars[i], "shop car " + std::to_string(i));
    // Each shop car must cost at least as much as the one before it; equal prices pass.
    if (i > 0) {
      EXPECT_GE(data.GetCarPrice(data.shopCars[i]), data.GetCarPrice(data.shopCars[i - 1]))
          << "shop cars go from cheap to dear";
    }
  }
}

// These are exact values read from the demo data; changing the data's factors means changing them
// here.
TEST_F(DemoContent, CoefficientsRead) {
  EXPECT_FLOAT_EQ(data.enemyLifeFactor, 1.3f);
  EXPECT_FLOAT_EQ(data.damageFactor, 1.5f);
  EXPECT_FLOAT_EQ(data.bonusFactor, 0.8f);
  EXPECT_FLOAT_EQ(data.levelTimeFactor, 0.9f);
}

TEST_F(DemoContent, MissionsReadCleanly) {
  // The enemy table is loaded on its own and must hold exactly five kinds. Each kind must have a
  // display name in text2.
  CPEnemyTypes types;
  ASSERT_TRUE(types.Load("data\\enemies.dat"));
  EXPECT_EQ(types.GetCount(), 5u);
  DemoKinds kinds;
  for (const char* kind : {"mute", "scav", "tankjr", "cybe", "boomer"}) {
    kinds.kinds.insert(kind);
    EXPECT_FALSE(types.GetEnemyType(kind).text2.empty()) << kind << " has a name to show";
  }
  DemoLevel level;
  // Both tables are passed by address and are locals that live until the end of the test.
  data.SetEnemyKindTable(&kinds);
  data.SetSourcePointTable(&level);
  const std::set<std::string> bonuses{"money_bonus", "armor_bonus", "super_bonus", "time_bonus"};
  for (int mission = 1; mission <= 3; ++mission) {
    const std::string name = "level" + std::to_string(mission) + ".mis";
    // A fresh recorder for each mission catches what that one load logs. Any line fails the check,
    // and the first line is printed.
    LogRecorder log;
    data.LoadMissionSources(name);
    EXPECT_TRUE(log.Lines().empty()) << name << " logs: " << (log.Lines().empty() ? "" : log.Lines()[0]);
    EXPECT_GE(data.checkpoints.size(), 3u) << name;
    for (size_t c = 0; c < data.checkpoints.size(); ++c) {
      EXPECT_GT(data.checkpoints[c].value1, 0.0f) << name << " checkpoint " << c << " has time";
      // Sources are keyed by the checkpoint number as text, counting from 1, so checkpoint index 0
      // needs the key "1".
      EXPECT_TRUE(data.sources.count(std::to_string(c + 1))) << name << ": no sources for checkpoint " << c + 1;
      for (const EnemyChance& bonus : data.checkpoints[c].bonuses) {
        EXPECT_TRUE(bonuses.count(bonus.name)) << name << ": bonus " << bonus.name;
      }
    }
  }
}

TEST_F(DemoContent, EverySoundTheScriptsPlayIsListedAndMade) {
  // Lines starting with "//" or holding no ';' are skipped. The name is the text before the first
  // ';', and the file is the text between the first and second ';', or everything after the first
  // if there is no second. For example, "boom;boom.wav;x" gives boom → boom.wav.
  std::ifstream list(ContentData() / "Sounds" / "Sounds.dat");
  std::map<std::string, std::string> files;  // sound name -> WAVE file
  for (std::string line; std::getline(list, line);) {
    const size_t first = line.find(';');
    if (line.rfind("//", 0) != 0 && first != std::string::npos) {
      const size_t second = line.find(';', first + 1);
      files[line.substr(0, first)] = line.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    }
  }
  // The build's sound script sits next to the data folder. It is read whole and searched as plain
  // text for each file name.
  std::ifstream made(ContentData().parent_path() / "sound.cmake");
  const std::string synthesized((std::istreambuf_iterator<char>(made)), std::istreambuf_iterator<char>());

  // This matches only calls whose first argument is a quoted literal, with or without the 3D
  // suffix; group 2 holds the sound's name.
  const std::regex played("PlaySpecialSound(3D)?\\(\"([^\"]*)\"");
  int count = 0;
  for (const auto& entry : fs::directory_iterator(ContentData() / "Scripts")) {
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto match = std::sregex_iterator(text.begin(), text.end(), played); match != std::sregex_iterator();
         ++match) {
      const std::string name = (*match)[2];
      ++count;
      // The assert stops at the first unlisted name, so the lookup below never adds an empty entry
      // to the map.
      ASSERT_TRUE(files.count(name)) << entry.path().filename() << " plays " << name << ", which no line lists";
      EXPECT_NE(synthesized.find(files[name]), std::string::npos) << name << ": the build makes no " << files[name];
    }
  }
  // Guards against the pattern matching nothing, which would let the checks above pass without
  // checking anything.
  EXPECT_GT(count, 0) << "the menu cues its keys";
}

TEST_F(DemoContent, EveryShotLineLoadsAndTheGunsAndEnemiesFindTheirShots) {
  std::ifstream in(ContentData() / "weapons.dat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int lines = 0;
  std::istringstream split(text);
  for (std::string line; std::getline(split, line);) {
    // A line counts only if it has no "//" anywhere and is not made solely of spaces, tabs and
    // carriage returns. The load must return exactly that count.
    if (line.find("//") == std::string::npos && line.find_first_not_of(" \t\r") != std::string::npos) {
      ++lines;
    }
  }
  // This is a separate weapons system from the one in the loaded data, so its pools hold only what
  // this text defines.
  CPRef<CPWeaponsSystem> weapons(new CPWeaponsSystem());
  EXPECT_EQ(weapons->LoadDefinitions(reinterpret_cast<const uint8_t*>(text.data()), text.size()), lines);
  for (const char* name : {"trasser11", "trasser12", "trasser13", "srocket1", "rocket1", "plazma", "plazma_ball",
                           "gauss1", "trasser21", "trasser22", "trasser222", "trasser23", "srocket2", "srocket3",
                           "plazma_shot2", "hit_sparks", "rocket_exp", "shell_exp"}) {
    // Each shot the guns and enemies use must be defined exactly once.
    EXPECT_EQ(weapons->GetPool(name).size(), 1u) << name;
  }
  // The reference is dropped before the collection so the system can be freed by it.
  weapons = nullptr;
  IPMMObject::CollectGarbage();
}

// A particle type the game asks for by name and "particles.dat" lacks adds
// nothing, without a word: the flame thrower's flames, which set alight what
// they touch, the machine guns' cases, the wrecks' sparks, and the types the
// shot table names for sparks, trails and smoke.
TEST_F(DemoContent, EveryParticleTypeTheGameAsksForIsDescribed) {
  std::ifstream in(ContentData() / "particles.dat");
  std::set<std::string> described;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    // The first word of each line is a type's name; lines starting with "//" and blank lines add
    // nothing.
    if (words >> name && name.rfind("//", 0) != 0) {
      described.insert(name);
    }
  }
  for (const char* name : {"firethrower", "gilze", "gib1", "sparks", "trail", "smoke"}) {
    EXPECT_EQ(described.count(name), 1u) << name;
  }
}

// The width of a text in a font the build made (Data/Fonts/<name>.fnt).
float TextWidth(const std::string& font, const std::string& text) {
  // The fonts folder comes from the build. The width is the sum of glyph widths, each glyph found
  // by a linear search on the byte value. A character with no glyph adds 0.
  const fs::path path = fs::path(KORDAVAN_DEMO_FONTS) / (font + ".fnt");
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  FontMetrics metrics;
  EXPECT_TRUE(ParseFontMetrics(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), metrics)) << path;
  float width = 0.0f;
  for (const char c : text) {
    for (const FontGlyph& glyph : metrics.glyphs) {
      // Comparing as unsigned bytes lets characters above 127 match their glyphs.
      if (glyph.character == static_cast<uint8_t>(c)) {
        width += glyph.width;
        break;
      }
    }
  }
  return width;
}

// Every item's name fits where the shop writes it: its row in the list
// (body font, up to the price at 330) and the details box's heading (display
// font, from 404 to the box's right edge at 628).
TEST_F(DemoContent, ItemNamesFitTheShop) {
  std::vector<std::string> keys;
  // Only each record's first text key is collected; that is the name the shop writes.
  const auto collect = [&keys](const auto& list) {
    for (const auto& [name, record] : list) {
      keys.push_back(record.textKey);
    }
  };
  collect(data.weaponList);
  collect(data.mineList);
  collect(data.bumperList);
  collect(data.superWeaponList);
  collect(data.equipmentList);
  collect(data.armorList);
  collect(data.engineList);
  for (const std::string& key : keys) {
    const std::string name = data.GetText(key);
    // The list allows 330 - 154 - 6 = 170 pixels in the body font, and the details heading allows
    // 628 - 404 = 224 pixels in the display font.
    EXPECT_LE(TextWidth("body", name), 330.0f - 154.0f - 6.0f) << key << " \"" << name << "\" in the list";
    EXPECT_LE(TextWidth("display", name), 628.0f - 404.0f) << key << " \"" << name << "\" in the details";
  }
}

}  // namespace
