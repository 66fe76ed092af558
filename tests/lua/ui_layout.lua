-- UI from scripts: rectangles, canvas, graphics, controls, conversions and UI tweens.

Screen.SetResolution(1920, 1080)
local canvasGo = GameObject('Canvas')
local canvas = canvasGo:AddComponent('Canvas')
local scaler = canvasGo:AddComponent(CanvasScaler)
check(scaler.referenceResolution == Vector2(1920, 1080) and scaler.matchWidthOrHeight == 1, 'scaler defaults')
check(scaler.uiScaleMode == ScaleMode.ScaleWithScreenSize and scaler.screenMatchMode == ScreenMatchMode.MatchWidthOrHeight, 'modes')
scaler.scaleFactor = 1
canvas.renderMode = RenderMode.ScreenSpaceCamera
canvas.planeDistance = 100
canvas.sortingOrder = 2
check(canvas.worldCamera == nil and canvas.isRootCanvas and canvas.rootCanvas == canvas, 'root canvas')
canvas:Refresh()
local root = canvas.rectTransform
check(root.rect.width == 1920 and root.rect.height == 1080 and canvas.scaleFactor == 1, 'the canvas fills the screen')

-- A stretched panel and a point-anchored child.
local panel = GameObject('panel'):AddComponent('RectTransform')
panel:SetParent(root, false)
panel.anchorMin = Vector2(0, 0)
panel.anchorMax = Vector2(1, 1)
panel.offsetMin = Vector2(10, 20)
panel.offsetMax = Vector2(-10, -20)
check(panel.rect.width == 1900 and panel.rect.height == 1040, 'stretched size')
check(panel.sizeDelta == Vector2(-20, -40) and panel.anchoredPosition == Vector2(0, 0), 'offsets give size and position')
local item = GameObject('item'):AddComponent(RectTransform)
item:SetParent(panel, false)
item.anchorMin = Vector2(0, 1)
item.anchorMax = Vector2(0, 1)
item.pivot = Vector2(0, 1)
item.sizeDelta = Vector2(100, 50)
item.anchoredPosition = Vector2(5, -5)
check(item.localPosition == Vector3(-945, 515, 0), 'top-left anchored item')
item.anchoredPosition3D = Vector3(5, -5, 3)
check(item.localPosition.z == 3 and item.anchoredPosition3D == Vector3(5, -5, 3), 'anchoredPosition3D')
local corners = item:GetWorldCorners()
check(#corners == 4 and corners[2] == Vector3(-945 + 960, 515 + 540, 3), 'world corners (top-left second)')
check(#item:GetLocalCorners() == 4, 'local corners')
item:SetSizeWithCurrentAnchors(RectTransformAxis.Horizontal, 120)
check(item.rect.width == 120, 'SetSizeWithCurrentAnchors')
item:SetInsetAndSizeFromParentEdge(RectTransformEdge.Left, 0, 100)
check(item.offsetMin.x == 0, 'SetInsetAndSizeFromParentEdge')
expect_error('axis', function() item:SetSizeWithCurrentAnchors(5, 1) end)

-- Conversions (an overlay: canvas units are pixels).
local ok, localPoint = RectTransformUtility.ScreenPointToLocalPointInRectangle(root, Vector2(960, 540), nil)
check(ok and localPoint == Vector2(0, 0), 'screen centre is the canvas centre')
local ok2, world = RectTransformUtility.ScreenPointToWorldPointInRectangle(root, Vector2(100, 100), nil)
check(ok2 and world == Vector3(100, 100, 0), 'world point on the canvas plane')
check(RectTransformUtility.RectangleContainsScreenPoint(item, Vector2(20, 1030), nil), 'contains')
check(RectTransformUtility.WorldToScreenPoint(nil, Vector3(3, 4, 5)) == Vector2(3, 4), 'world to screen')
check(RectTransformUtility.ScreenPointToRay(nil, Vector2(1, 2)).direction == Vector3(0, 0, 1), 'ray')

-- Graphics.
local image = item.gameObject:AddComponent('Image')
check(image.color == Color(1, 1, 1, 1) and image.raycastTarget and image.sprite == nil, 'image defaults')
image.type = ImageType.Filled
image.fillAmount = 2
check(image.fillAmount == 1 and image.preserveAspect == false, 'fill amount clamped')
check(image.rectTransform == item and image.canvas == canvas and image.material == nil, 'graphic links')
image:SetNativeSize()
local raw = GameObject('raw'):AddComponent('RawImage')
check(raw.texture == nil and raw.uvRect.width == 1, 'raw image')
raw.uvRect = Rect(0, 0, 0.5, 0.5)
check(raw.rectTransform ~= nil, 'a graphic brings its RectTransform')
local text = GameObject('label'):AddComponent('Text')
text.text = '你好'
text.font = Font('NotoSansCJK')
text.fontSize = 30
text.fontStyle = FontStyle.Bold
text.alignment = TextAnchor.MiddleCenter
text.lineSpacing = 1.5
text.supportRichText = false
text.horizontalOverflow = HorizontalWrapMode.Overflow
text.verticalOverflow = VerticalWrapMode.Overflow
text.resizeTextForBestFit = true
text.resizeTextMinSize = 8
text.resizeTextMaxSize = 60
text.alignByGeometry = true
check(text.text == '你好' and text.font.name == 'NotoSansCJK' and text.fontSize == 30 and text.fontStyle == 1, 'text')
check(text.alignment == 4 and text.lineSpacing == 1.5 and not text.supportRichText and text.horizontalOverflow == 1, 'text layout')
check(text.font.fontSize == 14, 'font size')

-- Canvas groups and layout elements.
local group = panel.gameObject:AddComponent('CanvasGroup')
check(group.alpha == 1 and group.interactable and group.blocksRaycasts and not group.ignoreParentGroups, 'group defaults')
local fade = group:DOFade(0, 0.2)
TestHost.Step(0.2)
check(group.alpha == 0 and fade:IsComplete(), 'DOFade')
image:DOFade(0.5, 0.1)
image:DOColor(Color(1, 0, 0, 1), 0.1):Complete()
check(image.color == Color(1, 0, 0, 1), 'DOColor')
local layout = item.gameObject:AddComponent('LayoutElement')
layout.minWidth = 10; layout.minHeight = 11; layout.preferredWidth = 12; layout.preferredHeight = 13
layout.flexibleWidth = 1; layout.flexibleHeight = 2; layout.ignoreLayout = true; layout.layoutPriority = 3
check(layout.preferredHeight == 13 and layout.flexibleHeight == 2 and layout.ignoreLayout and layout.layoutPriority == 3, 'layout element')

-- Rectangle tweens.
item:DOAnchorPos(Vector2(50, -50), 0.2):SetEase(Ease.OutQuad)
item:DOSizeDelta(Vector2(10, 10), 0.2)
TestHost.Step(0.1)
TestHost.Step(0.1)
check(item.anchoredPosition == Vector2(50, -50) and item.sizeDelta == Vector2(10, 10), 'DOAnchorPos and DOSizeDelta')

-- A button.
local button = item.gameObject:AddComponent('Button')
local clicks = 0
local function onClick() clicks = clicks + 1 end
button.onClick:AddListener(onClick)
button.onClick:AddListener(onClick)
check(button.onClick:GetListenerCount() == 2, 'two listeners')
check(button.onClick:RemoveListener(onClick), 'RemoveListener finds the function')
local data = PointerEventData(EventSystem.current)
group.interactable = true
button:OnPointerClick(data)
check(clicks == 1, 'a click runs the listener once')
button.interactable = false
button:OnPointerClick(data)
check(clicks == 1 and not button:IsInteractable(), 'not interactable')
button.interactable = true
group.interactable = false
button:OnPointerClick(data)
check(clicks == 1, 'a canvas group switches input off')
group.interactable = true
button.onClick:Invoke()
check(clicks == 2, 'Invoke')
button.onClick:RemoveAllListeners()
button:OnPointerClick(data)
check(clicks == 2, 'RemoveAllListeners')
local heldEvent = button.onClick
Object.DestroyImmediate(button)
expect_error('destroyed', function() heldEvent:AddListener(onClick) end)

-- A slider.
local slider = GameObject('slider'):AddComponent('Slider')
local seen = {}
slider.onValueChanged:AddListener(function(v) seen[#seen + 1] = v end)
slider.minValue = 0
slider.maxValue = 10
slider.wholeNumbers = true
slider.value = 3.4
check(slider.value == 3 and seen[1] == 3, 'whole numbers')
slider.value = 20
check(slider.value == 10 and slider.normalizedValue == 1, 'clamped')
slider:SetValueWithoutNotify(5)
check(slider.value == 5 and #seen == 2, 'without notify')
slider.normalizedValue = 0.2
check(slider.value == 2, 'normalizedValue')
local fill = GameObject('fill'):AddComponent('RectTransform')
fill:SetParent(slider.transform, false)
slider.fillRect = fill
slider.direction = SliderDirection.LeftToRight
slider.value = 5
check(slider.fillRect == fill and fill.anchorMax.x == 0.5 and slider.handleRect == nil, 'fill follows the value')
slider.onValueChanged:Invoke(1)
check(slider.onValueChanged:GetListenerCount() == 1, 'listener count')
slider.onValueChanged:RemoveAllListeners()

-- The slider's handlers: a press at 3/4 of its width (the slider is 100 wide at the screen centre).
local srt = slider.transform
srt:SetParent(root, false)
slider.wholeNumbers = false
local press = PointerEventData()
press.position = Vector2(960 + 25, 540)
slider:OnInitializePotentialDrag(press)
check(press.useDragThreshold == false, 'sliders drag at once')
slider:OnPointerDown(press)
check(near(slider.value, 7.5, 1e-3), 'press sets the value')
press.position = Vector2(960 - 50, 540)
slider:OnDrag(press)
check(near(slider.value, 0, 1e-3), 'drag to the left end')

-- A scroll area handed a drag by a script.
local viewGo = GameObject('view')
local scroll = viewGo:AddComponent('ScrollRect')
local vrt = viewGo.transform
vrt:SetParent(root, false)
vrt.sizeDelta = Vector2(400, 300)
local content = GameObject('content'):AddComponent('RectTransform')
content:SetParent(vrt, false)
content.anchorMin = Vector2(0, 1); content.anchorMax = Vector2(1, 1); content.pivot = Vector2(0.5, 1)
content.sizeDelta = Vector2(0, 900)
content.anchoredPosition = Vector2(0, 0)
scroll.content = content
scroll.viewport = vrt
scroll.horizontal = false
scroll.movementType = MovementType.Clamped
scroll.inertia = false
scroll.elasticity = 0.2; scroll.decelerationRate = 0.1; scroll.scrollSensitivity = 2
check(scroll.content == content and scroll.viewRect == vrt and scroll.vertical, 'scroll rect set up')
check(near(scroll.verticalNormalizedPosition, 1), 'at the top')
local values = {}
scroll.onValueChanged:AddListener(function(v) values[#values + 1] = v end)
local drag = PointerEventData()
drag.position = Vector2(960, 540)
scroll:OnInitializePotentialDrag(drag)
scroll:OnBeginDrag(drag)
drag.position = Vector2(960, 840)
scroll:OnDrag(drag)
scroll:OnEndDrag(drag)
check(content.anchoredPosition == Vector2(0, 300) and #values == 1, 'dragged up by 300')
check(near(scroll.verticalNormalizedPosition, 0.5) and near(scroll.normalizedPosition.y, 0.5), 'halfway')
scroll.verticalNormalizedPosition = 0
check(content.anchoredPosition == Vector2(0, 600), 'bottom')
scroll.normalizedPosition = Vector2(0, 1)
scroll.horizontalNormalizedPosition = 0
scroll:StopMovement()
check(scroll.velocity == Vector2(0, 0) and content.anchoredPosition.y == 0, 'top again')
local wheel = PointerEventData()
wheel.scrollDelta = Vector2(0, -50)
scroll:OnScroll(wheel)
check(content.anchoredPosition.y == 100, 'wheel scrolls by sensitivity')
scroll.onValueChanged:RemoveAllListeners()
check(scroll.onValueChanged:GetListenerCount() == 0, 'listeners removed')
