-- Every component that calls a script, with that callback destroying its owner, switching the
-- owner off, or destroying the event system the event came through. Each callback runs, the frames
-- after it go on, and (in the sanitizer suite) nothing reads what the callback freed.
Screen.SetResolution(1920, 1080)
local canvas = GameObject('Canvas'):AddComponent('Canvas')
local X, Y = 960, 540

local function system()
  local s = EventSystem.current
  if s ~= nil and not IsNull(s) then return s end
  return GameObject('EventSystem'):AddComponent('EventSystem')
end

-- A 400 x 400 box centred on the screen that takes pointer hits.
local function box(name)
  local go = GameObject(name)
  go:AddComponent('Image')
  go.transform:SetParent(canvas.rectTransform, false)
  go.transform.sizeDelta = Vector2(400, 400)
  go.transform.position = Vector3(X, Y, 0)
  return go
end

local function click() App.Click(X, Y) end
local function drag() App.Drag(X - 150, Y, X + 150, Y, 6) end
local function hoverOut()
  App.Click(X, Y)
  App.Click(X + 700, Y)
end
local function frames() App.RunFrames(30) end

local function relay(method, drive)
  return {'EventTriggerListener.' .. method, function(hook)
    local go = box('relay')
    EventTriggerListener.Get(go)[method](EventTriggerListener.Get(go), hook)
    return go
  end, drive}
end
local function touch(method, drive)
  return {'UITouch.' .. method, function(hook)
    local go = box('touch')
    go:AddComponent('UITouch')[method](go:GetComponent('UITouch'), hook)
    return go
  end, drive}
end

local listHooks = {}
local function listView(hook)
  local go = GameObject('list')
  go:AddComponent('RectTransform'):SetParent(canvas.rectTransform, false)
  go.transform.sizeDelta = Vector2(1000, 200)
  local scroll = go:AddComponent('ScrollRect')
  local content = GameObject('content'):AddComponent('RectTransform')
  content:SetParent(go.transform, false)
  scroll.content = content
  local list = go:AddComponent('LoopListView2')
  local template = GameObject('item')
  template:AddComponent('RectTransform').sizeDelta = Vector2(100, 100)
  template:SetActive(false)
  list.ItemPrefabDataList = {ItemPrefabConfData(template, 0, 0)}
  listHooks[go] = hook
  return go
end
local function fillList(go)
  local hook = listHooks[go]
  go:GetComponent('LoopListView2'):InitListView(50, function(view)
    local item = view:NewListViewItem('item')
    hook()
    return item
  end)
end

-- A pager of three 400-wide pages, `handler` reporting to `hook`.
local function pager(handler, hook)
  local go = box('pager')
  local strip = GameObject('strip'):AddComponent('RectTransform')
  strip:SetParent(go.transform, false)
  local pages = {}
  for i = 1, 3 do
    local page = GameObject('page' .. i):AddComponent('RectTransform')
    page:SetParent(strip, false)
    page.sizeDelta = Vector2(400, 400)
    pages[i] = page.gameObject
  end
  local p = go:AddComponent('HorScrollController')
  p.m_items = pages
  p.s_rect = strip
  p[handler] = hook
  return go
end

-- A unit box in front of a camera looking at the middle of the screen, `field` reporting to `hook`.
local eye = GameObject('eye')
eye:AddComponent('Camera')
eye.transform.position = Vector3(0, 0, -10)
local function collider(field, hook)
  local go = GameObject('collider')
  go:AddComponent('BoxCollider')
  go:AddComponent('MouseEventTrigger')[field] = hook
  return go
end

-- {name, make(hook) -> owner object, drive(owner)}
local rows = {
  {'Button.onClick', function(hook)
    local go = box('button')
    go:AddComponent('Button').onClick:AddListener(hook)
    return go
  end, click},
  relay('AddOnClickEvent', click),
  relay('AddOnDownEvent', click),
  relay('AddOnUpEvent', click),
  relay('AddOnEnterEvent', click),
  relay('AddOnExitEvent', hoverOut),
  relay('AddOnDragEvent', drag),
  relay('AddOnDragOutEvent', drag),
  relay('AddOnSelectEvent', click),
  relay('AddOnUpdateSelectEvent', click),
  relay('AddOnDowning', click),
  touch('SetOnPointerDownAction', click),
  touch('SetOnPointerUpAction', click),
  touch('SetBeginDragAction', drag),
  touch('SetDragAction', drag),
  touch('SetEndDragAction', drag),
  {'Slider.onValueChanged', function(hook)
    local go = box('slider')
    go:AddComponent('Slider').onValueChanged:AddListener(hook)
    return go
  end, function(go) go:GetComponent('Slider').value = 0.5 end},
  {'ScrollRect.onValueChanged', function(hook)
    local go = box('scroll')
    local scroll = go:AddComponent('ScrollRect')
    local content = GameObject('content'):AddComponent('RectTransform')
    content:SetParent(go.transform, false)
    content.sizeDelta = Vector2(2000, 2000)
    scroll.content = content
    scroll.onValueChanged:AddListener(hook)
    return go
  end, drag},
  {'InputField.onValueChanged', function(hook)
    local go = box('field')
    go:AddComponent('InputField').onValueChanged:AddListener(hook)
    return go
  end, function(go)
    system():SetSelectedGameObject(go)
    App.Type('abc')
  end},
  {'InputField.onEndEdit', function(hook)
    local go = box('field')
    go:AddComponent('InputField').onEndEdit:AddListener(hook)
    return go
  end, function(go)
    system():SetSelectedGameObject(go)
    system():SetSelectedGameObject(nil)
  end},
  {'Tween.OnUpdate', function(hook)
    local go = box('tweened')
    go.transform:DOAnchorPos(Vector2(10, 10), 0.2):OnUpdate(hook)
    return go
  end, frames},
  {'Tween.OnComplete', function(hook)
    local go = box('tweened')
    go.transform:DOAnchorPos(Vector2(10, 10), 0.1):OnComplete(hook)
    return go
  end, frames},
  {'Sequence.AppendCallback', function(hook)
    local go = box('sequenced')
    Tweens.Sequence():Append(go.transform:DOAnchorPos(Vector2(10, 10), 0.05)):AppendCallback(hook)
    return go
  end, frames},
  {'coroutine', function(hook)
    local go = box('coroutine')
    local b = go:AddComponent('CanvasGroup')
    b:StartCoroutine(function()
      coroutine.yield()
      hook()
      coroutine.yield()
    end)
    return go
  end, frames},
  {'WaitUntil', function(hook)
    local go = box('waiting')
    go:AddComponent('CanvasGroup'):StartCoroutine(function()
      coroutine.yield(WaitUntil(function() hook() return true end))
    end)
    return go
  end, frames},
  {'WaitWhile', function(hook)
    local go = box('waiting')
    go:AddComponent('CanvasGroup'):StartCoroutine(function()
      coroutine.yield(WaitWhile(function() hook() return true end))
    end)
    return go
  end, frames},
  {'LoopListView2 item', listView, fillList},
  {'TypeWriterText.onComplete', function(hook)
    local go = box('typewriter')
    go:AddComponent('Text')
    local tw = go:AddComponent('TypeWriterText')
    tw.typerSpaceTime = 0.05
    tw:SetText('ab', hook)
    return go
  end, frames},
  {'TypeWriterText.SetTextDirectly', function(hook)
    local go = box('typewriter')
    go:AddComponent('Text')
    go:AddComponent('TypeWriterText'):SetText('abc', hook)
    return go
  end, function(go) go:GetComponent('TypeWriterText'):SetTextDirectly() end},
  {'FlipAnimation flip', function(hook)
    local go = box('card')
    go:AddComponent('FlipAnimation').duration = 0.1
    go:GetComponent('FlipAnimation'):Play(hook, nil, 0)
    return go
  end, frames},
  {'FlipAnimation done', function(hook)
    local go = box('card')
    go:AddComponent('FlipAnimation').duration = 0.1
    go:GetComponent('FlipAnimation'):Play(nil, hook, 0)
    return go
  end, frames},
  {'HorScrollController.OnMoveHandler', function(hook) return pager('OnMoveHandler', hook) end, function(go)
    App.RunFrames(1)
    go:GetComponent('HorScrollController'):MoveToPage(2)
    frames()
  end},
  {'HorScrollController.OnMoveEndHandler', function(hook) return pager('OnMoveEndHandler', hook) end, frames},
  {'TimeLine onDrag', function(hook)
    local go = box('ruler')
    local ruler = go:AddComponent('TimeLine')
    ruler:Init(nil, hook)
    ruler:SetAuto(true)
    return go
  end, frames},
  {'TimeLine onStartDrag', function(hook)
    local go = box('ruler')
    go:AddComponent('TimeLine'):Init(hook, nil)
    return go
  end, drag},
  {'UIContentLine.PlayAnim', function(hook)
    local go = GameObject('line')
    go:AddComponent('RectTransform'):SetParent(canvas.rectTransform, false)
    local line = go:AddComponent('UIContentLine')
    local a = GameObject('a'):AddComponent('RectTransform')
    local b = GameObject('b'):AddComponent('RectTransform')
    a:SetParent(canvas.rectTransform, false)
    b:SetParent(canvas.rectTransform, false)
    b.anchoredPosition = Vector2(100, 0)
    line:SetPoint(a, b)
    line:PlayAnim(hook)
    return go
  end, frames},
  {'MouseEventTrigger.onMouseDown', function(hook) return collider('onMouseDown', hook) end, click},
  {'MouseEventTrigger.onMouseUp', function(hook) return collider('onMouseUp', hook) end, click},
  {'UGUIEnhanceItem action', function(hook)
    local go = box('enhance item')
    go:AddComponent('UGUIEnhanceItem'):SetAction(hook, 3)
    return go
  end, click},
}

local actions = {
  {'destroys its owner', function(owner) Object.DestroyImmediate(owner) end},
  {'disables its owner', function(owner) owner:SetActive(false) end},
  {'destroys the event system', function()
    local s = EventSystem.current
    if s ~= nil and not IsNull(s) then Object.DestroyImmediate(s.gameObject) end
  end},
}

local failures = {}
for _, row in ipairs(rows) do
  for _, action in ipairs(actions) do
    system()
    local owner
    local fired = 0
    local hook = function()
      fired = fired + 1
      if fired == 1 then action[2](owner) end
      collectgarbage()
    end
    owner = row[2](hook)
    row[3](owner)
    App.RunFrames(2)
    if fired == 0 then failures[#failures + 1] = row[1] .. ' ' .. action[1] .. ': the callback never ran' end
    if not IsNull(owner) then Object.DestroyImmediate(owner) end
    App.RunFrames(1)
  end
end
for _, line in ipairs(App.LogLines()) do
  if line:find('callbacks.lua', 1, true) then failures[#failures + 1] = line end
end
assert(#failures == 0, table.concat(failures, '\n'))
print('reentry callbacks ok (' .. #rows .. ' callbacks, ' .. #actions .. ' ways each)')
