-- The test range: the script of its level's own model. No clock runs out
-- here (the clock is set far ahead again and again); the player drives
-- among the targets and tries the weapons and the pick-ups.
--
-- Each time the range starts (the level's model wakes this script with
-- "add_object") it lays a money, an armour and a super bonus in a row
-- that leads from the start to the pulse pad, and lays them again whenever their lifetime is over;
-- the level's start lays the time bonus itself. Driving into the pulse pad
-- (the glowing gate at the row's end) fires the pulse where the pad stands,
-- once each time the car comes in. The "super" key fires the super weapon
-- when the car has a charge (the car's own script does that); then, once
-- the flash is over, it asks main for the next of the shop's ready-made
-- cars, so every kind of weapon gets its turn.
--
-- The places here are those of range.level: keep them in step.

local self = globalObject
local PLENTY = 100000

-- The bonuses beside the start, by weapons.dat name, at height 0.
local BONUSES = {
  { "money_bonus", -4, -22 },
  { "armor_bonus", -9, -17 },
  { "super_bonus", -14, -12 },
}
-- The bonuses live 30 seconds (weapons.dat); they are laid again a little later.
local BONUS_INTERVAL = 31
-- The pulse pad: its place, how near the car sets it off, and how far the
-- car must go again before it fires once more.
local PAD_X, PAD_Y = -19, -7
local PAD_REACH = 3
local PAD_AWAY = 6
-- The super weapon's flash lasts two seconds.
local FLASH_TIME = 2.2

-- The level's own model, which the places are given from (its identifier
-- comes with "add_object"); nil while the range is not running.
local model = nil
local sinceLaid = 0
local padArmed = true
-- The car's super-weapon charges as of the last frame, and the seconds
-- left before the next car is asked for (nil: none is waiting).
local charges = 0
local nextCarIn = nil

local function LayBonuses()
  for i = 1, table.getn(BONUSES) do
    local bonus = BONUSES[i]
    Shot(bonus[1], model, bonus[2], bonus[3], 0, 0, 1, 0)
  end
  sinceLaid = 0
end

local function Begin(object)
  model = object
  padArmed = true
  nextCarIn = nil
  SetLevelTime(PLENTY)
  -- The display shows no clock for a time that never runs out.
  SendCommandByName("gamemenu", "clock", "off")
  LayBonuses()
  print("range: the bonuses are laid and the pulse pad is armed")
end

-- The pad fires when the car drives into it, and again only after the car
-- has left it.
local function WatchPad()
  local px, py = GetPlayerPosition()
  if px == nil then
    return
  end
  local dx, dy = px - PAD_X, py - PAD_Y
  local distance = math.sqrt(dx * dx + dy * dy)
  if padArmed and distance < PAD_REACH then
    padArmed = false
    Shot("emp1", model, PAD_X, PAD_Y, 0, 0, 1, 0)
    print("range: the pulse pad fires")
  elseif not padArmed and distance > PAD_AWAY then
    padArmed = true
  end
end

-- The tenth of the committed car's fields is its super-weapon charges.
local function Charges()
  local _, _, _, _, _, _, _, _, _, count = GetRealCarInfo()
  return tonumber(count) or 0
end

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "add_object" then
      Begin(StringToPointer(GetCurrentParams(self)))
    elseif command == "delete_object" then
      model = nil
    elseif command == "key_action" then
      local action, state = GetCurrentParams(self)
      if action == "super" and state == "1" and model ~= nil and nextCarIn == nil then
        -- With a charge the car's script fires the flash: let it end first.
        if charges > 0 then
          nextCarIn = FLASH_TIME
        else
          nextCarIn = 0
        end
      end
    end
  end
  if model ~= nil then
    SetLevelTime(PLENTY)
    sinceLaid = sinceLaid + GetDeltaTime()
    if sinceLaid >= BONUS_INTERVAL then
      LayBonuses()
    end
    WatchPad()
    charges = Charges()
    if nextCarIn ~= nil then
      nextCarIn = nextCarIn - GetDeltaTime()
      if nextCarIn <= 0 then
        nextCarIn = nil
        SendCommandByName("main", "next_preset", "")
      end
    end
  end
  Update()
end
