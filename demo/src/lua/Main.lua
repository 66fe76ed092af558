-- The demo's entry module: loads a bundle, reads a text from it and ticks once a second.
local Greeter = require 'demo.Greeter'

local loader = Loader.Instance
local info = loader:LoadAssetBundle("ui/main")
if info then
  print("Main: " .. (info:GetAssetTxt("welcome") or "(no welcome text)"))
end
Greeter.Hello(loader.channelConfig.environment)

local frames = 0
GameLaunch.RegTimer(function()
  frames = frames + 1
  if frames % 60 == 0 then
    print("Main: " .. frames .. " frames")
  end
end)
GameLaunch.RegApplicationPause(function(paused)
  print("Main: paused " .. tostring(paused))
end)
