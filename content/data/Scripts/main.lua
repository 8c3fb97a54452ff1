-- The start-up script: it runs from the first frame to the last, opens the
-- menu and ends the program when the menu asks for it.
--
-- For unattended runs, KORDAVAN_DEMO_FRAMES=<n> ends the program after n frames.

local frameLimit = tonumber(os.getenv("KORDAVAN_DEMO_FRAMES") or "")
local frames = 0

-- The menu is a script of its own; it runs once it joins the kernel, and
-- reports back with "menu_ready".
ActivateObject("menu", 450)

local function HandleCommand(command)
  if command == "menu_ready" then
    local menu = StringToPointer(GetCurrentParams(globalObject))
    print("main: the menu is ready (" .. PointerToString(menu) .. ")")
    SendCommandByName("menu", "show", "New game, Options, \"Quit, now\"")
  elseif command == "menu_shown" then
    print("main: the menu shows " .. GetCurrentParams(globalObject) .. " items")
  elseif command == "menu_choice" then
    local index, item = GetCurrentParams(globalObject)
    print("main: chosen " .. index .. " (" .. item .. ")")
    if item == "Quit, now" then
      KillAllTasks()
    end
  elseif command == "quit" then
    KillAllTasks()
  elseif command == "release_all" then
    print("main: release_all")
  end
end

while true do
  while SetNextCommand(globalObject) do
    HandleCommand(GetCurrentCommand(globalObject))
  end
  frames = frames + 1
  if frames == frameLimit then
    print("main: " .. frames .. " frames done")
    KillAllTasks()
  end
  Update()
end
