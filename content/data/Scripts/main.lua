-- The start-up script: it runs from the first frame to the last, opens the
-- main menu (the script mainmenu) and ends the program when the menu asks
-- for it.
--
-- "New game" starts the test drive (the direction keys drive, Esc goes back
-- to the menu; the script drivehint shows the keys) until the game has
-- levels of its own; it saves the autosave first, as a mission does when it
-- starts, and "Load" (open while the autosave slot holds a game) loads it.
-- "Scores" lists the best scores in the log and "Options" turns the sound
-- volume down a quarter, round to full again, until their screens exist.
--
-- For unattended runs, KORDAVAN_DEMO_FRAMES=<n> ends the program after n
-- frames, and KORDAVAN_DEMO_DRIVE=<seconds> starts the test drive on
-- autopilot as soon as the menu is up and ends the program after that many
-- seconds of driving (any other value: no limit).

local frameLimit = tonumber(os.getenv("KORDAVAN_DEMO_FRAMES") or "")
local autoDrive = os.getenv("KORDAVAN_DEMO_DRIVE") ~= nil
local driveLimit = tonumber(os.getenv("KORDAVAN_DEMO_DRIVE") or "")
local frames = 0
local driving = false
local driveTime = 0

-- The program opens with the clip "Data\Video\intro.mpg" when the game has
-- one; the menu shows once the clip ends ("video_end", passed on by the menu,
-- which is the script that hears it), when a key skips it ("video_skip"), or
-- after ten seconds whatever happens. Unattended runs skip it.
local clip = io.open("Data/Video/intro.mpg", "rb")
local waitingForClip = false
if clip then
  clip:close()
  if frameLimit == nil and not autoDrive then
    PlayVideo("intro.mpg")
    waitingForClip = true
  end
end
local clipTimeLimit = 10
local clipTime = 0
local menuReady = false

-- The autosave is slot 13 of the slot list; an empty title is an empty slot.
local function HasAutosave()
  local count, titles = GetSaves()
  return titles ~= nil and titles[13] ~= nil and titles[13] ~= ""
end

local function ShowMenu()
  SendCommandByName("mainmenu", "show", HasAutosave() and "1" or "0")
end

local function ListScores()
  for place = 0, 11 do
    local name, score = GetScoreLine(place)
    if name then
      print("main: score " .. (place + 1) .. ". " .. name .. " " .. score)
    end
  end
end

local function NextSoundVolume()
  local volume = GetSoundVolume() - 0.25
  if volume < 0 then
    volume = 1
  end
  SetSoundVolume(volume)
  print("main: sound volume " .. volume)
end

local function StartDrive(autopilot)
  if StartTestDrive(autopilot) then
    print("main: the test drive begins")
    driving = true
    SendCommandByName("mainmenu", "hide", "")
    SendCommandByName("drivehint", "show", "")
  else
    print("main: the test drive could not begin")
    ShowMenu()
  end
end

-- The menu is up (or would be): the unattended drive starts here.
local function MenuUp()
  if autoDrive then
    StartDrive(true)
  else
    ShowMenu()
  end
end

local function ClipOver(how)
  if waitingForClip then
    waitingForClip = false
    -- Off the screen at once, so the menu beneath is seen before it is used.
    StopVideo()
    print("main: the opening clip " .. how)
    if menuReady then
      MenuUp()
    end
  end
end

-- The menu and the drive's key strip are scripts of their own; they run once
-- they join the kernel, and the menu reports back with "menu_ready".
ActivateObject("mainmenu", 450)
ActivateObject("drivehint", 450)

-- The theme plays from the start and loops for as long as the game runs.
PlayMusic("theme.ogg")

local function HandleCommand(command)
  if command == "menu_ready" then
    local menu = StringToPointer(GetCurrentParams(globalObject))
    print("main: the menu is ready (" .. PointerToString(menu) .. ")")
    menuReady = true
    if not waitingForClip then
      MenuUp()
    end
  elseif command == "video_end" then
    ClipOver("ended")
  elseif command == "video_skip" then
    ClipOver("was skipped")
  elseif command == "menu_shown" then
    local buttons, locked = GetCurrentParams(globalObject)
    print("main: the menu shows " .. buttons .. " buttons, " .. locked .. " of them locked")
  elseif command == "menu_choice" then
    local choice = GetCurrentParams(globalObject)
    print("main: chosen " .. choice)
    if choice == "new" then
      InitPlayer()
      SetCurrentMission(1)
      if not SaveGame("save13.sav") then
        print("main: the game could not be saved")
      end
      StartDrive(false)
    elseif choice == "load" then
      LoadGame("save13.sav")
      SetCarInfo(GetRealCarInfo())
      print("main: continuing mission " .. GetCurrentMission())
      StartDrive(false)
    elseif choice == "scores" then
      ListScores()
    elseif choice == "options" then
      NextSoundVolume()
    elseif choice == "quit" then
      KillAllTasks()
    end
  elseif command == "quit" then
    -- Esc: from the drive back to the menu, from the menu out of the game.
    if driving then
      StopTestDrive()
      driving = false
      print("main: the test drive ends")
      SendCommandByName("drivehint", "hide", "")
      ShowMenu()
    else
      KillAllTasks()
    end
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
  if driving then
    driveTime = driveTime + GetDeltaTime()
    if driveLimit and driveTime >= driveLimit then
      print("main: " .. driveLimit .. " seconds of test drive done")
      driveLimit = nil
      KillAllTasks()
    end
  end
  if clipTime > clipTimeLimit then
    ClipOver("took too long")
  end
  if frames == frameLimit then
    print("main: " .. frames .. " frames done")
    KillAllTasks()
  end
  Update()
end
