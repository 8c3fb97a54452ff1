-- The game's display while a level runs. Until it exists, it writes what it
-- is told to the log: every command the first time, and the ones that come
-- every frame (money, the display's refresh) only then.

local self = globalObject
local EVERY_FRAME = { change_money = true, update_game_interface = true }
local heard = {}

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if not (EVERY_FRAME[command] and heard[command]) then
      local a, b, c = GetCurrentParams(self)
      print("gamemenu: " .. command .. " " .. (a or "") .. " " .. (b or "") .. " " .. (c or ""))
    end
    heard[command] = true
  end
  Update()
end
