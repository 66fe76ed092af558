-- The verification code with its boxes, the input field, the guide tags, the touch relay and the
-- collider trigger from scripts. Run by tests/widgets/WidgetsScriptsTest.cpp; without the widgets
-- bound there is nothing to test.

local canvas, rect = ui_canvas()

-- The input field on its own.
local fieldGo = rect('input', 600, 100).gameObject
local field = fieldGo:AddComponent('InputField')
local shown = rect('shown', 600, 100, fieldGo.transform).gameObject:AddComponent('Text')
field.textComponent = shown
field.characterLimit = 6
check(field.characterLimit == 6 and field.textComponent == shown, 'field settings')
local changes = {}
local function onChange(s) changes[#changes + 1] = s end
field.onValueChanged:AddListener(onChange)
field.text = '12345678'
check(field.text == '123456' and shown.text == '123456' and changes[1] == '123456', 'the limit caps the text')
field:SetTextWithoutNotify('')
check(#changes == 1, 'SetTextWithoutNotify does not notify')
check(not field:AppendText('1'), 'no typing without the focus')
field.onValueChanged:RemoveListener(onChange)
check(field.onValueChanged:GetListenerCount() == 0, 'listener removed')

-- Six boxes, each with a cursor and a digit.
local boxes = {}
for i = 1, 6 do
  local r = rect('box' .. i, 80, 80)
  local box = r.gameObject:AddComponent('InputItemController')
  local cursor = rect('cursor', 4, 60, r)
  cursor.gameObject:SetActive(false)
  boxes[i] = {box = box, cursor = cursor.gameObject, text = rect('num', 80, 80, r).gameObject:AddComponent('Text')}
end
local function wire(b) TestHost.ConfigureBox(b.box, b.cursor, b.text) end
for _, b in ipairs(boxes) do wire(b) end

local vcGo = GameObject('code')
local vc = vcGo:AddComponent('VcCodeController')
vc.inputField = field
local list = {}
for i, b in ipairs(boxes) do list[i] = b.box end
vc.numItemList = list
check(vc.inputField == field and #vc.numItemList == 6, 'configured fields read back')
local received
vc:Init(function(code) received = code end)
TestHost.Step()
check(field.isFocused and field.shouldHideMobileInput, 'focused, on-screen line hidden')
check(boxes[1].cursor.activeSelf, 'box 0 selected at start')
for d = 1, 6 do field:AppendText(tostring(d)) end
check(not boxes[6].cursor.activeSelf and boxes[6].text.text == '6', 'six digits typed')
TestHost.Step(0.1)
check(received == nil, 'not yet')
TestHost.Step(0.15)
check(received == '123456', 'the code after 0.2 s: ' .. tostring(received))
field:Backspace()
check(boxes[6].cursor.activeSelf and boxes[6].text.text == '', 'deleting selects the emptied box')
field:AppendText('x')
check(field.text == '12345', 'a letter is refused')

-- The box's own members.
boxes[1].box:SetSelect(true)
check(boxes[1].cursor.activeSelf, 'SetSelect shows the cursor')
boxes[1].box:SetSelect(false)
boxes[1].box:SetNumber('9')
boxes[1].box:SetNumber(nil)
check(boxes[1].text.text == '9', 'SetNumber(nil) keeps the digit')
field:DeactivateInputField()
check(not field.isFocused, 'DeactivateInputField')
field:ActivateInputField()
check(field.isFocused, 'ActivateInputField')

-- Guide tags.
local tag = GameObject('tagged'):AddComponent('UIGuideElement')
tag.guideId = 3; tag.elementType = 2; tag.elementParam = 'open'
check(tag.guideId == 3 and tag.elementType == 2 and tag.elementParam == 'open', 'guide fields')

-- The tap effect is configured on scene objects.
check(GameObject('tapper'):AddComponent('ClickEffect') ~= nil, 'ClickEffect by name')

-- UITouch: each Set...Action appends.
local pad = rect('pad', 400, 400)
pad.gameObject:AddComponent('Image')
local touch = pad.gameObject:AddComponent('UITouch')
local seen = {}
local function drag(e) seen[#seen + 1] = 'drag' end
touch:SetDragAction(drag)
touch:SetDragAction(drag)
touch:SetBeginDragAction(function(e) seen[#seen + 1] = 'begin' end)
touch:SetEndDragAction(function(e) seen[#seen + 1] = 'end' end)
touch:SetOnPointerDownAction(function(e) seen[#seen + 1] = 'down' .. math.floor(e.position.x) end)
touch:SetOnPointerUpAction(function(e) seen[#seen + 1] = 'up' end)
TestHost.Press(960, 540); TestHost.Step()
TestHost.MoveTo(1000, 540); TestHost.Step()
TestHost.Release(); TestHost.Step()
check(table.concat(seen, ',') == 'down960,begin,drag,drag,up,end', table.concat(seen, ','))

-- MouseEventTrigger on a collider seen by a camera.
GameObject('eye'):AddComponent('Camera')
local ball = GameObject('ball')
ball:AddComponent('SphereCollider')
ball.transform.position = Vector3(0, 0, 10)
local trigger = ball:AddComponent('MouseEventTrigger')
local mouse = {}
trigger.onMouseDown = function() mouse[#mouse + 1] = 'down' end
trigger.onMouseUp = function() mouse[#mouse + 1] = 'up' end
check(trigger.onMouseDown ~= nil and trigger.onMouseUp ~= nil, 'callbacks read back')
pad.gameObject:SetActive(false)
TestHost.Press(960, 540); TestHost.Step()
TestHost.Release(); TestHost.Step()
check(table.concat(mouse, ',') == 'down,up', table.concat(mouse, ','))

-- The view drag, drag and resize helpers are configured on scene objects.
for _, name in ipairs({'UIViewDrag', 'MyUIDragHelper', 'MyUIReSizeHelper'}) do
  check(rect(name, 10, 10).gameObject:AddComponent(name) ~= nil, name .. ' by name')
end
