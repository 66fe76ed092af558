-- Click and press handlers that switch the event system off or destroy it: the "block input while
-- loading" pattern. The event system stops that pass and the next one starts fresh.
Screen.SetResolution(1920, 1080)
local canvas = GameObject('Canvas'):AddComponent('Canvas')
local ui = {}
function ui.system()
  local system = EventSystem.current
  if system ~= nil and not IsNull(system) then return system end
  return GameObject('EventSystem'):AddComponent('EventSystem')
end
-- A box of 200 x 200 centred on (x, y) that takes pointer hits.
function ui.box(name, x, y, parent)
  local go = GameObject(name)
  go:AddComponent('Image')
  go.transform:SetParent(parent or canvas.rectTransform, false)
  go.transform.sizeDelta = Vector2(200, 200)
  go.transform.position = Vector3(x, y, 0)
  return go
end

local clicks = 0
local button = ui.box('button', 500, 500):AddComponent('Button')
button.onClick:AddListener(function()
  clicks = clicks + 1
  EventSystem.current.enabled = false
end)
local system = ui.system()
for _ = 1, 300 do
  App.Click(500, 500)
  assert(EventSystem.current == nil, 'the click switched the system off')
  system.enabled = true
end
assert(clicks == 300, 'every click arrived: ' .. clicks)

-- The press handler destroys the event system's object at once; a new system takes the next tap.
local downs, ups = 0, 0
local relay = EventTriggerListener.Get(ui.box('relay', 1200, 500))
relay:AddOnDownEvent(function()
  downs = downs + 1
  Object.DestroyImmediate(EventSystem.current.gameObject)
end)
relay:AddOnUpEvent(function() ups = ups + 1 end)
for i = 1, 20 do
  ui.system()
  App.Click(1200, 500)
  assert(downs == i and EventSystem.current == nil, 'the press destroyed the system')
end
assert(ups == 0, 'a destroyed system delivers no release')

-- Exit and enter handlers that destroy what the pointer moves between, and the system with them.
local outer = ui.box('outer', 500, 900)
local inner = ui.box('inner', 0, 0, outer.transform)
inner.transform.localPosition = Vector3(0, 0, 0)
EventTriggerListener.Get(inner):AddOnExitEvent(function() Object.DestroyImmediate(outer) end)
EventTriggerListener.Get(ui.box('other', 1200, 900)):AddOnEnterEvent(function()
  Object.DestroyImmediate(EventSystem.current)
end)
ui.system()
App.Drag(500, 900, 1200, 900, 4)
assert(IsNull(outer) and EventSystem.current == nil, 'exit destroyed the tree, enter the system')
print('reentry events ok')
