-- The best scores: the table's twelve rows of place, name and score.
-- main shows it with "show" and "" to list the table, or with "new:<score>"
-- at the end of a game: the score goes into the table (AddScore) when it
-- is good enough, and the player types a name into its row (the typed
-- characters arrive as "key"); Enter (or Esc) keeps the name, an empty one
-- as "noname", and the table shows with it. When the stored table could not
-- be read, the game began a new one (the old file is kept aside) and the
-- line at the bottom says so; it also says when the table with the new score
-- could not be written (a full disk, a read-only file or folder), as the
-- save screen does. main hears "scores_closed" when the player leaves with
-- Back or Esc.

local KEY_BACKSPACE = 8
local KEY_ENTER = 13
local KEY_ESCAPE = 27
local KEY_CARET = 94
local ROWS = 12
local NAME_LENGTH = 12
-- Where the rows and the mark under the row being typed into stand.
local ROW_TOP = 64
local ROW_STEP = 28
local MARK_X = 120

dofile("Data\\Scripts\\menuscreen.lua")
-- The mark and Back's grey face never take the mouse from the button.
local screen = nil
local menu = OpenMenuScreen("scores", function(created)
  screen = created
  LockButton(screen, "mark")
  LockButton(screen, "back_locked")
end)
-- The name being typed, with the place (0 to 11) and the score it is for;
-- place nil while no name is being typed.
local entry = { place = nil, score = 0, name = "" }
-- Whether the table could not be written when a row was last set.
local unsaved = false

-- Sets the row being typed into and writes the table.
local function Store(name)
  unsaved = SetScoreLine(name, entry.score, entry.place) ~= true
  if unsaved then
    print("scores: the table could not be written, the score " .. entry.score .. " is not kept")
  end
end

local function ShowRows()
  for place = 0, ROWS - 1 do
    local row = place + 1
    if place == entry.place then
      SetText(screen, "name" .. row, entry.name .. "_")
      SetText(screen, "score" .. row, tostring(entry.score))
    else
      local name, score = GetScoreLine(place)
      SetText(screen, "name" .. row, name or "")
      SetText(screen, "score" .. row, tostring(score or ""))
    end
  end
  if entry.place then
    SetWindowPosition(screen, "mark", MARK_X, ROW_TOP + entry.place * ROW_STEP)
    SetTextString(screen, "prompt", "sc_new")
    LockButton(screen, "back")
  else
    local _, _, anew = GetScoreLine(0)
    if unsaved then
      SetTextString(screen, "prompt", "sc_not_saved")
    else
      SetTextString(screen, "prompt", anew and "sc_anew" or "sc_hint")
    end
    UnlockButton(screen, "back")
  end
  SetWindowVisible(screen, "mark", entry.place ~= nil)
  SetWindowVisible(screen, "back_locked", entry.place ~= nil)
  UpdateInterfaceBuffers(screen)
end

-- "new:<score>" enters the score; a place in the table starts the typing.
local function Enter(params)
  entry.place = nil
  local score = nil
  if string.sub(params, 1, 4) == "new:" then
    score = tonumber(string.sub(params, 5))
  end
  if score then
    local place = AddScore(score)
    if place and place >= 0 and place < ROWS then
      entry = { place = place, score = GetInt(score), name = "" }
      -- Stored at once under no name: a game closed while the name is
      -- typed keeps the score.
      Store("noname")
    end
  end
  ShowRows()
end

local function KeepName()
  local name = entry.name
  if name == "" then
    name = "noname"
  end
  Store(name)
  entry.place = nil
  ShowRows()
end

local function Type(code)
  if code == KEY_ENTER or code == KEY_ESCAPE then
    KeepName()
  elseif code == KEY_BACKSPACE then
    entry.name = string.sub(entry.name, 1, -2)
    ShowRows()
  -- '^' breaks the line wherever text is drawn: it is no part of a name.
  elseif code >= 32 and code < 127 and code ~= KEY_CARET and string.len(entry.name) < NAME_LENGTH then
    entry.name = entry.name .. GetChar(code)
    ShowRows()
  end
end

RunMenuScreen(menu, {
  show = Enter,
  button = function(name)
    if name == "back" and not entry.place then
      PlaySpecialSound("menu_select")
      menu.Leave()
    end
  end,
  key = function(params)
    local code = ToInt(params)
    if entry.place then
      Type(code)
    elseif code == KEY_ESCAPE then
      menu.Leave()
    end
  end,
})
