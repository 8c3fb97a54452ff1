-- The test range: the script of its level's own model. No clock runs out
-- here (the clock is set far ahead again and again); the player drives
-- among the targets and tries the weapons. The "super" key asks main for
-- the next of the shop's ready-made cars, so every kind of weapon gets its
-- turn.

local self = globalObject
local PLENTY = 100000

SetLevelTime(PLENTY)

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "key_action" then
      local action, state = GetCurrentParams(self)
      if action == "super" and state == "1" then
        SendCommandByName("main", "next_preset", "")
      end
    end
  end
  SetLevelTime(PLENTY)
  Update()
end
