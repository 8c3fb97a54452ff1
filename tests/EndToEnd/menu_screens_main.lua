-- A stand-in for the game's start-up script, for the menu screens' run: it
-- starts the menu and the four screens behind it, opens the screen of each
-- menu button, shows the menu again when a screen is left, and says in the
-- log what came back. New game opens the save screen (where the shop's Save
-- would), and the first visit to the scores enters a new best score.

ActivateObject("mainmenu", 450)
ActivateObject("options", 450)
ActivateObject("controls", 450)
ActivateObject("saveload", 450)
ActivateObject("scores", 450)

local scoresShown = false
local CLOSED = { options_closed = true, controls_closed = true, saveload_closed = true, scores_closed = true }

local function Open(screen, params)
  SendCommandByName("mainmenu", "hide", "")
  SendCommandByName(screen, "show", params)
end

while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    local params = table.concat({ GetCurrentParams(globalObject) }, ",")
    if command == "menu_ready" or command == "video_skip" then
      SendCommandByName("mainmenu", "show", "")
    elseif command == "menu_shown" then
      print("stand-in: the menu shows " .. params)
    elseif command == "menu_choice" then
      print("stand-in: chosen " .. params)
      if params == "options" or params == "controls" then
        Open(params, "")
      elseif params == "scores" then
        Open("scores", scoresShown and "" or "new:7000")
        scoresShown = true
      elseif params == "new" then
        Open("saveload", "save")
      elseif params == "load" then
        Open("saveload", "load")
      elseif params == "quit" then
        KillAllTasks()
      end
    elseif CLOSED[command] then
      print("stand-in: " .. command .. " " .. params)
      local _, titles = GetSaves()
      local name, score = GetScoreLine(0)
      print("stand-in: slot 2 holds '" .. titles[2] .. "', the best score is " .. name .. " " .. score)
      SendCommandByName("mainmenu", "show", "")
    end
  end
  Update()
end
