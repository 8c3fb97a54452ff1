// The shop's script with the demo's own item files and the shop's own
// layout, driven headless as the mouse drives it ("button" commands): buying
// fills a slot and lowers the money, selling gives the price back, rows the
// money does not reach are locked, Auto trades the car in, Start commits the
// car and tells main.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/Kernel.h"
#include "Core/Settings.h"
#include "Game/Data/PGameData.h"
#include "Interface/InterfaceFile.h"
#include "Interface/PInterface.h"
#include "Interface/PWindow.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "SourceTree.h"
#include "TestSupport.h"
#include "../Script/ScriptTestHelpers.h"

namespace {

namespace fs = std::filesystem;

fs::path Content() { return SourceTree() / "content"; }

// The shop's screen file with the windows and buttons of its description
// (names, places, hidden flags); no pictures, texts or cursor are needed.
std::string ShopScreenFile() {
  InterfaceFileDesc desc;
  desc.script = "shop";
  desc.texture = "shop.tga";
  desc.textureWidth = 1024;
  desc.textureHeight = 1024;
  std::istringstream lines(ReadWholeFile(Content() / "screens" / "shop.screen"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    InterfaceWindowLine window;
    words >> word >> window.name >> std::ws;
    const bool isButton = word == "button";
    if (!isButton && word != "window") {
      continue;
    }
    std::string style;
    if (!isButton) {
      words >> style;
    }
    std::string hidden;
    words >> window.x >> window.y >> window.w >> window.h >> hidden;
    window.du = window.w;
    window.dv = window.h;
    if (hidden == "hidden") {
      window.visibility = InterfaceWindowLine::Visibility::Hidden;
    }
    InterfaceBlock block;
    block.kind = isButton ? InterfaceBlock::Kind::Button : InterfaceBlock::Kind::Window;
    block.lines.assign(isButton ? 3 : 1, window);
    desc.blocks.push_back(block);
  }
  return WriteInterfaceFile(desc);
}

class ShopScreen : public ::testing::Test {
 protected:
  ShopScreen() {
    UnmountArchives();
    difficulty = 0;
    for (const char* file : {"w_info.dat", "m_info.dat", "sw_info.dat", "b_info.dat", "e_info.dat", "a_info.dat",
                             "d_info.dat", "shop.dat", "strings.txt", "player.dat", "coeff.dat"}) {
      folder.WriteFile(std::string("Data/") + file, ReadWholeFile(Content() / "data" / file));
    }
    folder.WriteFile("Data/Interface/shop1024.int", ShopScreenFile());
    folder.WriteFile("Data/Scripts/texts.lua", ReadWholeFile(Content() / "data" / "Scripts" / "texts.lua"));
    // The screen here has no fonts: what the shop writes is kept in a table.
    folder.WriteFile("Data/Scripts/shop.lua",
                     "written = {}\n"
                     "local write = SetText\n"
                     "SetText = function(screen, name, text) written[name] = text write(screen, name, text) end\n" +
                         ReadWholeFile(Content() / "data" / "Scripts" / "shop.lua"));
    // main only listens: what the shop tells it is kept in a list.
    folder.WriteFile("Data/Scripts/main.lua",
                     "heard = {}\n"
                     "while true do\n"
                     "  while SetNextCommand(globalObject) do\n"
                     "    table.insert(heard, GetCurrentCommand(globalObject) .. ':' .. "
                     "(GetCurrentParams(globalObject) or ''))\n"
                     "  end\n"
                     "  Update()\n"
                     "end\n");
    folder.WriteFile("Data/Scripts/list.dat", "main t_system main\nshop t_interface interface\n");
    data.LoadAll();
    data.LoadPlayerCar();
    data.money = 2000.0f;
    data.mission = 1;
  }
  ~ShopScreen() override { difficulty = 0; }

  // Shows the shop, then sends the clicks a frame apart; runs a few frames more.
  void Play(const std::vector<std::string>& clicks) {
    CPKernel kernel;
    CPScriptManager scripts;
    ASSERT_TRUE(scripts.LoadScriptList());
    CPRef<CPLuaScript> main = scripts.GetScript("main");
    CPRef<CPLuaScript> shop = scripts.GetScript("shop");
    main->SetPriority(20);
    shop->SetPriority(450);
    kernel.AddTask(main);
    kernel.AddTask(shop);
    const int last = static_cast<int>(clicks.size()) + 4;
    CPRef<FrameTask> driver(new FrameTask([&](int frame) {
      if (frame == 2) {
        scripts.SendCommandByName("shop", "show", "");
      } else if (frame > 2 && frame - 3 < static_cast<int>(clicks.size())) {
        scripts.SendCommandByName("shop", "button", clicks[static_cast<size_t>(frame - 3)]);
      } else if (frame == last) {
        ReadScreen();
        heard.clear();
        lua_State* state = main->GetLuaState();
        lua_getglobal(state, "heard");
        for (int i = 1; lua_istable(state, -1); ++i) {
          lua_rawgeti(state, -1, i);
          if (!lua_isstring(state, -1)) {
            lua_pop(state, 1);
            break;
          }
          heard.push_back(lua_tostring(state, -1));
          lua_pop(state, 1);
        }
        lua_pop(state, 1);
        written.clear();
        lua_State* shopState = shop->GetLuaState();
        lua_getglobal(shopState, "written");
        for (const char* name : {"detail_name", "detail_desc1", "detail_stats", "item1_name", "item2_name"}) {
          lua_getfield(shopState, -1, name);
          written[name] = lua_isstring(shopState, -1) ? lua_tostring(shopState, -1) : "(nothing)";
          lua_pop(shopState, 1);
        }
        lua_pop(shopState, 1);
        kernel.KillAllTasks();
      }
    }));
    driver->SetPriority(12);
    kernel.AddTask(driver);
    kernel.Execute();
    IPMMObject::CollectGarbage();
    EXPECT_FALSE(log.Contains("[string \"")) << "the shop script ran without an error";
  }

  // The state of the item rows: "open", "locked" (button disabled and its
  // grey face shown) or "none" (no row).
  void ReadScreen() {
    rows.clear();
    CPInterface* screen = nullptr;
    for (CPInterface* live : LiveInterfaces) {
      if (live->name == "shop") {
        screen = live;
      }
    }
    ASSERT_NE(screen, nullptr);
    // Which button each ring stands round: the one its margin inside it.
    rings.clear();
    ringsTakeMouse = false;
    for (const auto& [ringName, margin] : {std::pair<const char*, float>{"cat_marker", 4.0f},
                                           {"item_marker", 2.0f}, {"slot_marker", 2.0f}}) {
      CPWindow* ring = screen->FindWindow(ringName);
      ASSERT_NE(ring, nullptr) << ringName;
      std::string& ringed = rings[ringName];
      ringed = ring->visible ? "?" : "none";
      for (const auto& [name, window] : screen->windowMap) {
        if (ring->visible && name.find("_marker") == std::string::npos && window->x == ring->x + margin &&
            window->y == ring->y + margin) {
          ringed = name;
        }
      }
      ringsTakeMouse = ringsTakeMouse || ring->enabled;
    }
    for (int row = 1; row <= 9; ++row) {
      CPWindow* button = screen->FindWindow("item" + std::to_string(row));
      CPWindow* face = screen->FindWindow("item" + std::to_string(row) + "_locked");
      ASSERT_TRUE(button != nullptr && face != nullptr);
      if (!button->visible) {
        rows.push_back("none");
      } else if (!button->enabled && face->visible) {
        rows.push_back("locked");
      } else if (button->enabled && !face->visible) {
        rows.push_back("open");
      } else {
        rows.push_back("mixed");
      }
    }
  }

  ScratchFolder folder;
  LogRecorder log;
  CPGameData data;
  std::vector<std::string> rows;
  std::vector<std::string> heard;
  // The button each ring is round ("none" while hidden), and whether any
  // ring could take the mouse from the buttons.
  std::map<std::string, std::string> rings;
  bool ringsTakeMouse = true;
  // The last text the shop wrote into some of its elements.
  std::map<std::string, std::string> written;
};

TEST_F(ShopScreen, BuyingFillsTheFirstFreeSlotAndSellingGivesThePriceBack) {
  // Weapons of mission 1 beside the light gun: the machine gun (600), then
  // the shotgun (900). Buy the machine gun, then the shotgun; sell the
  // machine gun again from its slot.
  Play({"cat_weapons", "item1", "buy", "item1", "buy", "car_weapon2", "sell"});
  EXPECT_EQ(data.currentCar.weapons[0], "lgun");
  EXPECT_EQ(data.currentCar.weapons[1], "") << "sold";
  EXPECT_EQ(data.currentCar.weapons[2], "shotgun") << "the next free slot";
  EXPECT_FLOAT_EQ(data.money, 2000.0f - 900.0f);
  EXPECT_EQ(data.committedCar.weapons[2], "") << "nothing is fitted before the shop is left";
  EXPECT_TRUE(log.Contains("shop: bought mgun for 600, money 1400"));
  EXPECT_TRUE(log.Contains("shop: sold mgun for 600, money 1100"));
}

TEST_F(ShopScreen, RowsTheMoneyDoesNotReachAreLockedAndCannotBeBought) {
  struct Case {
    float money;
    std::vector<std::string> rows;
  };
  // The machine gun costs 600, the shotgun 900.
  const Case cases[] = {
      {2000.0f, {"open", "open", "none", "none", "none", "none", "none", "none", "none"}},
      {600.0f, {"open", "locked", "none", "none", "none", "none", "none", "none", "none"}},
      {599.0f, {"locked", "locked", "none", "none", "none", "none", "none", "none", "none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.money);
    data.LoadPlayerCar();
    data.money = c.money;
    Play({"cat_weapons", "item2"});
    EXPECT_EQ(rows, c.rows);
    Play({"cat_weapons", "item2", "buy"});
    EXPECT_EQ(data.currentCar.weapons[1], c.money >= 900.0f ? "shotgun" : "") << "only what the money reaches";
  }
}

TEST_F(ShopScreen, ASingleSlotItemTakesTheFittedOnesPlaceAndItsPriceCounts) {
  // Easy: every engine is offered. The stock engine (400) goes back toward
  // the racing engine (2500): 2100 is enough, 2099 is not.
  data.difficultFlag = true;
  data.money = 2100.0f;
  Play({"cat_engines", "item2", "buy"});
  EXPECT_EQ(rows[1], "open");
  EXPECT_EQ(data.currentCar.engine, "engine3");
  EXPECT_FLOAT_EQ(data.money, 0.0f);
  data.currentCar.engine = "engine1";
  data.money = 2099.0f;
  Play({"cat_engines", "item2"});
  EXPECT_EQ(rows[1], "locked");
}

TEST_F(ShopScreen, SuperWeaponChargesStopAtThreeAndTheEngineIsNeverSold) {
  data.difficultFlag = true;
  data.money = 10000.0f;
  Play({"cat_super", "item1", "buy", "item1", "buy", "item1", "buy", "car_engine", "sell", "cat_super"});
  EXPECT_EQ(data.currentCar.superWeapon, "smart");
  EXPECT_EQ(data.currentCar.superWeaponCount, 3);
  EXPECT_EQ(rows[0], "none") << "three charges: the list is empty";
  EXPECT_EQ(data.currentCar.engine, "engine1");
  EXPECT_FLOAT_EQ(data.money, 10000.0f - 3 * 1500.0f);
}

// A super weapon whose every charge was fired stays fitted with none; it
// is taken off for nothing, not sold at a charge's price.
TEST_F(ShopScreen, ASpentSuperWeaponIsTakenOffForNothing) {
  data.difficultFlag = true;
  data.money = 100.0f;
  data.currentCar.superWeapon = "smart";
  data.currentCar.superWeaponCount = 0;
  Play({"car_super", "sell"});
  EXPECT_EQ(data.currentCar.superWeapon, "");
  EXPECT_EQ(data.currentCar.superWeaponCount, 0);
  EXPECT_FLOAT_EQ(data.money, 100.0f);
  EXPECT_TRUE(log.Contains("shop: sold smart for 0, money 100"));

  data.currentCar.superWeapon = "smart";
  data.currentCar.superWeaponCount = 2;
  Play({"car_super", "sell"});
  EXPECT_EQ(data.currentCar.superWeaponCount, 1) << "one charge at a time";
  EXPECT_FLOAT_EQ(data.money, 1600.0f);
}

TEST_F(ShopScreen, AutoTradesTheCarInAndStartCommitsIt) {
  // Budget 2000 + 700 (light gun and stock engine): the second ready-made
  // car of mission 1 (2050) is the best it buys.
  Play({"auto", "start"});
  EXPECT_EQ(data.currentCar.weapons[0], "mgun");
  EXPECT_EQ(data.currentCar.weapons[1], "lgun");
  EXPECT_EQ(data.currentCar.armor, "armor1");
  EXPECT_FLOAT_EQ(data.money, 650.0f);
  EXPECT_EQ(data.committedCar, data.currentCar) << "Start fits what was bought";
  EXPECT_EQ(heard, std::vector<std::string>{"shop_closed:start"});
}

TEST_F(ShopScreen, TheDetailsSayHowToChooseUntilSomethingIsChosen) {
  // Mission 1 on normal offers no super weapon: the empty list says so.
  const struct {
    std::vector<std::string> clicks;
    std::string name;
    std::string firstRow;
  } cases[] = {
      {{}, "", "Machine gun"},
      {{"cat_super"}, "", "Nothing on offer here yet."},
      {{"item1"}, "Machine gun", "Machine gun"},
      {{"car_weapon2"}, "Empty slot", "Machine gun"},
      {{"car_weapon1"}, "Light machine gun", "Machine gun"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicks.empty() ? "the shop just opened" : c.clicks.back());
    Play(c.clicks);
    EXPECT_EQ(written["detail_name"], c.name);
    EXPECT_EQ(written["item1_name"], c.firstRow);
    if (c.name.empty()) {
      EXPECT_EQ(written["detail_desc1"].rfind("Click an item", 0), 0u) << written["detail_desc1"];
    }
  }
  EXPECT_EQ(written["item2_name"], "Shotgun");
}

// The numbers under an item's name are the ones its table gives under
// those words.
TEST_F(ShopScreen, TheDetailsShowTheItemsOwnFigures) {
  const struct {
    std::vector<std::string> clicks;
    const char* stats;
  } cases[] = {
      {{"item1"}, "Damage 6  Rounds 80  Rate 10"},
      {{"cat_mines", "item1"}, "Damage 50  Magazine 3"},
      {{"cat_armor", "item1"}, "Value 150"},
      // A bumper is for looks only: no figure to show.
      {{"cat_bumpers", "item1"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicks.front());
    Play(c.clicks);
    EXPECT_EQ(written["detail_stats"], c.stats);
  }
}

// An empty list tells the truth: with the only armour of mission 1 fitted
// there is nothing more of it to buy, which is not the same as none on offer.
TEST_F(ShopScreen, AnEmptyListSaysWhenTheCarCarriesAllThereIs) {
  data.money = 2000.0f;
  Play({"cat_armor"});
  ASSERT_EQ(written["item1_name"].empty(), false) << "mission 1 offers one armour";
  Play({"cat_armor", "item1", "buy"});
  ASSERT_EQ(data.currentCar.armor, "armor1");
  EXPECT_EQ(written["item1_name"], "The car carries all there is on offer here.");
  Play({"car_armor", "sell", "cat_super"});
  EXPECT_EQ(written["item1_name"], "Nothing on offer here yet.") << "no super weapon is on offer, and none is fitted";
}

TEST_F(ShopScreen, RingsMarkTheChosenCategoryItemAndSlot) {
  // Category, item row and slot of the car that the rings are round.
  const struct {
    std::vector<std::string> clicks;
    std::vector<std::string> ringed;
  } cases[] = {
      {{}, {"cat_weapons", "none", "none"}},
      {{"cat_armor"}, {"cat_armor", "none", "none"}},
      {{"item2"}, {"cat_weapons", "item2", "none"}},
      {{"item2", "car_engine"}, {"cat_engines", "none", "car_engine"}},
      {{"item1", "buy"}, {"cat_weapons", "none", "car_weapon2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicks.empty() ? "the shop just opened" : c.clicks.back());
    data.LoadPlayerCar();
    data.money = 2000.0f;
    Play(c.clicks);
    EXPECT_EQ((std::vector<std::string>{rings["cat_marker"], rings["item_marker"], rings["slot_marker"]}), c.ringed);
    EXPECT_FALSE(ringsTakeMouse);
  }
}

}  // namespace
