-- WaitUntil and WaitWhile predicates that end their own coroutine: by StopAllCoroutines, by
-- destroying the behaviour's object, by destroying the coroutine itself. The predicate finishes,
-- the coroutine does not resume, and nothing else on the list is disturbed.
local ticks = 0
local bystander = GameObject('bystander'):AddComponent('CanvasGroup')
bystander:StartCoroutine(function()
  while true do
    coroutine.yield()
    ticks = ticks + 1
  end
end)

local resumed = 0
local cases = {
  {'WaitUntil stops all', WaitUntil, true, function(b) b:StopAllCoroutines() end},
  {'WaitWhile stops all', WaitWhile, false, function(b) b:StopAllCoroutines() end},
  {'WaitUntil destroys its object', WaitUntil, true, function(b) Object.DestroyImmediate(b.gameObject) end},
  {'WaitWhile destroys its behaviour', WaitWhile, false, function(b) Object.DestroyImmediate(b) end},
  {'WaitUntil destroys its coroutine', WaitUntil, true, function(_, co) Object.DestroyImmediate(co) end},
  {'WaitWhile disables its object', WaitWhile, false, function(b) b.gameObject:SetActive(false) end},
}
for _, case in ipairs(cases) do
  local name, wait, answer, ender = case[1], case[2], case[3], case[4]
  local b = GameObject(name):AddComponent('CanvasGroup')
  local co
  local asked = 0
  co = b:StartCoroutine(function()
    local predicate = function()
      asked = asked + 1
      ender(b, co)
      collectgarbage()
      return answer
    end
    coroutine.yield(wait(predicate))
    resumed = resumed + 1
  end)
  local before = ticks
  App.RunFrames(3)
  assert(asked == 1, name .. ': asked once, then ended (' .. asked .. ')')
  assert(ticks == before + 3, name .. ': the other coroutine went on')
end
assert(resumed == 0, 'no ended coroutine resumed')
print('reentry waits ok')
