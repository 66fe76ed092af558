-- App.LogLines() gives a script the log lines written so far: a launch component without a
-- script environment refuses EnvDoString with a logged line.
assert(not App.Logged("env未初始化"), "the line is there before it was written")
GameLaunch.Instance:EnvDoString("x = 1")
App.RunFrames(1)
assert(App.Logged("env未初始化"), "EnvDoString without an environment did not log")
assert(type(App.LogLines()) == "table" and #App.LogLines() >= 1)
print("loglines ok")

-- App.WaitFor counts only lines logged after it is called; App.WaitUntilLogged counts them all.
Debug.Log("early line")
App.WaitUntilLogged("early line", 1)
local ok, err = pcall(App.WaitFor, "early line", 0.2)
assert(not ok and err:find('no log line with "early line" within 0.2 s', 1, true), tostring(err))
local panel = GameObject("waiter"):AddComponent("CanvasGroup")
panel:StartCoroutine(function()
  coroutine.yield(WaitForSeconds(0.5))
  Debug.Log("later line")
end)
App.WaitFor("later line", 30)
App.WaitUntilLogged("later line", 1)
ok, err = pcall(App.WaitUntilLogged, "never logged", 0.1)
assert(not ok and err:find("App.WaitUntilLogged: no log line", 1, true), tostring(err))
print("waitfor ok")
