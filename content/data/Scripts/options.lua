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

dofile("Data\\Scripts\\menuscreen.lua")
local screen = nil
local menu = OpenMenuScreen("options", function(created)
  screen = created
  for i = 1, table.getn(SETTINGS) do
    SetTextString(screen, SETTINGS[i].row .. "_name", SETTINGS[i].name)
  end
end)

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
-- hundredth so that repeated steps do not drift. A value config.cfg gave
-- beyond the range on the button's side stays as it is: the button never
-- moves it the other way.
local function Change(setting, direction)
  local old = setting.get() or 0
  if (direction > 0 and old >= setting.high) or (direction < 0 and old <= setting.low) then
    ShowValue(setting)
    return
  end
  local value = old + direction * setting.step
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

RunMenuScreen(menu, {
  show = ShowValues,
  button = function(name)
    PlaySpecialSound("menu_select")
    if name == "back" then
      menu.Leave()
    elseif BUTTONS[name] then
      Change(BUTTONS[name].setting, BUTTONS[name].direction)
    end
  end,
  key = function(code)
    if ToInt(code) == KEY_ESCAPE then
      menu.Leave()
    end
  end,
})
