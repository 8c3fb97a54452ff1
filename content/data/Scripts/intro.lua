-- The opening clip on the screen: the screen "intro" shows the picture that
-- the video player fills (the texture "video") over the whole screen. main
-- starts this script when it plays the clip and sends "hide" once the clip
-- is over, ended or skipped; the screen then goes for good.

local screen = CreateInterface("intro", 0)
ActivateInterface(screen)

while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    if (command == "hide" or command == "release_all") and screen ~= nil then
      DeactivateInterface(screen)
      Release(screen)
      screen = nil
    end
  end
  if screen ~= nil then
    UpdateInterface(screen)
  end
  Update()
end
