-- The controls screen: a row for each action with the action's text and its
-- key, as GetActionNames gives them. Clicking a row asks the input for the
-- next key let go ("key_assign" with the key's name); that key is bound to
-- the row's action, the bindings are written to Actions.cfg and read back,
-- so the new key acts at once and after a restart. Esc while waiting keeps
-- the old key. main shows the screen ("show") and hears "controls_closed"
-- when the player leaves it with Back or Esc.

local KEY_ESCAPE = 27

-- The actions of the rows. GetActionNames gives the keys and texts in the
-- order of Actions.cfg, which a file written by hand or by an older game may
-- hold in another order or with lines of its own: each row finds its action
-- by the action's name.
-- The "menu" action of Actions.cfg has no row: Esc pauses a mission and
-- leaves every screen as it is typed, whatever key that action is given.
local ACTIONS = { "fire", "mine", "next_weapon", "prev_weapon", "super" }

dofile("Data\\Scripts\\menuscreen.lua")
local screen = nil
local menu = OpenMenuScreen("controls", function(created) screen = created end)
-- The action waiting for its new key, or nil.
local assigning = nil
-- The keys that steer the car always steer it: bound to an action too, one
-- key would drive and fire. They are refused, and the hint says why until
-- the next row is clicked.
local STEERING = { W = true, A = true, S = true, D = true, Up = true, Down = true, Left = true, Right = true,
  ["NumPad 8"] = true, ["NumPad 4"] = true, ["NumPad 2"] = true, ["NumPad 6"] = true }
local refusal = nil

local function ShowRows()
  local _, keys, texts, names = GetActionNames()
  local place = {}
  for i = 1, table.getn(names) do
    place[names[i]] = i
  end
  for i = 1, table.getn(ACTIONS) do
    local action = ACTIONS[i]
    local at = place[action]
    SetText(screen, action .. "_text", at and texts[at] or "")
    if action == assigning then
      SetTextString(screen, action .. "_key", "ctl_press")
    else
      SetText(screen, action .. "_key", at and keys[at] or "")
    end
  end
  if assigning then
    SetTextString(screen, "hint", "ctl_waiting")
  else
    SetTextString(screen, "hint", refusal or "ctl_hint")
  end
  -- While a key is awaited Esc cancels, as the hint says: the strip at the
  -- foot, which says Esc goes back, is empty meanwhile (its text as the
  -- screen writes it, centred there).
  SetText(screen, "esc", (assigning and "") or "Esc: back")
end

local function IsAction(name)
  for i = 1, table.getn(ACTIONS) do
    if ACTIONS[i] == name then
      return true
    end
  end
  return false
end

local function StartAssigning(action)
  assigning = action
  refusal = nil
  SetAssignKey()
  ShowRows()
end

-- The key let go while waiting: Esc, a key that steers and a key the game
-- has no name for keep the old key; any other becomes the action's (taken
-- from whichever action had it before).
local function Assign(keyName)
  local action = assigning
  assigning = nil
  if STEERING[keyName] then
    refusal = "ctl_steers"
  elseif keyName ~= "Esc" and keyName ~= "" and keyName ~= "undefined" then
    SetAction(action, keyName)
    SaveActions()
  end
  ShowRows()
end

RunMenuScreen(menu, {
  show = function()
    assigning = nil
    refusal = nil
    ShowRows()
  end,
  hide = function()
    assigning = nil
  end,
  button = function(name)
    PlaySpecialSound("menu_select")
    if name == "back" then
      assigning = nil
      menu.Leave()
    elseif IsAction(name) then
      StartAssigning(name)
    end
  end,
  key_assign = function(keyName)
    if assigning then
      Assign(keyName)
    end
  end,
  -- Esc is typed as it goes down, before it is let go: while a key is
  -- awaited it only cancels (its "key_assign" then finds nothing waiting);
  -- otherwise it leaves.
  key = function(code)
    if ToInt(code) ~= KEY_ESCAPE then
      return
    end
    if assigning then
      assigning = nil
      ShowRows()
    else
      menu.Leave()
    end
  end,
})
