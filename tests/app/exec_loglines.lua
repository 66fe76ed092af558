-- App.LogLines() gives a script the log lines written so far: a launch component without a
-- script environment refuses EnvDoString with a logged line.
assert(not App.Logged("env未初始化"), "the line is there before it was written")
GameLaunch.Instance:EnvDoString("x = 1")
App.RunFrames(1)
assert(App.Logged("env未初始化"), "EnvDoString without an environment did not log")
assert(type(App.LogLines()) == "table" and #App.LogLines() >= 1)
print("loglines ok")
