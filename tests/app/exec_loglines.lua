-- App.LogLines() gives a script the log lines written so far: a launch component without a
-- script environment refuses EnvDoString with a logged line.
local function logged(text)
  for _, line in ipairs(App.LogLines()) do
    if line:find(text, 1, true) then return true end
  end
  return false
end
assert(not logged("env未初始化"), "the line is there before it was written")
GameLaunch.Instance:EnvDoString("x = 1")
App.RunFrames(1)
assert(logged("env未初始化"), "EnvDoString without an environment did not log")
assert(type(App.LogLines()) == "table" and #App.LogLines() >= 1)
print("loglines ok")
