-- The strip over a running level that names its keys; Esc asks main to
-- leave the level. main shows and hides it; "show" may name a text that the
-- strip shows first, for a few seconds, before the keys.

local KEY_ESCAPE = 27
dofile("Data\\Scripts\\texts.lua")

local screen = CreateInterface("drivehint", 0)
local shown = false
local NOTE_SECONDS = 8
-- How long the note has still to stand (0 when the keys show).
local noteLeft = 0

-- The keys as they are bound now: the key of the action "fire", wherever
-- Actions.cfg lists it; the left mouse button fires as well.
local function WriteKeys()
  local _, keys, _, names = GetActionNames()
  local fire = nil
  for i = 1, table.getn(names) do
    if names[i] == "fire" then
      fire = keys[i]
    end
  end
  if fire == nil or fire == "" then
    fire = "-"
  end
  SetText(screen, "keys", FormatText(GetString("drive_hint") or "%s", fire))
end

while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    if command == "show" and not shown then
      local note = GetString(GetCurrentParams(globalObject) or "")
      if note and note ~= "" then
        SetText(screen, "keys", note)
        noteLeft = NOTE_SECONDS
      else
        WriteKeys()
      end
      ActivateInterface(screen)
      shown = true
    elseif command == "hide" and shown then
      DeactivateInterface(screen)
      shown = false
    elseif command == "key" then
      if shown and ToInt(GetCurrentParams(globalObject)) == KEY_ESCAPE then
        SendCommandByName("main", "quit", "")
      end
    elseif command == "release_all" then
      Release(screen)
    end
  end
  if shown and noteLeft > 0 then
    noteLeft = noteLeft - GetDeltaTime()
    if noteLeft <= 0 then
      WriteKeys()
    end
  end
  if shown then
    UpdateInterface(screen)
  end
  Update()
end
