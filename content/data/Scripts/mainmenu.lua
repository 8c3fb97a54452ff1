-- The main menu: the screen "mainmenu" with the game's name and its
-- buttons. main tells it when to show and hide; it tells main what the
-- player chose ("menu_choice" with the button's name). The mouse clicks the
-- buttons; Enter starts a new game and Esc quits (the program sends every
-- interface script the typed keys as "key" with the character code).
--
-- Load, Options and Scores are locked, their grey faces shown over them,
-- until their screens exist.

local KEY_ENTER = 13
local KEY_ESCAPE = 27

local BUTTONS = { "new", "load", "options", "scores", "quit" }
local LOCKED = { "load", "options", "scores" }

local screen = CreateInterface("mainmenu", 0)
local shown = false
local everShown = false

-- The panel behind the buttons comes first in the screen, and the mouse
-- gives the focus to the first window under it: disabled, the panel is
-- still drawn but leaves the focus to the buttons.
LockButton(screen, "frame")
for i = 1, table.getn(LOCKED) do
  LockButton(screen, LOCKED[i])
  LockButton(screen, LOCKED[i] .. "_locked")
  SetWindowVisible(screen, LOCKED[i] .. "_locked", true)
end
-- Showing a window does not rebuild the screen's quads by itself.
UpdateInterfaceBuffers(screen)

SendCommandByName("main", "menu_ready", PointerToString(globalObject))

local function Show()
  if not shown then
    ActivateInterface(screen)
    shown = true
    everShown = true
  end
  SendCommandByName("main", "menu_shown", table.getn(BUTTONS) .. "," .. table.getn(LOCKED))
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
      SendCommandByName("main", "menu_choice", "new")
    elseif code == KEY_ESCAPE then
      SendCommandByName("main", "menu_choice", "quit")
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
      Show()
    elseif command == "hide" then
      Hide()
    elseif command == "button" then
      -- A hidden screen's focused button still hears the mouse: only a
      -- shown menu acts on it.
      if shown then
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
