-- What the menu's screens (options, controls, saveload, scores, newgame, pause, end) share, read
-- by each of them with dofile: the screen shown and hidden, the player's
-- leaving told to main ("<name>_closed" with a result), and the loop that
-- hands each command to the screen's own handlers.

-- The screen of that name, hidden; its panel (the window "frame", first in
-- the screen) never takes the mouse from the buttons over it.
function OpenMenuScreen(name)
  local menu = { name = name, screen = CreateInterface(name, 0), shown = false }
  LockButton(menu.screen, "frame")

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
