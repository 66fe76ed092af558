-- vantaro exec: the whole binding is there and App.RunFrames moves the engine's time.
local before = Time.frameCount
App.RunFrames(3)
assert(Time.frameCount == before + 3, "three frames ran")
local go = GameObject("probe")
assert(go.name == "probe")
assert(Server.Orvia2 == 7)
assert(NetManager ~= nil and Loader ~= nil and GameLaunch ~= nil)
print("exec ok")
