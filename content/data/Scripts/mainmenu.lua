-- The main menu: the screen "mainmenu" with the game's name and its
-- buttons. main tells it when to show and hide; it tells main what the
-- player chose ("menu_choice" with the button's name: new, continue, load,
-- options, controls, scores or quit). The mouse clicks the buttons; Enter
-- starts a new game, "R" opens the test range and Esc quits (the program
-- sends every interface script the typed keys as "key" with the character
-- code).
--
-- Continue (the autosave, slot 13) is locked, its grey face shown over it,
-- while the autosave holds no game; Load likewise while no slot holds one.
-- The menu looks at the slots itself each time it is shown.
--
-- Its first show starts the live scene behind it (the script backdrop).

local KEY_ENTER = 13
local KEY_ESCAPE = 27
-- "R" (either case) opens the test range until the menu has a button for it.
local KEY_RANGE = { [82] = true, [114] = true }

local BUTTONS = { "new", "continue", "load", "options", "controls", "scores", "quit" }
local AUTOSAVE_SLOT = 13
-- The live scene behind the menu (the script backdrop) runs where a level's
-- update runs.
local BACKDROP_PRIORITY = 500

local screen = CreateInterface("mainmenu", 0)
local shown = false
local everShown = false

-- The panel behind the buttons comes first in the screen, and the mouse
-- gives the focus to the first window under it: disabled, the panel is
-- still drawn but leaves the focus to the buttons.
LockButton(screen, "frame")
-- The grey faces over the buttons never take the mouse either.
LockButton(screen, "continue_locked")
LockButton(screen, "load_locked")

-- Opens or locks a button that has a grey face of its own.
local function SetOpen(button, open)
  if open then
    UnlockButton(screen, button)
  else
    LockButton(screen, button)
  end
  SetWindowVisible(screen, button .. "_locked", not open)
end

-- Which of the saved games there are: the autosave, and any slot at all.
local function SavedGames()
  local count, titles = GetSaves()
  local autosave, any = false, false
  for slot = 1, (count or 0) do
    if titles[slot] ~= nil and titles[slot] ~= "" then
      any = true
      if slot == AUTOSAVE_SLOT then
        autosave = true
      end
    end
  end
  return autosave, any
end

-- Opens Continue and Load as far as there are games to load; answers how
-- many buttons stay locked.
local function UpdateLocks()
  local autosave, any = SavedGames()
  SetOpen("continue", autosave)
  SetOpen("load", any)
  -- Showing a window does not rebuild the screen's quads by itself.
  UpdateInterfaceBuffers(screen)
  local locked = 0
  if not autosave then
    locked = locked + 1
  end
  if not any then
    locked = locked + 1
  end
  return locked
end
UpdateLocks()

SendCommandByName("main", "menu_ready", PointerToString(globalObject))

local function Show()
  local locked = UpdateLocks()
  if not shown then
    ActivateInterface(screen)
    shown = true
    if not everShown then
      -- The first show comes after the opening clip: the backdrop starts
      -- now and stays up whenever no level runs.
      ActivateObject("backdrop", BACKDROP_PRIORITY)
    end
    everShown = true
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
      -- main's parameter once said whether there was a game to load; the
      -- menu now looks for itself.
      Show()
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
