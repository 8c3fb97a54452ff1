-- The choice at the start of a new game: the screen "newgame". main says
-- "show" and "hide"; the player's choice goes back with "newgame_closed":
-- "easy", "normal" or "cancel" (Back or Esc).

local KEY_ESCAPE = 27
local CHOICES = { easy = "easy", normal = "normal", back = "cancel" }

dofile("Data\\Scripts\\menuscreen.lua")
local menu = OpenMenuScreen("newgame")

RunMenuScreen(menu, {
  show = function() end,
  button = function(name)
    local choice = CHOICES[name]
    if choice then
      PlaySpecialSound("menu_select")
      SendCommandByName("main", "newgame_closed", choice)
    end
  end,
  key = function(code)
    if ToInt(code) == KEY_ESCAPE then
      SendCommandByName("main", "newgame_closed", "cancel")
    end
  end,
})
