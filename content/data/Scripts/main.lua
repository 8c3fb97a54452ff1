-- The start-up script: it runs from the first frame to the last, opens the
-- menu and ends the program when the menu asks for it.
--
-- For unattended runs, KORDAVAN_DEMO_FRAMES=<n> ends the program after n frames.

local frameLimit = tonumber(os.getenv("KORDAVAN_DEMO_FRAMES") or "")
local frames = 0

-- The program opens with the clip "Data\Video\intro.mpg" when the game has
-- one; the menu shows once the clip ends ("video_end", passed on by the menu,
-- which is the script that hears it), when a key skips it ("video_skip"), or
-- after ten seconds whatever happens. Unattended runs do not wait for it.
local clip = io.open("Data/Video/intro.mpg", "rb")
local waitingForClip = clip ~= nil and frameLimit == nil
if clip then
  clip:close()
end
local clipTimeLimit = 10
local clipTime = 0
local menuReady = false

local function ShowMenu()
  SendCommandByName("menu", "show", "New game, Options, \"Quit, now\"")
end

local function ClipOver(how)
  if waitingForClip then
    waitingForClip = false
    print("main: the opening clip " .. how)
    if menuReady then
      ShowMenu()
    end
  end
end

-- The menu is a script of its own; it runs once it joins the kernel, and
-- reports back with "menu_ready".
ActivateObject("menu", 450)

-- The theme plays from the start and loops for as long as the game runs.
PlayMusic("theme.ogg")

local function HandleCommand(command)
  if command == "menu_ready" then
    local menu = StringToPointer(GetCurrentParams(globalObject))
    print("main: the menu is ready (" .. PointerToString(menu) .. ")")
    menuReady = true
    if not waitingForClip then
      ShowMenu()
    end
  elseif command == "video_end" then
    ClipOver("ended")
  elseif command == "video_skip" then
    ClipOver("was skipped")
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
  clipTime = clipTime + GetDeltaTime()
  if clipTime > clipTimeLimit then
    ClipOver("took too long")
  end
  if frames == frameLimit then
    print("main: " .. frames .. " frames done")
    KillAllTasks()
  end
  Update()
end
