-- The options screen: the sound and music volumes, the mouse speed and the
-- brightness, each with a - and a + button and its value between them.
-- A change acts at once through the game's own functions, which keep the
-- values as settings (written to config.cfg with the settings). main shows
-- the screen ("show") and hears "options_closed" when the player leaves it
-- with Back or Esc.

local KEY_ESCAPE = 27

-- Each setting: its row on the screen, the text key of its name, how it is
-- read and changed, its range and step, and the value shown for it in per
-- cent of normal. The mouse setting adds to a speed of 1, and a speed of 0
-- would stop the cursor, so it keeps well clear of -1. The brightness
-- stays within what the settings file accepts.
local SETTINGS = {
  { row = "sound", name = "opt_sound", get = GetSoundVolume, set = SetSoundVolume,
    low = 0, high = 1, step = 0.1, percent = function(value) return value * 100 end },
  { row = "music", name = "opt_music", get = GetMusicVolume, set = SetMusicVolume,
    low = 0, high = 1, step = 0.1, percent = function(value) return value * 100 end },
  { row = "mouse", name = "opt_mouse", get = GetMouse, set = SetMouse,
    low = -0.75, high = 2, step = 0.25, percent = function(value) return (1 + value) * 100 end },
  { row = "brightness", name = "opt_brightness", get = GetBrightness, set = SetBrightness,
    low = 0.1, high = 1, step = 0.1, percent = function(value) return value * 100 end },
}

local screen = CreateInterface("options", 0)
local shown = false

-- The panel behind the rows never takes the mouse from the buttons.
LockButton(screen, "frame")

for i = 1, table.getn(SETTINGS) do
  SetTextString(screen, SETTINGS[i].row .. "_name", SETTINGS[i].name)
end

local function ShowValue(setting)
  local value = setting.get() or 0
  SetText(screen, setting.row .. "_value", math.floor(setting.percent(value) + 0.5) .. "%")
end

local function ShowValues()
  for i = 1, table.getn(SETTINGS) do
    ShowValue(SETTINGS[i])
  end
end

-- One step up (+1) or down (-1), kept in the range and rounded to the
-- hundredth so that repeated steps do not drift.
local function Change(setting, direction)
  local value = (setting.get() or 0) + direction * setting.step
  if value < setting.low then
    value = setting.low
  elseif value > setting.high then
    value = setting.high
  end
  setting.set(math.floor(value * 100 + 0.5) / 100)
  ShowValue(setting)
end

-- The button of each - and +: which setting it changes, and which way.
local BUTTONS = {}
for i = 1, table.getn(SETTINGS) do
  BUTTONS[SETTINGS[i].row .. "_minus"] = { setting = SETTINGS[i], direction = -1 }
  BUTTONS[SETTINGS[i].row .. "_plus"] = { setting = SETTINGS[i], direction = 1 }
end

local function Show()
  ShowValues()
  if not shown then
    ActivateInterface(screen)
    shown = true
  end
end

local function Hide()
  if shown then
    DeactivateInterface(screen)
    shown = false
  end
end

local function Leave()
  Hide()
  SendCommandByName("main", "options_closed", "")
end

while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    if command == "show" then
      Show()
    elseif command == "hide" then
      Hide()
    elseif command == "button" and shown then
      -- Only a shown screen acts: a hidden one's focused button still
      -- hears the mouse.
      local name = GetCurrentParams(globalObject)
      PlaySpecialSound("menu_select")
      if name == "back" then
        Leave()
      elseif BUTTONS[name] then
        Change(BUTTONS[name].setting, BUTTONS[name].direction)
      end
    elseif command == "key" and shown then
      if ToInt(GetCurrentParams(globalObject)) == KEY_ESCAPE then
        Leave()
      end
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
