-- A range target that tells what hits it.
local self = globalObject
while true do
  while SetNextCommand(self) do
    local command = GetCurrentCommand(self)
    if command == "damage" then
      print("target: damage " .. GetCurrentParams(self))
    elseif command == "shot" then
      print("target: shot " .. GetCurrentParams(self))
    end
  end
  Update()
end
