-- Typewriter completions that destroy the component or start the next line.
Screen.SetResolution(1920, 1080)
local function writer(name)
  local go = GameObject(name)
  go:AddComponent('Text')
  local tw = go:AddComponent('TypeWriterText')
  tw.typerSpaceTime = 0.1
  return tw, go
end

-- Natural end and SetTextDirectly, each destroying its object from onComplete.
local tw, go = writer('natural')
local completed = 0
tw:SetText('ab', function()
  completed = completed + 1
  Object.DestroyImmediate(go)
end)
App.RunFrames(30)
assert(completed == 1 and IsNull(go), 'completed once and destroyed')

tw, go = writer('directly')
tw:SetText('abc', function()
  completed = completed + 1
  Object.DestroyImmediate(go)
end)
App.RunFrames(1)
tw:SetTextDirectly()
assert(completed == 2 and IsNull(go), 'SetTextDirectly completed and destroyed')

-- A line started from onComplete is typing, and reads so.
tw = writer('chained')
local typingInside, second = nil, false
tw:SetText('a', function()
  tw:SetText('bc', function() second = true end)
  typingInside = tw.IsTyping
end)
App.RunFrames(9)  -- 'a' took its 0.1 s; 'bc' has just begun
assert(typingInside == true, 'the new line reads IsTyping inside the callback')
assert(tw.IsTyping and not second, 'the new line is typing')
App.RunFrames(30)
assert(second and not tw.IsTyping, 'the new line completed')

-- The same from SetTextDirectly: the line its callback starts keeps typing.
tw = writer('chained directly')
second = false
tw:SetText('xyz', function()
  if not second then
    second = true
    tw:SetText('uv', nil)
  end
end)
App.RunFrames(1)
tw:SetTextDirectly()
assert(tw.IsTyping, 'the line started from SetTextDirectly is typing')
App.RunFrames(30)
assert(not tw.IsTyping and tw.gameObject:GetComponent('Text').text == 'uv', 'and completes')
print('reentry typewriter ok')
