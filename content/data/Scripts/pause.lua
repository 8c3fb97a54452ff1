-- The pause over a running mission: the screen "pause". main stops the
-- game's clock and says "show"; Resume or Esc answers "pause_closed" with
-- "resume", Quit with "quit".

local KEY_ESCAPE = 27

dofile("Data\\Scripts\\menuscreen.lua")
local menu = OpenMenuScreen("pause")

RunMenuScreen(menu, {
  -- The display's crosshair would draw over the panel: it goes while the
  -- pause is up.
  show = function()
    SendCommandByName("gamemenu", "crosshair", "off")
  end,
  hide = function()
    SendCommandByName("gamemenu", "crosshair", "on")
  end,
  button = function(name)
    if name == "resume" or name == "quit" then
      PlaySpecialSound("menu_select")
      SendCommandByName("main", "pause_closed", name)
    end
  end,
  key = function(code)
    if ToInt(code) == KEY_ESCAPE then
      SendCommandByName("main", "pause_closed", "resume")
    end
  end,
})
