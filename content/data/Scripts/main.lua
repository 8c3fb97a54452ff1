-- The start-up script: it runs from the first frame to the last, opens the
-- main menu (the script mainmenu) and ends the program when the menu asks
-- for it.
--
-- "New game" plays the missions in turn, level1 to level3 (each level's own
-- script says "mission_complete" when its last checkpoint is passed); it
-- saves the autosave first, and "Load" (open while the autosave slot holds a
-- game) carries on with the mission saved. The key "R" on the menu opens the
-- test range, where the "super" key fits the next of the shop's ready-made
-- cars so that every kind of weapon can be tried. Esc in a level, or the
-- time running out ("level_failed"), stops and deletes the level and shows
-- the menu. "Scores" lists the best scores in the log and "Options" turns
-- the sound volume down a quarter, round to full again, until their screens
-- exist.
--
-- For unattended runs, KORDAVAN_DEMO_FRAMES=<n> ends the program after n
-- frames, and KORDAVAN_DEMO_MISSION=<seconds> starts a new game as soon as
-- the menu is up, lets the car drive mission 1 by itself (the script jeep)
-- and ends the program after that many seconds in the level (any other
-- value: no limit).

local frameLimit = tonumber(os.getenv("KORDAVAN_DEMO_FRAMES") or "")
local autoMission = os.getenv("KORDAVAN_DEMO_MISSION") ~= nil
local missionLimit = tonumber(os.getenv("KORDAVAN_DEMO_MISSION") or "")
local frames = 0
local playing = false
local playTime = 0
local LAST_MISSION = 3

-- The shop's ready-made cars (Data\shop.dat) that the range fits in turn:
-- weapon 1, weapon 2, weapon 3, equipment 1, equipment 2, bumper, engine,
-- armour, super weapon, charges, mine. Between them they carry every kind
-- of weapon.
local PRESETS = {
  { "lgun", "", "", "", "", "", "engine1", "", "", 0, "" },
  { "mgun", "shotgun", "", "laser", "", "bamper1", "engine1", "armor1", "", 0, "mine" },
  { "hmgun", "mgun", "", "bullets", "", "bamper1", "engine2", "armor1", "", 0, "mine" },
  { "firethrower", "ssrlauncher", "hmgun", "laser", "regeneration", "bamper2", "engine2", "armor2", "", 0, "bigmine" },
  { "rlauncher", "hmgun", "ssrlauncher", "repair", "firerate", "bamper2", "engine3", "armor2", "", 0, "bigmine" },
  { "plasma", "rlauncher", "gauss", "repair", "laser", "bamper2", "engine3", "armor3", "", 0, "bigmine" },
}
local preset = 0
local onRange = false

-- The program opens with the clip "Data\Video\intro.mpg" when the game has
-- one; the menu shows once the clip ends ("video_end", passed on by the menu,
-- which is the script that hears it), when a key skips it ("video_skip"), or
-- after ten seconds whatever happens. Unattended runs skip it.
local clip = io.open("Data/Video/intro.mpg", "rb")
local waitingForClip = false
if clip then
  clip:close()
  if frameLimit == nil and not autoMission then
    PlayVideo("intro.mpg")
    waitingForClip = true
  end
end
local clipTimeLimit = 10
local clipTime = 0
local menuReady = false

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

-- A level: made from its file, started, and the menu out of the way.
local function PlayLevel(name)
  InitLevel(name)
  -- A level whose file cannot be read has no car: back to the menu.
  if GetPlayerPosition() == nil then
    DeleteLevel()
    print("main: " .. name .. " could not begin")
    ShowMenu()
    return
  end
  StartLevel()
  print("main: " .. name .. " begins")
  playing = true
  SendCommandByName("mainmenu", "hide", "")
  SendCommandByName("drivehint", "show", "")
end

local function EndLevel()
  StopLevel()
  DeleteLevel()
  playing = false
  onRange = false
  SendCommandByName("drivehint", "hide", "")
end

-- The mission in hand (1 when the game has no data to say).
local function CurrentMission()
  return GetCurrentMission() or 1
end

local function PlayMission()
  PlayLevel("level" .. CurrentMission())
end

local function FitPreset(index)
  local car = PRESETS[index]
  SetCarInfo(car[1], car[2], car[3], car[4], car[5], car[6], car[7], car[8], car[9], car[10], car[11])
  CommitCarSettings()
  print("main: the range car carries " .. car[1] .. ", " .. car[2] .. ", " .. car[3])
end

local function PlayRange()
  preset = math.floor(preset - math.floor(preset / table.getn(PRESETS)) * table.getn(PRESETS)) + 1
  FitPreset(preset)
  onRange = true
  PlayLevel("range")
end

local function NewGame()
  InitPlayer()
  SetCurrentMission(1)
  if not SaveGame("save13.sav") then
    print("main: the game could not be saved")
  end
  PlayMission()
end

-- The menu is up (or would be): the unattended mission starts here.
local function MenuUp()
  if autoMission then
    NewGame()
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

-- The menu and the level's key strip are scripts of their own; they run once
-- they join the kernel, and the menu reports back with "menu_ready".
ActivateObject("mainmenu", 450)
ActivateObject("drivehint", 450)
-- The game's display while a level runs.
ActivateObject("gamemenu", 450)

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
      NewGame()
    elseif choice == "load" then
      LoadGame("save13.sav")
      SetCarInfo(GetRealCarInfo())
      print("main: continuing mission " .. CurrentMission())
      PlayMission()
    elseif choice == "range" then
      PlayRange()
    elseif choice == "scores" then
      ListScores()
    elseif choice == "options" then
      NextSoundVolume()
    elseif choice == "quit" then
      KillAllTasks()
    end
  elseif command == "quit" then
    -- Esc: from a level back to the menu, from the menu out of the game.
    if playing then
      EndLevel()
      print("main: the level was left")
      ShowMenu()
    else
      KillAllTasks()
    end
  elseif command == "level_failed" and playing then
    EndLevel()
    print("main: the time ran out")
    ShowMenu()
  elseif command == "mission_complete" and playing then
    local mission = CurrentMission()
    EndLevel()
    print("main: mission " .. mission .. " complete")
    if mission < LAST_MISSION then
      SetCurrentMission(mission + 1)
      PlayMission()
    else
      print("main: the last mission is done")
      ShowMenu()
    end
  elseif command == "next_preset" and onRange then
    EndLevel()
    PlayRange()
  elseif command == "release_all" then
    print("main: release_all")
    -- The game ends: a level still running goes first.
    if playing then
      EndLevel()
    end
  end
end

while true do
  while SetNextCommand(globalObject) do
    HandleCommand(GetCurrentCommand(globalObject))
  end
  frames = frames + 1
  clipTime = clipTime + GetDeltaTime()
  if playing then
    playTime = playTime + GetDeltaTime()
    if missionLimit and playTime >= missionLimit then
      print("main: " .. missionLimit .. " seconds of the mission done")
      missionLimit = nil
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
