-- Saving and loading: thirteen slots with the titles of the games in them
-- (GetSaves); slot 13 is the autosave, which the game writes itself and the
-- player can only load. A slot whose file is damaged says so: it cannot be
-- loaded, and saving into it replaces what is left of it. main shows the
-- screen with "show" and "save" or "load".
--
-- Saving: a picked slot is written at once (SaveGame into "save<n>.sav")
-- and main hears "saveload_closed" with "saved:<n>"; a save that fails
-- keeps the screen up and says so. Loading: a slot with a game in it gives
-- "saveload_closed" with "load:<n>", and main loads it. Back or Esc gives
-- "saveload_closed" with "cancel".

local KEY_ESCAPE = 27
local SLOTS = 13
local AUTOSAVE_SLOT = 13

dofile("Data\\Scripts\\menuscreen.lua")
-- The grey faces over the slots that cannot be picked never take the mouse.
local screen = nil
local menu = OpenMenuScreen("saveload", function(created)
  screen = created
  for slot = 1, SLOTS do
    LockButton(screen, "slot" .. slot .. "_locked")
  end
end)
local mode = "load"
-- Whether each slot can be picked in the mode shown.
local open = {}

local function FileName(slot)
  return "save" .. slot .. ".sav"
end

-- The titles, the heading and the line at the bottom for the mode; the
-- slots that cannot be picked are locked and greyed.
local function ShowSlots()
  local _, titles, damaged = GetSaves()
  for slot = 1, SLOTS do
    local title = titles and titles[slot] or ""
    if damaged and damaged[slot] then
      SetTextString(screen, "slot" .. slot .. "_title", "sl_damaged")
    elseif title == "" then
      SetTextString(screen, "slot" .. slot .. "_title", "sl_empty")
    else
      SetText(screen, "slot" .. slot .. "_title", title)
    end
    if mode == "save" then
      open[slot] = slot ~= AUTOSAVE_SLOT
    else
      open[slot] = title ~= ""
    end
    if open[slot] then
      UnlockButton(screen, "slot" .. slot)
    else
      LockButton(screen, "slot" .. slot)
    end
    SetWindowVisible(screen, "slot" .. slot .. "_locked", not open[slot])
  end
  SetTextString(screen, "title", "sl_" .. mode)
  SetTextString(screen, "hint", "sl_" .. mode .. "_hint")
  UpdateInterfaceBuffers(screen)
end

local function Pick(slot)
  if not open[slot] then
    return
  end
  if mode == "load" then
    menu.Leave("load:" .. slot)
  elseif SaveGame(FileName(slot)) then
    menu.Leave("saved:" .. slot)
  else
    print("saveload: " .. FileName(slot) .. " could not be written")
    SetTextString(screen, "hint", "sl_save_failed")
  end
end

RunMenuScreen(menu, {
  show = function(params)
    if params == "save" then
      mode = "save"
    else
      mode = "load"
    end
    ShowSlots()
  end,
  button = function(name)
    PlaySpecialSound("menu_select")
    local slot = tonumber(string.sub(name, 5))
    if name == "back" then
      menu.Leave("cancel")
    elseif string.sub(name, 1, 4) == "slot" and slot then
      Pick(slot)
    end
  end,
  key = function(code)
    if ToInt(code) == KEY_ESCAPE then
      menu.Leave("cancel")
    end
  end,
})
