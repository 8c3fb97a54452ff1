-- A menu: it shows the items that main sends and answers the keys that the
-- program sends to every interface script ("key" with the character code):
-- Tab moves to the next item, Enter chooses, Esc asks main to quit (or to
-- leave the test drive, while the menu is hidden behind it).

local KEY_TAB = 9
local KEY_ENTER = 13
local KEY_ESCAPE = 27

local items = {}
local selected = 1
local hidden = false

SendCommandByName("main", "menu_ready", PointerToString(globalObject))

local function HandleKey(code)
  local count = table.getn(items)
  if code == KEY_ESCAPE then
    SendCommandByName("main", "quit", "")
  elseif hidden then
    -- The keys drive the car meanwhile.
  elseif count == 0 then
    -- Nothing shown yet: the opening clip may be playing, and a key skips it.
    SendCommandByName("main", "video_skip", "")
  elseif code == KEY_TAB then
    selected = math.mod(selected, count) + 1
    PlaySpecialSound("menu_move")
  elseif code == KEY_ENTER then
    PlaySpecialSound("menu_select")
    SendCommandByName("main", "menu_choice", selected .. ",\"" .. items[selected] .. "\"")
  end
end

while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    if command == "show" then
      items = { GetCurrentParams(globalObject) }
      selected = 1
      hidden = false
      SendCommandByName("main", "menu_shown", table.getn(items))
    elseif command == "hide" then
      hidden = true
    elseif command == "key" then
      HandleKey(ToInt(GetCurrentParams(globalObject)))
    elseif command == "video_end" then
      -- The player tells the interface scripts; main decides what follows.
      SendCommandByName("main", "video_end", "")
    elseif command == "release_all" then
      items = {}
    end
  end
  Update()
end
