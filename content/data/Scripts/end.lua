-- The end of the campaign: the screen "end". main starts the end music and
-- says "show" with the final score; Continue, Enter or Esc answers
-- "end_closed" (main then opens the score table).

local self = globalObject
local screen = CreateInterface("end", 0)
local shown = false
local KEYS = { [13] = true, [27] = true }

LockButton(screen, "frame")

local function Text(key)
  return GetString(key) or ""
end

local function Leave()
  PlaySpecialSound("menu_select")
  SendCommandByName("main", "end_closed", "")
end

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "show" then
      for i = 1, 3 do
        SetText(screen, "line" .. i, Text("end_" .. i))
      end
      SetText(screen, "score", string.format(Text("end_score"), GetCurrentParams(self) or "0"))
      if not shown then
        ActivateInterface(screen)
        shown = true
      end
    elseif command == "hide" and shown then
      DeactivateInterface(screen)
      shown = false
    elseif command == "button" and shown and GetCurrentParams(self) == "continue" then
      Leave()
    elseif command == "key" and shown and KEYS[ToInt(GetCurrentParams(self))] then
      Leave()
    elseif command == "release_all" then
      Release(screen)
      screen = nil
    end
  end
  if shown and screen ~= nil then
    UpdateInterface(screen)
  end
  Update()
end
