-- The start-up script: it runs from the first frame to the last and leads
-- the player through the game. Every screen is a script of its own; main
-- shows one at a time with "show" and hears how it was left ("<name>_closed"
-- with what was chosen).
--
--   opening clip (a key skips it) -> main menu
--   New game -> newgame (easy or normal) -> shop of mission 1
--   shop -> Start -> the mission (the autosave is written first)
--        -> Save -> saveload in save mode -> back to the shop
--        -> Menu -> the main menu
--   mission -> Esc -> pause (resume, or quit to the menu)
--           -> won -> result -> the next mission's shop (the autosave is
--              written for it; Quit goes to the menu instead); after the
--              last one the end screen with its own music, then the scores
--              with the new score, then the menu
--           -> lost (time or armour) -> result -> retry (the mission is
--              played again from its start: the autosave, or the game as
--              the mission found it when the autosave could not be written)
--              or quit to the menu
--   Continue loads the autosave, Load a slot of saveload: both go on to the
--   shop of the saved mission. Options, Controls and Scores open their
--   screens and come back to the menu. The key "R" on the menu opens the
--   test range, where the "super" key fits the next of the shop's ready-made
--   cars so that every kind of weapon can be tried.
--
-- For unattended runs, KORDAVAN_DEMO_FRAMES=<n> ends the program after n
-- frames, and KORDAVAN_DEMO_MISSION=<seconds> starts mission 1 as soon as the
-- menu is up, lets the car drive it by itself (the script jeep) and ends the
-- program after that many seconds in the level (any other value: no limit).
-- KORDAVAN_LEVEL_TIME=<seconds> (for tests only; unset in play) gives the
-- first checkpoint of every mission at most that many seconds, so that a
-- lost mission is quick to play.

local frameLimit = tonumber(os.getenv("KORDAVAN_DEMO_FRAMES") or "")
local autoMission = os.getenv("KORDAVAN_DEMO_MISSION") ~= nil
local missionLimit = tonumber(os.getenv("KORDAVAN_DEMO_MISSION") or "")
local levelTimeCap = tonumber(os.getenv("KORDAVAN_LEVEL_TIME") or "")
local frames = 0
local playTime = 0
local LAST_MISSION = 3
-- The money a new game starts with.
local STARTING_MONEY = 2000
local AUTOSAVE = "save13.sav"
local AUTOSAVE_SLOT = 13

-- Where the game stands: "clip", "menu", "screen" (a screen of the menu or
-- the shop's saveload is up), "newgame", "shop", "mission", "paused",
-- "result", "end".
local state = "clip"
-- The screen that is up in the state "screen", and where its closing leads
-- ("menu" or "shop").
local openScreen = nil
local backTo = "menu"
-- The screens whose scripts the game has, by name (filled at the start).
local present = {}
-- How the last mission went, for the result's buttons.
local lastResult = nil
-- The mission last won, and whether the autosave was written for the next
-- mission's shop when it was (the last mission leads to the end instead).
local wonMission = nil
local wonSaved = false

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
local playing = false
-- The game as the last mission found it, for a retry: the money, the
-- mission, the mounted car and the difficulty. The score is not among them:
-- no script function sets it, so what the lost try scored stays in it,
-- where a retry from the autosave restores the score the mission began
-- with. nil before the first mission of the run.
local missionStart = nil
-- Whether the autosave was written with that game.
local autosaved = false
-- A text key the strip over the next level shows before its keys.
local levelNote = nil

-- The program opens with the clip "Data\Video\intro.mpg" when the game has
-- one, shown by the screen of the script intro; the menu shows once the clip
-- ends ("video_end", passed on by the menu, which is the script that hears
-- it), when a key skips it ("video_skip"), or after ten seconds whatever
-- happens. Unattended runs skip it.
local clip = io.open("Data/Video/intro.mpg", "rb")
local waitingForClip = false
if clip then
  clip:close()
  if frameLimit == nil and not autoMission then
    PlayVideo("intro.mpg")
    ActivateObject("intro", 450)
    waitingForClip = true
  end
end
local clipTimeLimit = 10
local clipTime = 0
local menuReady = false

local function HasAutosave()
  local count, titles = GetSaves()
  return titles ~= nil and titles[AUTOSAVE_SLOT] ~= nil and titles[AUTOSAVE_SLOT] ~= ""
end

local function ShowMenu()
  state = "menu"
  openScreen = nil
  SendCommandByName("mainmenu", "show", HasAutosave() and "1" or "0")
end

-- The mission in hand (1 when the game has no data to say).
local function CurrentMission()
  return GetCurrentMission() or 1
end

-- Opens a screen over the menu or the shop and hides what it covers; a
-- screen the game does not have leaves things as they are.
local function OpenScreen(name, params, from)
  if not present[name] then
    print("main: there is no " .. name .. " screen")
    return false
  end
  if from == "menu" then
    SendCommandByName("mainmenu", "hide", "")
  else
    SendCommandByName("shop", "hide", "")
  end
  state = "screen"
  openScreen = name
  backTo = from
  SendCommandByName(name, "show", params)
  print("main: the " .. name .. " screen opens (" .. params .. ")")
  return true
end

-- The shop of the mission in hand; `note`, a text key, is said on its note
-- line as it opens.
local function OpenShop(note)
  state = "shop"
  openScreen = nil
  SendCommandByName("shop", "show", note or "")
  print("main: the shop of mission " .. CurrentMission() .. " opens")
end

-- Back from a screen to where it was opened.
local function CloseScreen()
  local from = backTo
  SendCommandByName(openScreen or "", "hide", "")
  openScreen = nil
  if from == "shop" then
    OpenShop()
  else
    ShowMenu()
  end
end

-- The difficulty of a game: easy makes the tuning factors 1 and opens the
-- whole shop; the setting is kept in config.cfg, the flag in the saves.
local function SetEasy(easy)
  if easy then
    SetDifficulty(1)
  else
    SetDifficulty(0)
  end
  SetDifficult(easy)
end

-- A level: made from its file, its mission read (the sources take their
-- places from the level, so the level comes first), the display shown
-- before the start (which tells it the money: a script not yet running would
-- miss that), started, the clock set for the first checkpoint.
local function PlayLevel(name, missionFile)
  local note = levelNote or ""
  levelNote = nil
  InitLevel(name)
  -- A level whose file cannot be read has no car: back to the menu. Nothing
  -- runs, so nothing is on the range either: the next mission must end.
  if GetPlayerPosition() == nil then
    DeleteLevel()
    onRange = false
    print("main: " .. name .. " could not begin")
    ShowMenu()
    return
  end
  if missionFile then
    LoadMissionInfo(missionFile)
    -- A mission file that is missing, empty or damaged names no gate: the
    -- first gate passed would win the mission, so it does not begin.
    if (GetCheckPointsCount() or 0) < 1 then
      DeleteLevel()
      print("main: " .. name .. " could not begin: " .. missionFile .. " names no checkpoint")
      ShowMenu()
      return
    end
  end
  SendCommandByName("gamemenu", "show", "")
  StartLevel()
  local _, _, _, seconds = GetCheckPointInfo(0)
  if missionFile and seconds then
    if levelTimeCap and seconds > levelTimeCap then
      seconds = levelTimeCap
    end
    SetLevelTime(seconds)
  end
  print("main: " .. name .. " begins")
  playing = true
  playTime = 0
  state = "mission"
  SendCommandByName("mainmenu", "hide", "")
  SendCommandByName("drivehint", "show", note)
end

local function EndLevel()
  if IsTimerStopped() then
    StartGlobalTimer()
  end
  SendCommandByName("gamemenu", "hide", "")
  SendCommandByName("drivehint", "hide", "")
  StopLevel()
  DeleteLevel()
  ClearGlobalTimer()
  playing = false
  onRange = false
end

local function PlayMission()
  PlayLevel("level" .. CurrentMission(), "level" .. CurrentMission() .. ".mis")
end

-- The car the shop works on starts as the one that is mounted.
local function TakeMountedCar()
  SetCarInfo(GetRealCarInfo())
end

-- A saved game goes on in the shop of its mission, at its difficulty.
-- False, and the game in hand stays as it is, when the file is missing or
-- damaged.
local function LoadSaved(file)
  if not LoadGame(file) then
    print("main: " .. file .. " could not be loaded")
    return false
  end
  SetEasy(GetDifficult() == 1)
  TakeMountedCar()
  print("main: " .. file .. " loaded: mission " .. CurrentMission() .. ", money " .. (GetMoney() or 0) .. ", score " .. (GetScore() or 0))
  return true
end

-- The game as the last mission found it, without a file.
local function RestoreMissionStart()
  local start = missionStart
  local car = start.car
  SetEasy(start.difficult == 1)
  SetCurrentMission(start.mission)
  SetMoney(start.money)
  SetCarInfo(car[1], car[2], car[3], car[4], car[5], car[6], car[7], car[8], car[9], car[10], car[11])
  CommitCarSettings()
  print("main: mission " .. start.mission .. " as it began: money " .. start.money)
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

-- A new game: the starting car and money, mission 1, the chosen difficulty.
local function NewGame(easy)
  SetEasy(easy)
  InitPlayer()
  SetMoney(STARTING_MONEY)
  SetCurrentMission(1)
  TakeMountedCar()
  print("main: a new game begins (" .. (easy and "easy" or "normal") .. ")")
end

-- The log tells what a slot holds, and the score table as it stands.
local function LogSlot(slot)
  local _, titles = GetSaves()
  print("main: slot " .. slot .. " holds \"" .. tostring(titles and titles[slot] or "") .. "\"")
end

local function LogScores()
  for place = 0, 11 do
    local name, score = GetScoreLine(place)
    if name then
      print("main: score " .. (place + 1) .. ". " .. name .. " " .. score)
    end
  end
end

-- The shop's Start: the car is committed by the shop; the autosave keeps the
-- game as it goes into the mission, for Continue and a retry. When it cannot
-- be written the player is told over the level, and a retry starts from the
-- game kept here instead: the autosave then holds an older game.
local function StartMission()
  SendCommandByName("shop", "hide", "")
  missionStart = { money = GetMoney() or 0, mission = CurrentMission(), car = { GetRealCarInfo() },
    difficult = GetDifficult() }
  autosaved = SaveGame(AUTOSAVE) == true
  if autosaved then
    print("main: the autosave is written for mission " .. CurrentMission())
  else
    print("main: the autosave could not be written for mission " .. CurrentMission())
    if HasAutosave() then
      levelNote = "autosave_failed_older"
    else
      levelNote = "autosave_failed"
    end
  end
  LogSlot(AUTOSAVE_SLOT)
  PlayMission()
end

local function ShowResult(how)
  lastResult = how
  state = "result"
  local params = how .. "," .. CurrentMission() .. "," .. (GetMoney() or 0) .. "," .. (GetScore() or 0)
  if how ~= "won" and not missionStart then
    -- Nothing holds the game as the mission found it: no retry is offered.
    params = params .. ",noretry"
  end
  SendCommandByName("result", "show", params)
  print("main: the result: " .. params)
end

-- The menu is up (or would be): the unattended mission starts here.
local function MenuUp()
  if autoMission then
    NewGame(false)
    PlayMission()
  else
    ShowMenu()
  end
end

local function ClipOver(how)
  if waitingForClip then
    waitingForClip = false
    -- Off the screen at once, so the menu beneath is seen before it is used.
    StopVideo()
    SendCommandByName("intro", "hide", "")
    print("main: the opening clip " .. how)
    if menuReady then
      MenuUp()
    end
  end
end

local function Pause()
  state = "paused"
  StopGlobalTimer()
  SendCommandByName("drivehint", "hide", "")
  SendCommandByName("pause", "show", "")
  print("main: paused")
end

local function Resume()
  StartGlobalTimer()
  state = "mission"
  SendCommandByName("drivehint", "show", "")
  print("main: resumed")
end

local function MenuChoice(choice)
  if state ~= "menu" then
    return
  end
  if choice == "new" then
    SendCommandByName("mainmenu", "hide", "")
    state = "newgame"
    SendCommandByName("newgame", "show", "")
    print("main: easy or normal?")
  elseif choice == "continue" then
    if HasAutosave() and LoadSaved(AUTOSAVE) then
      SendCommandByName("mainmenu", "hide", "")
      OpenShop()
    else
      print("main: there is no autosave to continue")
    end
  elseif choice == "load" then
    OpenScreen("saveload", "load", "menu")
  elseif choice == "options" or choice == "controls" or choice == "scores" then
    OpenScreen(choice, "", "menu")
  elseif choice == "range" then
    PlayRange()
  elseif choice == "quit" then
    KillAllTasks()
  end
end

-- What a screen of the menu or the shop said when it was left.
local function ScreenClosed(name, result)
  print("main: " .. name .. " closed (" .. result .. ")")
  if openScreen ~= name then
    return
  end
  local _, _, saved = string.find(result, "^saved:(%d+)$")
  if saved then
    LogSlot(tonumber(saved))
  elseif name == "scores" then
    LogScores()
  end
  if name == "saveload" then
    local _, _, slot = string.find(result, "^load:(%d+)$")
    if slot and LoadSaved("save" .. slot .. ".sav") then
      SendCommandByName("saveload", "hide", "")
      openScreen = nil
      OpenShop()
      return
    end
  end
  CloseScreen()
end

local function MissionOver(how)
  local mission = CurrentMission()
  -- The mission may end under the pause (the car's last blow landed first).
  SendCommandByName("pause", "hide", "")
  EndLevel()
  if how == "won" then
    print("main: mission " .. mission .. " complete")
  else
    print("main: mission " .. mission .. " lost (" .. how .. ")")
  end
  -- An unattended mission that ends before its seconds are up (the car
  -- destroyed on the way, or the clock out) ends the run: nobody is there
  -- to click through the result.
  if missionLimit then
    print("main: the unattended mission ended (" .. how .. ") after " .. math.floor(playTime) .. " seconds")
    missionLimit = nil
    KillAllTasks()
    return
  end
  ShowResult(how)
  wonMission = (how == "won" and mission) or nil
  if how == "won" and mission < LAST_MISSION then
    -- A won mission counts at once, so that a game closed over its result
    -- does not go back to it: the game goes on in the next mission's shop,
    -- and the autosave keeps it there for Continue.
    SetCurrentMission(mission + 1)
    TakeMountedCar()
    wonSaved = SaveGame(AUTOSAVE) == true
    if wonSaved then
      print("main: the autosave is written for the shop of mission " .. CurrentMission())
    else
      print("main: the autosave could not be written for the shop of mission " .. CurrentMission())
    end
  end
end

local function ResultClosed(choice)
  SendCommandByName("result", "hide", "")
  if choice == "retry" and lastResult ~= "won" and missionStart then
    -- Never an older game: the autosave only when it was written for this
    -- mission and still loads, else the game as the mission found it.
    if autosaved then
      print("main: retry from the autosave")
    end
    if not (autosaved and LoadSaved(AUTOSAVE)) then
      print("main: retry from the start of the mission as the game kept it")
      RestoreMissionStart()
    end
    PlayMission()
  elseif lastResult == "won" then
    -- A won mission counts however its result is left: it was taken into
    -- the game, and the autosave written, when it was won. Continue comes
    -- back to the next mission's shop after Quit (or a Menu from that shop).
    -- The last mission always leads to the end and the scores, which would
    -- otherwise never hear of the final score.
    if wonMission ~= nil and wonMission < LAST_MISSION then
      if not wonSaved then
        -- The won mission is only in hand: Continue would load an older
        -- game. Whatever the choice, the shop opens and says so, where the
        -- game can be saved into a slot.
        OpenShop("autosave_failed_won")
      elseif choice == "next" then
        OpenShop()
      else
        ShowMenu()
      end
    else
      print("main: the last mission is done")
      state = "end"
      PlayMusicNoLoop("end.ogg")
      SendCommandByName("end", "show", tostring((GetScore() or 0)))
    end
  else
    ShowMenu()
  end
end

-- The sounds of the voice that tells the player how things go.
local SAYINGS = { say_point = true, say_show = true, say_critical = true, say_super = true }

-- The menu and the screens are scripts of their own; they run once they
-- join the kernel, and the menu reports back with "menu_ready". A screen
-- whose script the game does not have is passed over: its choice leaves
-- the menu as it is.
local SCREENS = { "mainmenu", "options", "controls", "saveload", "scores", "newgame", "shop", "pause", "result",
  "end", "drivehint" }
for i = 1, table.getn(SCREENS) do
  present[SCREENS[i]] = ActivateObject(SCREENS[i], 450)
  if not present[SCREENS[i]] then
    print("main: the game has no " .. SCREENS[i] .. " screen")
  end
end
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
    MenuChoice(choice)
  elseif command == "options_closed" or command == "controls_closed" or command == "saveload_closed"
      or command == "scores_closed" then
    local _, _, name = string.find(command, "^(%a+)_closed$")
    ScreenClosed(name, GetCurrentParams(globalObject) or "")
  elseif command == "newgame_closed" then
    local choice = GetCurrentParams(globalObject)
    SendCommandByName("newgame", "hide", "")
    if state == "newgame" and (choice == "easy" or choice == "normal") then
      NewGame(choice == "easy")
      OpenShop()
    elseif state == "newgame" then
      ShowMenu()
    end
  -- A screen may answer twice before it is hidden (a click and a key in one
  -- frame, or two clicks a frame apart): only the first answer, given while
  -- the game is where the screen was opened, is acted on.
  elseif command == "shop_closed" and state ~= "shop" then
    print("main: the shop's second answer (" .. (GetCurrentParams(globalObject) or "") .. ") is passed over")
  elseif command == "shop_closed" then
    local choice = GetCurrentParams(globalObject)
    print("main: the shop says " .. choice)
    if choice == "start" then
      StartMission()
    elseif choice == "save" then
      if not OpenScreen("saveload", "save", "shop") then
        OpenShop()
      end
    elseif choice == "menu" then
      SendCommandByName("shop", "hide", "")
      ShowMenu()
    end
  elseif command == "pause_closed" then
    SendCommandByName("pause", "hide", "")
    if state == "paused" then
      if GetCurrentParams(globalObject) == "quit" then
        EndLevel()
        print("main: the level was left")
        ShowMenu()
      else
        Resume()
      end
    end
  elseif command == "result_closed" and state == "result" then
    ResultClosed(GetCurrentParams(globalObject))
  elseif command == "end_closed" and state == "end" then
    SendCommandByName("end", "hide", "")
    PlayMusic("theme.ogg")
    if not OpenScreen("scores", "new:" .. (GetScore() or 0), "menu") then
      ShowMenu()
    end
  elseif command == "quit" then
    -- Esc: in a mission it pauses, on the range it leaves, on the menu it
    -- quits; a screen that is up answers it itself.
    if state == "mission" and onRange then
      EndLevel()
      print("main: the level was left")
      ShowMenu()
    elseif state == "mission" then
      Pause()
    end
  -- The end of a mission may reach main in the frame that Esc paused it.
  elseif command == "level_failed" and (state == "mission" or state == "paused") and not onRange then
    MissionOver("time")
  elseif command == "mission_failed" and (state == "mission" or state == "paused") and not onRange then
    MissionOver("armour")
  elseif command == "mission_complete" and (state == "mission" or state == "paused") and not onRange then
    MissionOver("won")
  elseif command == "player_dead" then
    print("main: the car's armour is gone")
  elseif SAYINGS[command] then
    PlaySpecialSound(command)
  elseif command == "next_preset" then
    if onRange then
      EndLevel()
      PlayRange()
    end
  elseif command == "any_key" then
    -- Heard every frame a key goes up; the screens take the keys they want.
  elseif command == "release_all" then
    print("main: release_all after " .. frames .. " frames")
    -- The game ends: a level still running goes first.
    if playing then
      EndLevel()
    end
    -- The campaign won and the game closed over its result or the end, where
    -- the scores screen never came: the final score goes into the table
    -- under no name, as that screen stores it before a name is typed.
    if wonMission == LAST_MISSION and (state == "result" or state == "end") then
      local score = GetScore() or 0
      local place = AddScore(score)
      if place and place >= 0 and SetScoreLine("noname", GetInt(score), place) ~= true then
        print("main: the final score " .. score .. " could not be written at place " .. place)
      else
        print("main: the final score " .. score .. " is kept at place " .. tostring(place))
      end
      wonMission = nil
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
