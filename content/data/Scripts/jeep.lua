-- The player's car. It hears the keys ("key_action" with the action and 1
-- for pressed, 0 for released) and drives the car screen-relative: the
-- arrows name a direction on the screen, and the car turns toward it,
-- driving backward when that is the shorter way round. "fire" and "mine"
-- hold the triggers, "super" fires the super weapon while a charge is
-- left, the wheel and the weapon keys change the weapon (on
-- ",0": the wheel sends nothing else), and every frame the weapon aims at
-- the ground under the crosshair (the pointer, from "mouse_move"). Every hit
-- the car takes ("damage") goes through DamagePlayer, which alone lowers the
-- armour; when it says the car is done, the car is killed, once.
--
-- KORDAVAN_DEMO_MISSION (set by unattended runs) drives the car itself:
-- straight ahead at full throttle, firing in bursts.

-- The car this script drives: it says so when it wakes ("add_object" with
-- its identifier) and lets go when it sleeps ("delete_object").
local car = nil
local autopilot = os.getenv("KORDAVAN_DEMO_MISSION") ~= nil

-- The arrows held: x across the screen (right +), y up the screen (up +).
local held = { up = false, down = false, left = false, right = false }
-- The fire and mine triggers held.
local triggers = { fire = false, mine = false }
local AIM_DISTANCE = 25
local FULL_LOCK = 0.45
-- The engine's three figures ("set_car_params"); the first scales the throttle.
local enginePower = 1
-- The third scales the steering.
local grip = 1
-- The pointer as fractions of the screen, and whether the car is done.
local pointerX, pointerY = 0.5, 0.5
local dead = false
local fireTime = 0

local function ScreenDirection()
  local x, y = 0, 0
  if held.right then x = x + 1 end
  if held.left then x = x - 1 end
  if held.up then y = y + 1 end
  if held.down then y = y - 1 end
  return x, y
end

-- The camera looks along the car's heading, so "up the screen" is the way
-- the car faces; the world direction is the screen direction turned by it.
-- GetRotateDirection measures headings with 0 along -y (its own
-- convention): the car faces (sin h, -cos h) for the heading h it reads.
local function Drive()
  local x, y = ScreenDirection()
  if car == nil then
    return
  end
  if autopilot then
    x, y = 0, 1
  end
  if x == 0 and y == 0 then
    SetCarParams(car, 0, 0)
    return
  end
  local h = GetPlayerDirection()
  local fx, fy = math.sin(h), -math.cos(h)
  local rx, ry = -fy, fx
  local dx = fx * y + rx * x
  local dy = fy * y + ry * x
  local turn, reverse = GetRotateDirection(0, 0, math.floor(dx * 1000 + 0.5), math.floor(dy * 1000 + 0.5))
  local steering = turn * grip
  if steering > FULL_LOCK * grip then steering = FULL_LOCK * grip end
  if steering < -FULL_LOCK * grip then steering = -FULL_LOCK * grip end
  local throttle = enginePower
  if reverse then
    throttle = -enginePower
  end
  SetCarParams(car, throttle, steering)
end

-- The weapon turns toward the ground point under the crosshair (and tilts
-- toward what lies there); the autopilot aims ahead of the car.
local function Aim()
  if autopilot then
    local px, py = GetPlayerPosition()
    if px == nil then
      return
    end
    -- The level's heading counts from +x: the car faces (cos h, sin h) in
    -- the world (Drive's turn works in GetRotateDirection's own frame).
    local h = GetPlayerDirection()
    SetWeaponPos(px + math.cos(h) * AIM_DISTANCE, py + math.sin(h) * AIM_DISTANCE, 1, nil)
    return
  end
  local hit, what, gx, gy = CrossInterfaceRay(pointerX, pointerY)
  if gx ~= nil then
    SetWeaponPos(gx, gy, 0, hit and what or nil)
  end
end

-- The arrows and the triggers are kept as they are held even before the
-- car is known: a key already down when the mission starts still counts.
local function OnKey(action, pressed)
  if held[action] ~= nil then
    held[action] = pressed
    return
  end
  if action == "fire" or action == "mouse0" then
    triggers.fire = pressed
    if car ~= nil then SetShot(car, pressed) end
  elseif action == "mine" or action == "mouse1" then
    triggers.mine = pressed
    if car ~= nil then SetMineShot(car, pressed) end
  elseif car == nil then
    return
  elseif action == "super" and pressed then
    SmartBomb()
  elseif action == "next_weapon" and not pressed then
    SetNextWeapon(car)
  elseif action == "prev_weapon" and not pressed then
    SetPrevWeapon(car)
  end
end

while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    if command == "add_object" then
      car = StringToPointer(GetCurrentParams(globalObject))
      dead = false
      if triggers.fire then SetShot(car, true) end
      if triggers.mine then SetMineShot(car, true) end
    elseif command == "delete_object" then
      car = nil
    elseif command == "key_action" then
      local action, state = GetCurrentParams(globalObject)
      OnKey(action, state == "1")
    elseif command == "mouse_move" then
      local x, y = GetCurrentParams(globalObject)
      pointerX = tonumber(x) or pointerX
      pointerY = tonumber(y) or pointerY
    elseif command == "damage" then
      local amount = GetCurrentParams(globalObject)
      if car ~= nil and not DamagePlayer(car, tonumber(amount) or 0) and not dead then
        dead = true
        KillPlayer(car)
      end
    elseif command == "set_car_params" then
      local power, _, steer = GetCurrentParams(globalObject)
      enginePower = tonumber(power) or 1
      grip = tonumber(steer) or 1
      print("jeep: engine power " .. enginePower .. ", grip " .. grip)
    end
  end
  if autopilot and car ~= nil then
    local before = fireTime
    fireTime = fireTime + GetDeltaTime()
    if math.floor(fireTime / 2) ~= math.floor(before / 2) then
      local px, py = GetPlayerPosition()
      print("jeep: at " .. (px or 0) .. ", " .. (py or 0) .. " heading " .. GetPlayerDirection())
    end
    -- Two seconds on, two off (no math.mod or math.fmod: the one is
    -- Lua 5.0's name, the other 5.1's).
    SetShot(car, fireTime - math.floor(fireTime / 4) * 4 < 2)
  end
  if car ~= nil and not dead then
    Drive()
    Aim()
  end
  Update()
end
