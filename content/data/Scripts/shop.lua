-- The shop between missions: the screen "shop". main says "show" when the
-- shop opens (the car the shop works on is then the mounted one; a text key
-- as the parameter is said on the note line until the player acts) and "hide"
-- when it goes; the shop tells main how it was left with "shop_closed":
-- "start" (the car is committed: the mission begins), "save" (the car is
-- committed: the save screen opens) or "menu".
--
-- Seven categories; the chosen one lists what the shop offers in it (what
-- the car carries is not offered again), each row with its price, a grey
-- face over the rows the money does not reach. An amber ring marks the
-- chosen category, row and slot. A click on a row or on one of the car's
-- slots shows it in the details (until then they say how to choose); Buy
-- fits the chosen row (into the first free slot of its kind; a bumper,
-- engine, armour or mine takes the place of the one fitted, which is taken
-- back at its price), Sell takes the chosen slot back at its price, Auto
-- trades the car in for the best ready-made car the money buys. Esc is the
-- same as Menu.

local self = globalObject
-- The screen is read when the shop first opens.
local screen = nil
local shown = false
local KEY_ESCAPE = 27
dofile("Data\\Scripts\\texts.lua")
local ROWS = 9
local MAX_CHARGES = 3
-- How far the rings round what is chosen stand out from its button: the
-- rows of the list and the car's slots lie closer together.
local CATEGORY_MARGIN = 4
local ROW_MARGIN = 2
-- Lua 5.0 calls the word iterator string.gfind, 5.1 string.gmatch.
local gmatch = string.gmatch or string.gfind

-- The car as GetCarInfo gives it: 1-3 weapons, 4-5 equipment, 6 bumper,
-- 7 engine, 8 armour, 9 super weapon, 10 its charges, 11 mine.
local SUPER, CHARGES = 9, 10

local CATEGORIES = {
  cat_weapons = { names = GetWeaponNames, info = GetWeaponInfo, slots = { 1, 2, 3 } },
  cat_mines = { names = GetMineNames, info = GetMineInfo, slots = { 11 } },
  cat_super = { names = GetSuperWeaponNames, info = GetSuperWeaponInfo, slots = { SUPER } },
  cat_bumpers = { names = GetBumperNames, info = GetBumperInfo, slots = { 6 } },
  cat_equipment = { names = GetEquipmentNames, info = GetEquipmentInfo, slots = { 4, 5 } },
  cat_armor = { names = GetArmorNames, info = GetArmorInfo, slots = { 8 } },
  cat_engines = { names = GetEngineNames, info = GetEngineInfo, slots = { 7 } },
}

-- The car's slots on the screen, by their place in the car.
local SLOTS = { "car_weapon1", "car_weapon2", "car_weapon3", "car_equipment1", "car_equipment2", "car_bumper",
  "car_engine", "car_armor", "car_super", nil, "car_mine" }
local SLOT_CATEGORY = { "cat_weapons", "cat_weapons", "cat_weapons", "cat_equipment", "cat_equipment", "cat_bumpers",
  "cat_engines", "cat_armor", "cat_super", nil, "cat_mines" }

local category = "cat_weapons"
-- What the details show: a row of the list (its item name) or a car slot.
local chosenItem = nil
local chosenSlot = nil
local listed = {}
local note = ""

-- The game's data, read so that a game without it shows an empty shop.
local function Text(key)
  return GetString(key) or ""
end

local function Money()
  return GetMoney() or 0
end

local function Car()
  local car = { GetCarInfo() }
  for i = 1, 11 do
    if car[i] == nil then
      car[i] = ""
    end
  end
  car[CHARGES] = tonumber(car[CHARGES]) or 0
  return car
end

local function SetCar(car)
  SetCarInfo(car[1], car[2], car[3], car[4], car[5], car[6], car[7], car[8], car[9], car[10], car[11])
end

-- An item's record: its text, price, description and the numbers between.
local function Info(cat, name)
  local record = { CATEGORIES[cat].info(name) }
  local n = table.getn(record)
  if n < 4 then
    return nil
  end
  return { text = record[1], price = tonumber(record[2]) or 0, desc = record[n - 1], fields = record }
end

local function Price(cat, name)
  local info = Info(cat, name)
  return info and info.price or 0
end

-- What the item of a category would cost with what it replaces taken back.
local function Cost(cat, name, car)
  local slots = CATEGORIES[cat].slots
  local price = Price(cat, name)
  if table.getn(slots) == 1 and slots[1] ~= SUPER and car[slots[1]] ~= "" then
    price = price - Price(cat, car[slots[1]])
  end
  return price
end

local function Stats(cat, info)
  local f = info.fields
  if cat == "cat_weapons" then
    return FormatText(Text("shop_stats_weapon"), f[6], f[8], f[9])
  elseif cat == "cat_mines" then
    return FormatText(Text("shop_stats_mine"), f[4], f[6])
  elseif cat == "cat_engines" then
    return FormatText(Text("shop_stats_engine"), f[3], f[5])
  elseif cat == "cat_super" then
    return FormatText(Text("shop_stats_super"), Car()[CHARGES], MAX_CHARGES)
  elseif cat == "cat_bumpers" then
    -- A bumper is for looks: its figure does nothing in play.
    return ""
  end
  return FormatText(Text("shop_stats_value"), f[3])
end

-- A description in up to three lines of at most 30 characters (what the
-- details box holds), cut at blanks.
local function WriteDescription(text)
  local lines = { "", "", "" }
  local line = 1
  for word in gmatch(text, "%S+") do
    if string.len(lines[line]) + 1 + string.len(word) > 30 and lines[line] ~= "" and line < 3 then
      line = line + 1
    end
    lines[line] = (lines[line] == "" and word) or (lines[line] .. " " .. word)
  end
  for i = 1, 3 do
    SetText(screen, "detail_desc" .. i, lines[i])
  end
end

-- With nothing chosen the details say how to choose; a chosen slot of the
-- car that holds nothing is an empty slot.
local function ShowDetails(cat, name, extra)
  local info = name ~= nil and name ~= "" and Info(cat, name) or nil
  if info == nil and chosenSlot == nil then
    SetText(screen, "detail_name", "")
    SetText(screen, "detail_price", "")
    SetText(screen, "detail_stats", "")
    WriteDescription(Text("shop_pick"))
    return
  end
  if info == nil then
    SetText(screen, "detail_name", Text("shop_empty_slot"))
    SetText(screen, "detail_price", "")
    SetText(screen, "detail_stats", "")
    WriteDescription("")
    return
  end
  SetText(screen, "detail_name", info.text)
  SetText(screen, "detail_price", FormatText(Text("shop_price"), info.price) .. (extra or ""))
  SetText(screen, "detail_stats", Stats(cat, info))
  WriteDescription(info.desc)
end

-- Puts a ring round a button, or hides it when there is none to ring.
local function Mark(ring, button, margin)
  local x, y = nil, nil
  if button ~= nil then
    x, y = GetWindowPosition(screen, button)
  end
  if x ~= nil and y ~= nil then
    SetWindowPosition(screen, ring, x - margin, y - margin)
  end
  SetWindowVisible(screen, ring, x ~= nil and y ~= nil)
end

-- The whole screen from the game's data: the money, the list of the
-- category, the car and the details; answers the milliseconds it took.
local function Refill()
  local started = os.clock()
  local car = Car()
  local money = Money()
  SetText(screen, "money", FormatText(Text("shop_money"), money))
  Mark("cat_marker", category, CATEGORY_MARGIN)
  local count, names = CATEGORIES[category].names()
  count = count or 0
  listed = {}
  -- An empty list says why: what the category has is on the car already,
  -- or there is nothing of it on offer yet.
  local empty = Text("shop_none")
  for _, slot in ipairs(CATEGORIES[category].slots) do
    if car[slot] ~= "" then
      empty = Text("shop_all_fitted")
    end
  end
  for row = 1, ROWS do
    local name = names ~= nil and names[row] or nil
    local button = "item" .. row
    if name ~= nil and row <= count then
      local info = Info(category, name)
      listed[row] = name
      SetText(screen, button .. "_name", info and info.text or name)
      SetText(screen, button .. "_price", tostring(info and info.price or 0))
      SetWindowVisible(screen, button, true)
      local affordable = Cost(category, name, car) <= money
      SetWindowVisible(screen, button .. "_locked", not affordable)
      if affordable then
        UnlockButton(screen, button)
      else
        LockButton(screen, button)
      end
    else
      -- A category with nothing on offer says so on its first row.
      SetText(screen, button .. "_name", (row == 1 and empty) or "")
      SetText(screen, button .. "_price", "")
      SetWindowVisible(screen, button, false)
      SetWindowVisible(screen, button .. "_locked", false)
      LockButton(screen, button)
    end
  end
  for i = 1, 11 do
    if SLOTS[i] ~= nil then
      local name = car[i]
      local text = Text("shop_empty")
      if name ~= "" then
        local info = Info(SLOT_CATEGORY[i], name)
        text = info and info.text or name
        if i == SUPER then
          text = text .. " x" .. car[CHARGES]
        end
      end
      SetText(screen, SLOTS[i] .. "_text", text)
    end
  end
  local chosenRow = nil
  for row = 1, ROWS do
    if chosenItem ~= nil and listed[row] == chosenItem then
      chosenRow = "item" .. row
    end
  end
  Mark("item_marker", chosenRow, ROW_MARGIN)
  Mark("slot_marker", chosenSlot and SLOTS[chosenSlot], ROW_MARGIN)
  if chosenSlot ~= nil then
    ShowDetails(SLOT_CATEGORY[chosenSlot], car[chosenSlot])
  elseif chosenItem ~= nil then
    ShowDetails(category, chosenItem)
  else
    ShowDetails(category, nil)
  end
  SetText(screen, "note", note)
  UpdateInterfaceBuffers(screen)
  return (os.clock() - started) * 1000
end

local function Say(key)
  note = key ~= nil and Text(key) or ""
end

local function Buy()
  if chosenItem == nil then
    Say("shop_choose_item")
    return
  end
  local car = Car()
  local slots = CATEGORIES[category].slots
  local cost = Cost(category, chosenItem, car)
  if cost > Money() then
    Say("shop_no_money")
    return
  end
  local slot = nil
  if slots[1] == SUPER then
    if car[CHARGES] >= MAX_CHARGES then
      Say("shop_full")
      return
    end
    car[SUPER] = chosenItem
    car[CHARGES] = car[CHARGES] + 1
    slot = SUPER
  elseif table.getn(slots) == 1 then
    slot = slots[1]
  else
    for i = 1, table.getn(slots) do
      if slot == nil and car[slots[i]] == "" then
        slot = slots[i]
      end
    end
    if slot == nil then
      Say("shop_no_slot")
      return
    end
  end
  if slot ~= SUPER then
    car[slot] = chosenItem
  end
  SetCar(car)
  SetMoney(Money() - cost)
  print("shop: bought " .. chosenItem .. " for " .. cost .. ", money " .. Money())
  PlaySpecialSound("menu_select")
  chosenItem = nil
  chosenSlot = slot
  Say(nil)
end

local function Sell()
  if chosenSlot == nil then
    Say("shop_choose_slot")
    return
  end
  local car = Car()
  local name = car[chosenSlot]
  if name == "" then
    Say("shop_choose_slot")
    return
  end
  if chosenSlot == 7 then
    Say("shop_keep_engine")
    return
  end
  local price = Price(SLOT_CATEGORY[chosenSlot], name)
  if chosenSlot == SUPER and car[CHARGES] <= 0 then
    -- Every charge fired: the spent launcher is taken off for nothing.
    price = 0
  end
  if chosenSlot == SUPER then
    car[CHARGES] = car[CHARGES] - 1
    if car[CHARGES] <= 0 then
      car[CHARGES] = 0
      car[SUPER] = ""
    end
  else
    car[chosenSlot] = ""
  end
  SetCar(car)
  SetMoney(Money() + price)
  print("shop: sold " .. name .. " for " .. price .. ", money " .. Money())
  PlaySpecialSound("menu_select")
  Say(nil)
end

-- What was bought is fitted however the shop is left.
local function Leave(how)
  CommitCarSettings()
  SendCommandByName("main", "shop_closed", how)
end

-- `noteKey`: a text key for the note line, or "" for none.
local function Show(noteKey)
  if screen == nil then
    screen = CreateInterface("shop", 0)
  end
  local mission = GetCurrentMission() or 1
  SetText(screen, "mission", Text("mission" .. mission))
  SetText(screen, "brief1", Text("brief" .. mission .. "_1"))
  SetText(screen, "brief2", Text("brief" .. mission .. "_2"))
  category = "cat_weapons"
  chosenItem = nil
  chosenSlot = nil
  Say(noteKey ~= nil and noteKey ~= "" and noteKey or nil)
  -- The panels under the buttons never take the mouse from them, nor do
  -- the rings round what is chosen and the grey faces over the rows.
  LockButton(screen, "frame")
  LockButton(screen, "details")
  LockButton(screen, "cat_marker")
  LockButton(screen, "item_marker")
  LockButton(screen, "slot_marker")
  for row = 1, ROWS do
    LockButton(screen, "item" .. row .. "_locked")
  end
  print("shop: mission " .. mission .. ", money " .. Money() .. ", refilled in " ..
    string.format("%.3f", Refill()) .. " ms")
  if not shown then
    ActivateInterface(screen)
    shown = true
  end
end

local function Hide()
  if shown then
    DeactivateInterface(screen)
    shown = false
  end
end

local function Clicked(button)
  if CATEGORIES[button] ~= nil then
    category = button
    chosenItem = nil
    chosenSlot = nil
    Say(nil)
  elseif string.find(button, "^item%d$") then
    chosenItem = listed[tonumber(string.sub(button, 5))]
    chosenSlot = nil
  elseif string.find(button, "^car_") then
    for i = 1, 11 do
      if SLOTS[i] == button then
        chosenSlot = i
        category = SLOT_CATEGORY[i]
      end
    end
    chosenItem = nil
  elseif button == "buy" then
    Buy()
  elseif button == "sell" then
    Sell()
  elseif button == "auto" then
    AutoSetting()
    print("shop: the ready-made car, money " .. Money())
    chosenItem = nil
    chosenSlot = nil
  elseif button == "save" or button == "start" or button == "menu" then
    PlaySpecialSound("menu_select")
    Leave(button)
    return
  end
  local took = Refill()
  print("shop: " .. button .. ", refilled in " .. string.format("%.3f", took) .. " ms")
end

while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "show" then
      Show(GetCurrentParams(self))
    elseif command == "hide" then
      Hide()
    elseif command == "button" then
      -- A hidden screen's focused button still hears the mouse.
      if shown then
        Clicked(GetCurrentParams(self))
      end
    elseif command == "key" then
      if shown and ToInt(GetCurrentParams(self)) == KEY_ESCAPE then
        Leave("menu")
      end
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
