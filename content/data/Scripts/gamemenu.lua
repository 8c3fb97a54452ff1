-- The game's display while a mission runs: the screen gamemenu over the
-- level. main says "show" before the level starts and "hide" when it ends;
-- in between the display is refreshed every frame (the weapon and mine
-- windows, the armour and the counters, the prompt and the arrow toward the
-- next checkpoint, the crosshair of the weapon), the clock (unless the
-- level says it has none) and the score follow the level, the money follows
-- what the level says, and the engine's warning shows while the engine is
-- hot. "crosshair" "off" and "on" hide and bring back the crosshair.

local self = globalObject
local screen = CreateInterface("gamemenu", 0)
local shown = false
-- A level whose clock never runs out (the test range) says "clock" "off":
-- the display then shows no time, until it next comes up.
local clockShown = true
local NO_CLOCK = "--:--"

-- The engine's warning plate and the words on it. The plate is the window
-- of the engine fitted when the warning went up; the car may have another
-- engine by the time it comes down (a mission won while it showed and the
-- next one begun with a new engine, the range's next car), so the plate
-- that went up is the one taken down.
local hotPlate = nil
local function EngineHot(hot)
  if hotPlate ~= nil then
    SetWindowVisible(screen, hotPlate, false)
    hotPlate = nil
  end
  EngineState(screen, hot)
  if hot then
    local _, _, _, _, _, _, engine = GetRealCarInfo()
    if engine ~= nil and engine ~= "" then
      hotPlate = engine
    end
  end
  SetText(screen, "engine_hot", (hot and GetString("engine_hot")) or "")
end

local function WriteMoney(money)
  SetText(screen, "money", tostring(math.floor(tonumber(money) or 0)))
end

local function Show()
  clockShown = true
  if not shown then
    ActivateInterface(screen)
    SetCursor(screen, "bullet")
    EngineHot(false)
    -- A prompt left from a mission quit while it showed would otherwise
    -- stay on the next level's display, and on the range for good.
    SetText(screen, "checkpoint", "")
    WriteMoney(GetMoney())
    shown = true
  end
end

local function Hide()
  if shown then
    DeactivateInterface(screen)
    shown = false
  end
end

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "show" then
      Show()
    elseif command == "hide" then
      Hide()
    elseif command == "set_money" or command == "change_money" then
      WriteMoney(GetCurrentParams(self))
    elseif command == "clock" then
      clockShown = GetCurrentParams(self) ~= "off"
    elseif command == "init_game_interface" then
      InitGameInterface(screen)
    elseif command == "crosshair" then
      -- The pause hides the crosshair while its panel is up (the display's
      -- cursor would draw over it) and brings it back when it goes; the
      -- next refresh picks the weapon's own.
      if GetCurrentParams(self) == "off" then
        SetCursor(screen, "")
      elseif shown then
        SetCursor(screen, "bullet")
      end
    elseif command == "engine_temp" then
      EngineHot(GetCurrentParams(self) == "1")
    elseif command == "release_all" then
      Release(screen)
      screen = nil
    end
  end
  if shown and screen ~= nil then
    UpdateGameInterface(screen)
    if clockShown then
      UpdateTime(screen)
    else
      SetText(screen, "time", NO_CLOCK)
    end
    UpdateScore(screen, GetScore())
    UpdateInterface(screen)
  end
  Update()
end
