-- The demo starts through its start screen into the menu; each entry is where the pointer can click
-- it, and the back button returns to the menu.
Screen.SetResolution(960, 540)
App.Launch()
-- The menu is announced once the demo has asked the server for its element sets.
App.WaitFor('Demo: menu', 120)
Demo.fixedNow = DateTime(2024, 3, 20, 12, 0, 0)
App.RunFrames(2)

for _, text in ipairs({ 'UIStart: 检查资源中...', '需要拷贝？True', 'UIStart: 检查更新中...', '更新完毕',
                        'UIStart: 正在更新资源...', 'UIStart: 正在进入游戏',
                        'Main: Welcome to the satellite demo, updated from the server.', 'Demo: menu' }) do
  if not App.Logged(text) then error('the log lacks: ' .. text) end
end
if not Demo.serverBase:match('^http://127%.0%.0%.1:%d+/$') then error('server base ' .. tostring(Demo.serverBase)) end
if GameObject.Find('Start') then error('the start screen is still there') end

App.MatchGolden('menu')
