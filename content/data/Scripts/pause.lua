-- The pause over a running mission: the screen "pause". main stops the
-- game's clock and says "show"; Resume or Esc answers "pause_closed" with
-- "resume", Quit with "quit".

local self = globalObject
local screen = CreateInterface("pause", 0)
local shown = false
local KEY_ESCAPE = 27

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
      local button = GetCurrentParams(self)
      if button == "resume" or button == "quit" then
        PlaySpecialSound("menu_select")
        SendCommandByName("main", "pause_closed", button)
      end
    elseif command == "key" and shown and ToInt(GetCurrentParams(self)) == KEY_ESCAPE then
      SendCommandByName("main", "pause_closed", "resume")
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
