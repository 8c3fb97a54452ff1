-- The end of the campaign: the screen "end". main starts the end music and
-- says "show" with the final score; Continue, Enter or Esc answers
-- "end_closed" (main then opens the score table).

local KEYS = { [13] = true, [27] = true }

dofile("Data\\Scripts\\menuscreen.lua")
dofile("Data\\Scripts\\texts.lua")
local menu = OpenMenuScreen("end")

local function Text(key)
  return GetString(key) or ""
end

local function Leave()
  PlaySpecialSound("menu_select")
  SendCommandByName("main", "end_closed", "")
end

RunMenuScreen(menu, {
  show = function(score)
    for i = 1, 3 do
      SetText(menu.screen, "line" .. i, Text("end_" .. i))
    end
    if score == "" then
      score = "0"
    end
    SetText(menu.screen, "score", FormatText(Text("end_score"), score))
  end,
  button = function(name)
    if name == "continue" then
      Leave()
    end
  end,
  key = function(code)
    if KEYS[ToInt(code)] then
      Leave()
    end
  end,
})
