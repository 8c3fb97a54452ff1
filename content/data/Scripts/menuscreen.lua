-- What the menu's screens (options, controls, saveload, scores, newgame, pause, end) share, read
-- by each of them with dofile: the screen shown and hidden, the player's
-- leaving told to main ("<name>_closed" with a result), and the loop that
-- hands each command to the screen's own handlers.

-- The screen of that name, hidden. It is read (with its texture) when it is
-- first shown, so the game starts without the screens the player may never
-- open; prepare, when given, then sets it up once with the screen. Its panel
-- (the window "frame", first in the screen) never takes the mouse from the
-- buttons over it.
function OpenMenuScreen(name, prepare)
  local menu = { name = name, screen = nil, shown = false }

  function menu.Load()
    if menu.screen == nil then
      menu.screen = CreateInterface(name, 0)
      LockButton(menu.screen, "frame")
      if prepare then
        prepare(menu.screen)
      end
    end
  end

  function menu.Show()
    if not menu.shown then
      ActivateInterface(menu.screen)
      menu.shown = true
    end
  end

  function menu.Hide()
    if menu.shown then
      DeactivateInterface(menu.screen)
      menu.shown = false
    end
  end

  function menu.Leave(result)
    menu.Hide()
    SendCommandByName("main", name .. "_closed", result or "")
  end

  return menu
end

-- Runs the screen for good. "show" calls handlers.show with its parameter
-- text ("" when there is none) and then shows the screen; "hide" calls
-- handlers.hide, if any, and hides it. Any other command with a handler
-- ("button", "key", "key_assign") reaches it with its parameter text, but
-- only while the screen is shown: a hidden screen's focused button still
-- hears the mouse, and every interface script hears the keys.
function RunMenuScreen(menu, handlers)
  while true do
    while SetNextCommand(globalObject) do
      local command = GetCurrentCommand(globalObject)
      local params = GetCurrentParams(globalObject) or ""
      if command == "show" then
        menu.Load()
        handlers.show(params)
        menu.Show()
      elseif command == "hide" then
        if handlers.hide then
          handlers.hide()
        end
        menu.Hide()
      elseif command == "release_all" then
        Release(menu.screen)
        menu.screen = nil
        menu.shown = false
      elseif menu.shown and handlers[command] then
        handlers[command](params)
      end
    end
    if menu.shown then
      UpdateInterface(menu.screen)
    end
    Update()
  end
end
