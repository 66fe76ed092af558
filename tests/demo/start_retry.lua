-- With the server gone the version check fails: the state line shows the error and the tip offers
-- a retry; once the server is back, pressing the tip's confirm button with the pointer enters the
-- app.
Screen.SetResolution(960, 540)
App.Launch('UIStart: 检查资源中...')
App.StopServer()
App.WaitFor('UIStart: 错误！！！')
local state = GameObject.Find('Canvas/Start/updateRes/state'):GetComponent('Text')
if not state.text:find('^错误！！！') then error('state line: ' .. state.text) end
local tip = GameObject.Find('Canvas/Start/tip')
if not tip.activeSelf then error('no retry tip') end
local content = GameObject.Find('Canvas/Start/tip/content'):GetComponent('Text')
if not content.text:find('^获取版本信息失败,点击确认重试') then error('tip: ' .. content.text) end
if tip.transform:Find('cancel').gameObject.activeSelf then error('the cancel button shows') end
App.MatchGolden('start_retry')

App.StartServer()
local camera = GameObject.Find('UI Camera'):GetComponent('Camera')
local at = camera:WorldToScreenPoint(GameObject.Find('Canvas/Start/tip/confirm').transform.position)
App.Click(at.x, at.y)
if tip.activeSelf then error('the tip stays after confirm') end
App.WaitFor('Demo: menu')
