#pragma once
// Script-level tests of the game's functions: each call runs in a real script
// state, and whatever it returns comes back as one line of text, so a table of
// calls and the lines they should give covers a function's good and bad
// arguments at a glance.
//
// The lines: numbers as the script language prints them, texts in single
// quotes, tables as {a,b}, objects as "object", values separated by blanks;
// "<ended>" when the call ended the script with an error.
#include <string>
#include <vector>

#include "../Script/ScriptTestHelpers.h"
#include "GameDataTestHelpers.h"
#include "Script/ScriptManager.h"

inline const char* kShowResults = R"lua(
local function ShowValue(value)
  local kind = type(value)
  if kind == "string" then
    return "'" .. value .. "'"
  elseif kind == "table" then
    local parts = {}
    for i = 1, table.getn(value) do
      parts[i] = ShowValue(value[i])
    end
    return "{" .. table.concat(parts, ",") .. "}"
  elseif kind == "userdata" then
    return "object"
  end
  return tostring(value)
end
function Show(...)
  local parts = {}
  for i = 1, select("#", ...) do
    parts[i] = ShowValue(select(i, ...))
  end
  return table.concat(parts, " ")
end
)lua";

// Runs the statements, then shows what the expression gives.
inline std::string CallInScript(const std::string& expression, const std::string& before = "") {
  CPRef<CPLuaScript> script(new CPLuaScript());
  if (script->LoadScriptText("probe", std::string(kShowResults) + before + "\nresult = Show(" + expression +
                                          ")\n") != CPLuaScript::LOAD_OK) {
    return "<does not compile>";
  }
  script->Start();
  script->Update();
  if (script->CanKill()) {
    return "<ended>";
  }
  return GlobalText(script, "result");
}

// Runs statements; "" when they ran through, "<ended>" otherwise.
inline std::string RunInScript(const std::string& statements) { return CallInScript("", statements); }

// One call and the line it should give.
struct ScriptCall {
  const char* call;
  const char* shows;
};

// A game database with a small shop, the script manager, and a started
// "gamemenu" script that only collects what is sent to it.
class GameScriptTest : public GameDataTest {
 protected:
  GameScriptTest() {
    gameMenu = MakeScript("gamemenu", "while true do Update() end");
    manager.FileScript("gamemenu", gameMenu, {"interface"});
  }
  ~GameScriptTest() override {
    gameMenu = CPRef<CPLuaScript>();
    IPMMObject::CollectGarbage();
  }

  // A small shop (a few items per table, some offered from later missions;
  // every fraction exact in a float, so the scripts see the file's numbers),
  // a few texts, six ready-made cars, the starting car and the coefficients,
  // all loaded the way the game loads them.
  void LoadSmallGame() {
    Write("Data/w_info.dat",
          "lgun;w_lgun;100;1;0.5;2;3.5;10;100;8;0.25;w_lgun_d;1\n"
          "mgun;w_mgun;300;1;0.5;2;5;12;150;10;0.25;w_mgun_d;2\n"
          "gauss;w_gauss;2000;1;0;0;80;1;5;0.5;0;w_gauss_d;5\n");
    Write("Data/m_info.dat",
          "mine;m_mine;150;1;0.5;0.25;5;1;40;6;m_mine_d;1\n"
          "bigmine;m_bigmine;400;1;0.5;0.125;3;0.5;80;10;m_bigmine_d;3\n");
    Write("Data/sw_info.dat", "smart;sw_smart;500;sw_smart_d;2\n");
    Write("Data/b_info.dat", "bamper1;b_bamper1;200;10;b_bamper1_d;1\n");
    Write("Data/e_info.dat", "laser;e_laser;120;0;e_laser_d;1\nrepair;e_repair;250;2.5;e_repair_d;2\n");
    Write("Data/a_info.dat", "armor1;a_armor1;300;150;a_armor1_d;1\n");
    Write("Data/d_info.dat",
          "engine1;d_engine1;250;1;2;3;0.125;0.25;d_engine1_d;1\n"
          "engine2;d_engine2;700;1.5;2.5;3.5;0.0625;0.25;d_engine2_d;2\n");
    Write("Data/strings.txt",
          "w_lgun~Light gun\nw_lgun_d~A small gun\nautosave~Autosave\nnoname~Driver\n"
          "undefined~not set\nspace~Space bar\nenter~Return\n");
    Write("Data/player.dat", "lgun\nnone\nnone\nnone\nnone\nnone\nengine1\nnone\n0\nnone\nnone\n");
    Write("Data/coeff.dat", "1.2\n1.1\n0.8\n0.9\n");
    // Three cars a mission for two missions, each dearer than the one before.
    Write("Data/shop.dat",
          "lgun;none;none;none;none;none;engine1;none;0;none\n"
          "lgun;none;none;laser;none;none;engine1;none;0;mine\n"
          "mgun;none;none;laser;none;bamper1;engine1;none;0;mine\n"
          "mgun;lgun;none;laser;none;bamper1;engine1;armor1;0;mine\n"
          "mgun;lgun;none;laser;repair;bamper1;engine2;armor1;1;mine\n"
          "gauss;mgun;lgun;laser;repair;bamper1;engine2;armor1;2;bigmine\n");
    data.LoadAll();
  }

  // Checks every call of a table in a fresh script.
  void ExpectCalls(const std::vector<ScriptCall>& calls, const std::string& before = "") {
    for (const ScriptCall& call : calls) {
      EXPECT_EQ(CallInScript(call.call, before), call.shows) << call.call;
    }
  }

  // Every command "gamemenu" received so far, as "name:params" with the
  // parameters joined by ",".
  std::vector<std::string> TakeGameMenuCommands() {
    std::vector<std::string> taken;
    while (gameMenu->NextCommand()) {
      const ScriptCommand* command = gameMenu->GetCurrentCommand();
      std::string line = command->command + ":";
      for (size_t i = 0; i < command->params.size(); ++i) {
        line += (i > 0 ? "," : "") + command->params[i];
      }
      taken.push_back(line);
    }
    return taken;
  }

  LogRecorder log;
  CPScriptManager manager;
  CPRef<CPLuaScript> gameMenu;
};
