-- The main menu: the screen "mainmenu" with the game's name and its
-- buttons. main tells it when to show and hide; it tells main what the
-- player chose ("menu_choice" with the button's name). The mouse clicks the
-- buttons; Enter starts a new game, "R" opens the test range and Esc quits (the program sends every
-- interface script the typed keys as "key" with the character code).
--
-- Load (the autosave) is locked, its grey face shown over it, while there
-- is no game to load: main says which with "show" ("1": a game to load).

local KEY_ENTER = 13
local KEY_ESCAPE = 27
-- "R" (either case) opens the test range until the menu has a button for it.
local KEY_RANGE = { [82] = true, [114] = true }

local BUTTONS = { "new", "load", "options", "scores", "quit" }

local screen = CreateInterface("mainmenu", 0)
local shown = false
local everShown = false

-- The panel behind the buttons comes first in the screen, and the mouse
-- gives the focus to the first window under it: disabled, the panel is
-- still drawn but leaves the focus to the buttons.
LockButton(screen, "frame")
-- The grey faces over the buttons never take the mouse either.
LockButton(screen, "load_locked")
LockButton(screen, "options_locked")
LockButton(screen, "scores_locked")

-- Load opens only while there is a game to load.
local function SetLoadOpen(open)
  if open then
    UnlockButton(screen, "load")
  else
    LockButton(screen, "load")
  end
  SetWindowVisible(screen, "load_locked", not open)
  -- Showing a window does not rebuild the screen's quads by itself.
  UpdateInterfaceBuffers(screen)
end
SetLoadOpen(false)

SendCommandByName("main", "menu_ready", PointerToString(globalObject))

local function Show(canLoad)
  SetLoadOpen(canLoad)
  if not shown then
    ActivateInterface(screen)
    shown = true
    everShown = true
  end
  local locked = 1
  if canLoad then
    locked = 0
  end
  SendCommandByName("main", "menu_shown", table.getn(BUTTONS) .. "," .. locked)
end

local function Hide()
  if shown then
    DeactivateInterface(screen)
    shown = false
  end
end

local function HandleKey(code)
  if shown then
    if code == KEY_ENTER then
      PlaySpecialSound("menu_select")
      SendCommandByName("main", "menu_choice", "new")
    elseif code == KEY_ESCAPE then
      SendCommandByName("main", "menu_choice", "quit")
    elseif KEY_RANGE[code] then
      PlaySpecialSound("menu_select")
      SendCommandByName("main", "menu_choice", "range")
    end
  elseif not everShown then
    -- Nothing shown yet: the opening clip may be playing, and any key
    -- (Esc too) skips it.
    SendCommandByName("main", "video_skip", "")
  end
end

while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    if command == "show" then
      Show(GetCurrentParams(globalObject) == "1")
    elseif command == "hide" then
      Hide()
    elseif command == "button" then
      -- A hidden screen's focused button still hears the mouse: only a
      -- shown menu acts on it.
      if shown then
        PlaySpecialSound("menu_select")
        SendCommandByName("main", "menu_choice", GetCurrentParams(globalObject))
      end
    elseif command == "key" then
      HandleKey(ToInt(GetCurrentParams(globalObject)))
    elseif command == "video_end" then
      -- The player tells the interface scripts; main decides what follows.
      SendCommandByName("main", "video_end", "")
    elseif command == "release_all" then
      Release(screen)
    end
  end
  if shown then
    UpdateInterface(screen)
  end
  Update()
end
