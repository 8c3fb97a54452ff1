-- The choice at the start of a new game: the screen "newgame". main says
-- "show" and "hide"; the player's choice goes back with "newgame_closed":
-- "easy", "normal" or "cancel" (Back or Esc).

local self = globalObject
local screen = CreateInterface("newgame", 0)
local shown = false
local KEY_ESCAPE = 27
local CHOICES = { easy = "easy", normal = "normal", back = "cancel" }

LockButton(screen, "frame")

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "show" and not shown then
      ActivateInterface(screen)
      shown = true
    elseif command == "hide" and shown then
      DeactivateInterface(screen)
      shown = false
    elseif command == "button" and shown then
      local choice = CHOICES[GetCurrentParams(self)]
      if choice then
        PlaySpecialSound("menu_select")
        SendCommandByName("main", "newgame_closed", choice)
      end
    elseif command == "key" and shown and ToInt(GetCurrentParams(self)) == KEY_ESCAPE then
      SendCommandByName("main", "newgame_closed", "cancel")
    elseif command == "release_all" then
      Release(screen)
      screen = nil
    end
  end
  if shown and screen ~= nil then
    UpdateInterface(screen)
  end
  Update()
end
