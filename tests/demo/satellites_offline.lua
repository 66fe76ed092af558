-- An offline start: the element sets of the last answer are kept and serve when the server cannot
-- be asked. A first start fetches and keeps them; a restart loses the server once the start
-- screen is through (its last step needs no server), and the Satellites screen shows the kept sets.
Screen.SetResolution(480, 270)
App.Launch()
local function check(ok, what) if not ok then error(what, 2) end end
App.WaitFor('Demo: 5 element sets from the server', 120)
local served = App.Eval('return Demo.elementSets[1][3]')

Demo.Restart()
App.WaitFor('正在进入游戏', 120)
App.StopServer()
App.WaitFor('Demo: menu', 120)
check(App.Logged('Demo: 5 element sets kept from an earlier start'), 'the kept sets were not used')
check(App.Eval('return Demo.elementSetsFrom, #Demo.elementSets') == 'kept', 'from the kept answer')
check(App.Eval('return Demo.elementSets[1][3]') == served, 'the same sets as served')

Demo.Open('Satellites')
App.RunFrames(3)
check(App.Logged('Satellites: 5 element sets (kept)'), 'the screen shows the kept sets')
check(App.Eval('return require("screens.Satellites").State().sats[1].tle[3]') == served, 'the kept lines')
Demo.Back()
App.StartServer()
print('satellites offline ok')
