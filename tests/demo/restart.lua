-- Restarts as a script meets them: two asked for close together run as one and the app comes back
-- to its menu; between the old launch component and the new launch scene GameLaunch.Instance runs
-- nothing and makes nothing; objects kept across scenes, one below another, go with the restart.
-- (The waits are bounds in real seconds, generous for a loaded machine under the sanitizers.)
Screen.SetResolution(480, 270)
App.Launch()
-- Launch returns once Main runs; the menu (after the satellites request) may come later, and a
-- restart asked before it would be met by this start's own menu line.
App.WaitUntilLogged('Demo: menu', 120)

local function logged(text, from)
  local lines = App.LogLines()
  for i = from or 1, #lines do
    if lines[i]:find(text, 1, true) then return true end
  end
  return false
end

for _, gap in ipairs({ 1, 3 }) do
  local from = #App.LogLines() + 1
  GameLaunch.Instance:ReStartGame()
  App.RunFrames(gap)
  GameLaunch.Instance:ReStartGame()
  if not logged('joins it', from) then error(gap .. ' frames apart: the second restart did not join the first') end
  App.WaitFor('Demo: menu', 120)
  if logged('EnterGame:', from) then error(gap .. ' frames apart: the start failed after the restarts') end
  App.RunFrames(10)
  local launch = GameLaunch.Instance
  if launch.uiCam == nil or launch.gameObject.name ~= 'Launch' then
    error(gap .. ' frames apart: the app runs on a launch component that is not the launch scene\'s')
  end
  print(string.format('restart: %d frames apart: back in the menu', gap))
end

-- The window between the launch components.
local from = #App.LogLines() + 1
GameLaunch.Instance:ReStartGame()
App.RunFrames(3)
GameLaunch.Instance:EnvDoString('leaked = 1')
if not logged('env未初始化', from) then error('EnvDoString between the launch scenes ran or said nothing') end
if GameObject.Find('GameLaunch') ~= nil then error('GameLaunch.Instance made a launch component between the launch scenes') end
App.WaitFor('Demo: menu', 120)
if App.Get('leaked') ~= nil then error('the line ran in the restarted app') end
print('restart: nothing ran between the launch scenes')

-- Kept objects, one below another.
local top = GameObject('KeptTop')
top:AddComponent('KeepAcrossScenes')
local below = GameObject('KeptBelow')
below:AddComponent('KeepAcrossScenes')
below.transform:SetParent(top.transform)
GameLaunch.Instance:ReStartGame()
App.WaitFor('Demo: menu', 120)
if not (IsNull(top) and IsNull(below)) then error('a kept object outlived the restart') end
print('restart: kept objects went with it')
