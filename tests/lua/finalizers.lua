-- A finalizer that destroys an object while a bound call converts an argument: the call raises
-- "object has been destroyed" and never touches the freed object.

-- Every allocation now runs a whole collection cycle, finalizers included, so the finalizer that an
-- iteration leaves behind runs inside that iteration's conversion of a number to a text.
collectgarbage('incremental', 4, 1000, 30)
collectgarbage()

local function doom(object)
  setmetatable({}, {__gc = function() Object.DestroyImmediate(object) end})
end
local calls = {
  ['name ='] = function(go, value) go.name = value end,
  ['Find'] = function(go, value) return go.transform:Find(value) end,
}
for what, call in pairs(calls) do
  for i = 1, 20 do
    local go = GameObject('victim')
    doom(go)
    local ok, err = pcall(call, go, i)
    check(not ok and string.find(err, 'object has been destroyed', 1, true), what .. ': ' .. tostring(err))
    check(IsNull(go), what)
  end
end

collectgarbage('incremental', 200, 100, 13)
collectgarbage()
