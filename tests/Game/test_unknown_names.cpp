// Script functions that look a name up: a name the game does not know gives
// what it always gave (an empty text, a blank kind, no sound, no cursor, no
// shot), and the tables looked in keep nothing of it, however many such
// names a script makes up.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../Interface/InterfaceTestSupport.h"
#include "Game/Data/PEnemyTypes.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "GameScriptTestHelpers.h"
#include "Script/ObjectRegistry.h"
#include "Sound/NAudio.h"

namespace {

class UnknownNamesTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    WriteScreen("panel", {TextBlock("t", "test", 5, 5, "A"), CursorBlock("arrow", "arrow.rdf")});
    screen = LoadScreen("panel");
  }
  void TearDown() override {
    screen = nullptr;
    weapons = nullptr;
    audio.reset();
    InterfaceFixture::TearDown();
  }

  CPRef<CPInterface> screen;
  CPGameData data;
  CPEnemyTypes types;
  std::unique_ptr<CNAudio> audio = std::make_unique<CNAudio>();
  CPRef<CPWeaponsSystem> weapons{new CPWeaponsSystem()};
};

TEST_F(UnknownNamesTest, NamesAScriptMakesUpAreAnsweredAsBeforeAndKeptNowhere) {
  const struct {
    const char* call;  // n is a name that no table holds, s the screen
    const char* shows;
    std::function<size_t()> size;
  } cases[] = {
      {"GetString(n)", "''", [this] { return data.GetTextCount(); }},
      {"SetTextString(s, 't', n)", "", [this] { return data.GetTextCount(); }},
      {"GetEnemyData(n)", "0 '' 0 '' ''", [this] { return types.GetCount(); }},
      {"PlaySpecialSound(n)", "", [this] { return audio->GetSoundMap().size(); }},
      {"PlaySpecialSound3D(n, 1, 2, 3)", "", [this] { return audio->GetSoundMap().size(); }},
      {"SetCursor(s, n)", "", [this] { return screen->cursorMap.size(); }},
      {"Shot(n, s, 0, 0, 0, 1, 0, 0)", "", [this] { return weapons->GetPoolCount(); }},
  };
  const std::string screenLine = "local s = StringToPointer(\"" + PointerToString(screen.Get()) + "\")\n";
  for (const auto& c : cases) {
    const size_t before = c.size();
    CPRef<CPLuaScript> script = MakeScript("probe", std::string(kShowResults) + screenLine +
                                                        "for i = 1, 500 do\n"
                                                        "  local n = 'made up ' .. i\n"
                                                        "  result = Show(" +
                                                        c.call + ")\nend\n");
    script->Update();
    ASSERT_FALSE(script->CanKill()) << c.call << " runs through";
    EXPECT_EQ(GlobalText(script, "result"), c.shows) << c.call << " answers an unknown name as it always did";
    EXPECT_EQ(c.size(), before) << c.call << " kept some of the 500 made-up names";
  }
  EXPECT_TRUE(weapons->GetLiveShots().empty()) << "no shot of an unknown name is in the air";
  EXPECT_FALSE(screen->currentCursor) << "an unknown cursor leaves the screen with none";
}

}  // namespace
