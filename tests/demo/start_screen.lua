-- The start screen as the user sees it once the packaged resources are unpacked and the version
-- check begins: the update panel with its state line and a full progress bar.
Screen.SetResolution(960, 540)
App.Launch('UIStart: 检查更新中...')
local state = GameObject.Find('Canvas/Start/updateRes/state'):GetComponent('Text')
if state.text ~= '检查更新中...' then error('state line: ' .. state.text) end
local percent = GameObject.Find('Canvas/Start/updateRes/percent'):GetComponent('Text')
if percent.text ~= '100%' then error('percentage: ' .. percent.text) end
App.MatchGolden('start_screen')
