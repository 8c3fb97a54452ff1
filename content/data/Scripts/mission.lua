-- A mission: the script of the level's own model. It sets the clock for
-- each checkpoint (the seconds of the mission's file, one line per
-- checkpoint), shows the next checkpoint when one is passed and tells main
-- when the last one is behind the car ("mission_complete").

-- Seconds to reach each checkpoint, by mission, as Data\Levels\level<n>.mis
-- gives them.
local TIMES = {
  { 90, 80, 70 },
  { 90, 80, 70, 60 },
  { 80, 70, 60 },
}

local self = globalObject
local mission = GetCurrentMission() or 1
local times = TIMES[mission] or TIMES[1]
local passed = 0

SetLevelTime(times[1])
print("mission: mission " .. mission .. " begins, " .. table.getn(times) .. " checkpoints")

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "check_point" then
      local point, x, y = GetCurrentParams(self)
      passed = passed + 1
      print("mission: checkpoint " .. point .. " passed at " .. x .. ", " .. y)
      if passed < table.getn(times) then
        SetLevelTime(times[passed + 1])
        ShowCheckPoint()
      else
        SendCommandByName("main", "mission_complete", "")
      end
    end
  end
  Update()
end
