-- The player's car. It hears the keys ("key_action" with the action and 1
-- for pressed, 0 for released) and drives the car as its driver would: the
-- camera swings in behind the car, so up the screen is the way the car
-- faces. Up drives forward and down backward; left and right steer, and
-- held alone they drive forward round the turn, so the car goes the way
-- that is pressed. "fire" and "mine" hold the triggers, "super" fires the
-- super weapon while a charge is left, the wheel and the weapon keys change
-- the weapon (on ",0": the wheel sends nothing else), and every frame the
-- weapon aims at the ground under the crosshair (the pointer, from
-- "mouse_move"). Every hit the car takes ("damage") goes through
-- DamagePlayer, which alone lowers the armour; when it says the car is
-- done, the car is killed, once.
--
-- While the game is paused (its clock stopped) the triggers are kept as
-- they are held but pull nothing, the super weapon is not fired, the wheel
-- and the weapon keys change nothing and the weapon does not follow the
-- pointer: a click on the pause's buttons is no shot.
--
-- KORDAVAN_DEMO_MISSION (set by unattended runs) drives the car itself:
-- straight ahead at full throttle, firing in bursts.

-- The car this script drives: it says so when it wakes ("add_object" with
-- its identifier) and lets go when it sleeps ("delete_object").
local car = nil
local autopilot = os.getenv("KORDAVAN_DEMO_MISSION") ~= nil

-- The arrows held.
local held = { up = false, down = false, left = false, right = false }
-- The fire and mine triggers held.
local triggers = { fire = false, mine = false }
local AIM_DISTANCE = 25
local FULL_LOCK = 0.45
-- The car (jeep.rdf) weighs 2.5, against the 0.7 the drive's force suits,
-- so that blows and bumps do not roll it over: the throttle pulls in
-- proportion to the weight, and half as much again for what the weight
-- loses to the tyres, so it runs as briskly as the light car would.
local PULL = 1.5 * 2.5 / 0.7
-- The engine's three figures ("set_car_params"); the first scales the throttle.
local enginePower = 1
-- The third scales the steering.
local grip = 1
-- The pointer as fractions of the screen, and whether the car is done.
local pointerX, pointerY = 0.5, 0.5
local dead = false
local fireTime = 0
-- Whether the triggers were let go for a pause.
local paused = false

-- The throttle (forward +1, backward -1) and the steering (left +1, right
-- -1) that the arrows held ask for: a positive steering turns the car to
-- its driver's left, which with the camera behind it is the screen's left.
local function Arrows()
  local ahead, turn = 0, 0
  if held.up then ahead = ahead + 1 end
  if held.down then ahead = ahead - 1 end
  if held.left then turn = turn + 1 end
  if held.right then turn = turn - 1 end
  return ahead, turn
end

local function Drive()
  if car == nil then
    return
  end
  local ahead, turn = Arrows()
  if autopilot then
    ahead, turn = 1, 0
  end
  if ahead == 0 and turn == 0 then
    SetCarParams(car, 0, 0)
    return
  end
  -- A turn held alone drives on round it: a car turns only as it rolls.
  if ahead == 0 then
    ahead = 1
  end
  SetCarParams(car, ahead * enginePower * PULL, turn * FULL_LOCK * grip)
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
    -- the world.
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
    if car ~= nil and not paused then SetShot(car, pressed) end
  elseif action == "mine" or action == "mouse1" then
    triggers.mine = pressed
    if car ~= nil and not paused then SetMineShot(car, pressed) end
  elseif car == nil then
    return
  elseif action == "super" and pressed and not IsTimerStopped() then
    SmartBomb()
  elseif action == "next_weapon" and not pressed and not IsTimerStopped() then
    SetNextWeapon(car)
  elseif action == "prev_weapon" and not pressed and not IsTimerStopped() then
    SetPrevWeapon(car)
  end
end

-- The pause lets the triggers go, and its end pulls again the ones held.
local function FollowPause()
  local stopped = IsTimerStopped()
  if stopped == paused then
    return
  end
  paused = stopped
  if car ~= nil then
    SetShot(car, triggers.fire and not paused)
    SetMineShot(car, triggers.mine and not paused)
  end
end

while true do
  FollowPause()
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    if command == "add_object" then
      car = StringToPointer(GetCurrentParams(globalObject))
      dead = false
      if triggers.fire and not paused then SetShot(car, true) end
      if triggers.mine and not paused then SetMineShot(car, true) end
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
  if autopilot and car ~= nil and not paused then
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
  FollowPause()
  if car ~= nil and not dead then
    Drive()
    if not paused then
      Aim()
    end
  end
  Update()
end
