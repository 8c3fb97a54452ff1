-- A mission: the script of the level's own model. main has read the
-- mission's file (LoadMissionInfo) before the level started, so the
-- checkpoint records and the enemy sources are known: record n (from 0)
-- holds the seconds to reach checkpoint n + 1, how many enemies may be
-- alive at once, how many are sent in all, and the money for reaching it.
--
-- While the car drives to a checkpoint, enemies come every few seconds up
-- to the record's counts: from a source of the checkpoint's set when one
-- is near enough to the car, else from a free place around the car. A
-- passed checkpoint shows the next with its time; after the last one main
-- hears "mission_complete", and when the car is destroyed ("death")
-- "mission_failed". The clock running out is the level's own report
-- ("level_failed" to main).
--
-- The script runs on from one level to the next: each level's model wakes
-- it with "add_object", which starts the count afresh, and puts it to
-- sleep with "delete_object".

local self = globalObject
-- Seconds between two enemies sent.
local SEND_INTERVAL = 2

local checkpoint = 0
local sent = 0
local sinceSent = SEND_INTERVAL
local over = true
local count = 0

local function Begin()
  checkpoint = 0
  sent = 0
  sinceSent = SEND_INTERVAL
  over = false
  count = GetCheckPointsCount()
  print("level: mission " .. tostring(GetCurrentMission()) .. " begins, " .. count .. " checkpoints")
end

-- Sends one enemy for the current checkpoint when its counts allow.
local function SendEnemy()
  local alive, total = GetCheckPointInfo(checkpoint)
  if alive == nil or sent >= total or GetAICount() >= alive then
    return
  end
  local kind, fromSource, x, y = GetEnemyType(checkpoint + 1, true)
  if kind == nil or kind == "" then
    return
  end
  if not fromSource then
    local found
    found, x, y = GetPositionForEnemy(kind, 0, nil, 0, 0)
    if not found then
      return
    end
  end
  AddEnemy(kind, x, y)
  sent = sent + 1
  print("level: " .. kind .. " sent to " .. math.floor(x) .. ", " .. math.floor(y) .. (fromSource and " from a source" or ""))
  sinceSent = 0
end

-- The reward of the checkpoint just passed (record index, from 0): its
-- money, and perhaps a bonus at the gate.
local function Reward(index, x, y)
  local _, _, money = GetCheckPointInfo(index)
  if money ~= nil and money ~= 0 then
    SetMoney(GetMoney() + money)
  end
  if x ~= nil and y ~= nil then
    SetBonus(x, y, index)
  end
end

local function CheckpointPassed(name, x, y)
  Reward(checkpoint, tonumber(x), tonumber(y))
  checkpoint = checkpoint + 1
  print("level: checkpoint " .. checkpoint .. " passed (" .. tostring(name) .. "), " .. count .. " in all")
  if checkpoint >= count then
    over = true
    SendCommandByName("main", "mission_complete", "")
    return
  end
  sent = 0
  local _, _, _, seconds = GetCheckPointInfo(checkpoint)
  if seconds ~= nil then
    SetLevelTime(seconds)
  end
  ShowCheckPoint()
end

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "add_object" then
      Begin()
    elseif command == "delete_object" then
      over = true
    elseif command == "check_point" and not over and GetPlayerPosition() == nil then
      -- The clock ran out in the frame the car reached the gate, and main
      -- has ended the mission and its level since: the gate pays nothing.
      over = true
    elseif command == "check_point" and not over then
      CheckpointPassed(GetCurrentParams(self))
    elseif command == "death" and not over then
      over = true
      print("level: the car is destroyed")
      SendCommandByName("main", "mission_failed", "")
    end
  end
  if not over then
    sinceSent = sinceSent + GetDeltaTime()
    if sinceSent >= SEND_INTERVAL then
      SendEnemy()
    end
  end
  Update()
end
