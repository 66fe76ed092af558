-- The event system from scripts: ray casts, pointer event records, selection.

Screen.SetResolution(1920, 1080)
local canvasGo = GameObject('Canvas')
local canvas = canvasGo:AddComponent('Canvas')
canvasGo:AddComponent('CanvasScaler')
local system = GameObject('EventSystem'):AddComponent('EventSystem')
check(EventSystem.current == system and system.pixelDragThreshold == 10, 'the current event system')
system.pixelDragThreshold = 12
check(system.pixelDragThreshold == 12, 'threshold writable')

local function box(name, x, y)
  local go = GameObject(name)
  go:AddComponent('Image')
  local rt = go.transform
  rt:SetParent(canvas.rectTransform, false)
  rt.sizeDelta = Vector2(100, 100)
  rt.position = Vector3(x, y, 0)
  return go
end
local back = box('back', 500, 500)
local front = box('front', 500, 500)

local data = PointerEventData(system)
data.position = Vector2(500, 500)
local hits = system:RaycastAll(data)
check(#hits == 2 and hits[1].gameObject == front and hits[2].gameObject == back, 'later sibling first')
local hit = hits[1]
check(hit.isValid and hit.depth > hits[2].depth and hit.sortingOrder == 0, 'hit order')
check(hit.screenPosition == Vector2(500, 500) and hit.worldPosition == Vector3(500, 500, 0), 'hit place')
check(hit.worldNormal == Vector3(0, 0, -1) and hit.distance >= 0, 'hit normal and distance')
hit:Clear()
check(not hit.isValid and hit.gameObject == nil, 'cleared')

front:AddComponent('CanvasGroup').blocksRaycasts = false
hits = system:RaycastAll(data)
check(#hits == 1 and hits[1].gameObject == back, 'a canvas group lets the hit pass')
back:GetComponent('Image').raycastTarget = false
check(#system:RaycastAll(data) == 0, 'no ray targets')

-- The pointer event record.
data.pointerId = 3
data.delta = Vector2(1, 2)
data.pressPosition = Vector2(4, 5)
data.scrollDelta = Vector2(0, 1)
data.button = InputButton.Right
data.clickCount = 2
data.clickTime = 1.5
data.eligibleForClick = true
data.useDragThreshold = false
data.dragging = true
data.pointerEnter = front
data.pointerPress = back
data.rawPointerPress = front
data.lastPress = back
data.pointerDrag = front
data.pointerClick = back
check(data.pointerId == 3 and data.delta == Vector2(1, 2) and data.pressPosition == Vector2(4, 5), 'positions')
check(data.button == 1 and data.clickCount == 2 and data.clickTime == 1.5 and data.eligibleForClick, 'clicks')
check(not data.useDragThreshold and data.dragging and data:IsPointerMoving() and data:IsScrolling(), 'drag flags')
check(data.pointerEnter == front and data.pointerPress == back and data.rawPointerPress == front, 'objects')
check(data.lastPress == back and data.pointerDrag == front and data.pointerClick == back, 'more objects')
check(data.enterEventCamera == nil and data.pressEventCamera == nil and #data.hovered == 0, 'cameras and hovered')
check(data.pointerCurrentRaycast.isValid == false and data.pointerPressRaycast.isValid == false, 'raycasts')
check(not data.used, 'not used')
data:Use()
check(data.used, 'used')
data:Reset()
check(not data.used, 'reset')

-- Selection.
local base = BaseEventData(system)
check(base.selectedObject == nil and system.currentSelectedGameObject == nil, 'nothing selected')
system:SetSelectedGameObject(front)
check(system.currentSelectedGameObject == front and base.selectedObject == front, 'selected')
base.selectedObject = nil
check(system.currentSelectedGameObject == nil, 'deselected through the record')
check(system:IsPointerOverGameObject() == false and system:IsPointerOverGameObject(0) == false, 'no pointer yet')

-- Colliders through a camera with a physics ray caster.
local eye = GameObject('eye')
local camera = eye:AddComponent('Camera')
local caster = eye:AddComponent('PhysicsRaycaster')
check(caster.eventMask == -1, 'event mask')
local ball = GameObject('ball')
ball:AddComponent('SphereCollider')
ball.transform.position = Vector3(0, 0, 10)
data.position = Vector2(960, 540)
hits = system:RaycastAll(data)
check(#hits == 1 and hits[1].gameObject == ball and near(hits[1].distance, 9.2, 1e-3), 'the ball is hit 9.2 along the ray from the near plane')
caster.eventMask = 0
check(#system:RaycastAll(data) == 0, 'masked out')
check(camera ~= nil, 'camera')
