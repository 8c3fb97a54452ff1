-- The main menu's backdrop: a live scene behind the menu and its screens,
-- the shop and the results, whenever no level runs. The menu starts this
-- script the first time it shows, once the opening clip is over, so that the
-- scene is never loaded beside the clip's decoder.
--
-- The scene is content: the model backdrop.rdf (its mesh, part animations
-- and description are written by the model tool: ground, strip, rings of
-- crates, signposts, the glowing crate, the campfire, the lift and the lamp
-- circling with its light) and the walker backdrop_walker.rdf, loaded as a
-- level's models are, at base layer 20. Activating them starts their moving
-- parts (the emitters, the turning crates, the lamp, the lift); this script
-- places the camera, which circles the middle, hands both models to the
-- renderer every frame and fades the picture in each time the scene comes
-- back. A level takes the stage from it: while one exists the scene is
-- stopped and not drawn.

local BASE_LAYER = 20
-- The models' moving parts run where a level's active objects run.
local PARTS_PRIORITY = 200
local FADE_SECONDS = 1.5
-- The camera: 22 units out and 10 up, looking at the middle, once round
-- every half minute or so.
local CAMERA_DISTANCE = 22
local CAMERA_HEIGHT = 10
local CAMERA_TURN = 0.2 -- radians a second
local FIELD_OF_VIEW = 1.0

local scene = LoadRenderObject("backdrop.rdf", BASE_LAYER)
local walker = LoadRenderObject("backdrop_walker.rdf", BASE_LAYER)
SetPTransformation(walker, -3.5, 2.5, 0, 0, 0, 0)
SetAnimation(walker, "walk", 1, 0, -1, nil)

local running = false
local time = 0
local sinceShown = 0

local function Start()
  ActivateObject(scene, PARTS_PRIORITY)
  running = true
  sinceShown = 0
end

-- A level begins: the scene stops, and a fade it was in the middle of must
-- not dim the level.
local function Stop()
  DeactivateObject(scene)
  SetFade(1)
  running = false
end

local function Frame()
  local step = GetDeltaTime()
  time = time + step
  sinceShown = sinceShown + step
  local angle = time * CAMERA_TURN
  SetSceneCamera(CAMERA_DISTANCE * math.cos(angle), CAMERA_DISTANCE * math.sin(angle), CAMERA_HEIGHT, 0, 0, 1,
    FIELD_OF_VIEW)
  DrawDynamicObject(scene)
  DrawDynamicObject(walker)
  if sinceShown < FADE_SECONDS then
    SetFade(sinceShown / FADE_SECONDS)
  else
    SetFade(1)
  end
end

while true do
  while SetNextCommand(globalObject) do
    if GetCurrentCommand(globalObject) == "release_all" then
      if running then
        DeactivateObject(scene)
        running = false
      end
      Release(scene)
      Release(walker)
      scene = nil
      walker = nil
    end
  end
  if scene ~= nil then
    -- Only a level has a player's car.
    local levelRuns = GetPlayerPosition() ~= nil
    if levelRuns and running then
      Stop()
    elseif not levelRuns then
      if not running then
        Start()
      end
      Frame()
    end
  end
  Update()
end
