-- How a mission went: the screen "result". main says "show" with
-- "<how>,<mission>,<money>,<score>", how being "won", "time" (the clock ran
-- out) or "armour" (the car was destroyed). Won: the money and the score,
-- and Continue ("result_closed" with "next"). Lost: the reason, Try again
-- ("retry": main plays the mission again from its start) or Quit ("quit");
-- a fifth field "noretry" says the mission cannot be tried again, and only
-- Quit is offered. Esc quits.

local self = globalObject
-- The screen is read when a mission first ends.
local screen = nil
local shown = false
local won = false
local retry = false
local KEY_ESCAPE = 27
dofile("Data\\Scripts\\texts.lua")


local function Text(key)
  return GetString(key) or ""
end

local function Show(how, mission, money, score, noRetry)
  if screen == nil then
    screen = CreateInterface("result", 0)
    LockButton(screen, "frame")
  end
  won = how == "won"
  retry = not won and not noRetry
  if won then
    SetText(screen, "heading", FormatText(Text("result_won"), mission))
    SetText(screen, "line1", FormatText(Text("result_money"), money))
    SetText(screen, "line2", FormatText(Text("result_score"), score))
    SetText(screen, "line3", "")
  else
    SetText(screen, "heading", FormatText(Text("result_lost"), mission))
    SetText(screen, "line1", Text("result_" .. how))
    SetText(screen, "line2", Text(retry and "result_retry" or "result_no_retry"))
    SetText(screen, "line3", "")
  end
  -- The two buttons share a place: only the one that fits shows, with its label.
  SetWindowVisible(screen, "next", won)
  SetWindowVisible(screen, "retry", retry)
  SetText(screen, "next_label", won and Text("result_next") or "")
  SetText(screen, "retry_label", retry and Text("result_again") or "")
  UpdateInterfaceBuffers(screen)
  if not shown then
    ActivateInterface(screen)
    shown = true
  end
end

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "show" then
      local how, mission, money, score, noRetry = GetCurrentParams(self)
      Show(how or "time", mission or "", money or "0", score or "0", noRetry == "noretry")
    elseif command == "hide" and shown then
      DeactivateInterface(screen)
      shown = false
    elseif command == "button" and shown then
      local button = GetCurrentParams(self)
      if (button == "next" and won) or (button == "retry" and retry) or button == "quit" then
        PlaySpecialSound("menu_select")
        SendCommandByName("main", "result_closed", button)
      end
    elseif command == "key" and shown and ToInt(GetCurrentParams(self)) == KEY_ESCAPE then
      SendCommandByName("main", "result_closed", "quit")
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
