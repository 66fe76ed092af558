-- Mouse, touches and axes from scripts, fed by the test's scripted pointer.

check(Input.touchCount == 0 and not Input.GetMouseButton(0) and Input.touchSupported and Input.mousePresent, 'idle')
check(Input.multiTouchEnabled and Input.simulateMouseWithTouches, 'defaults')

TestHost.Press(100, 200)
check(not Input.GetMouseButtonDown(0), 'not before the next frame')
TestHost.Step()
check(Input.GetMouseButtonDown(0) and Input.GetMouseButton(0) and not Input.GetMouseButtonUp(0), 'down')
check(Input.mousePosition == Vector3(100, 200, 0), 'mouse follows the finger')
check(Input.touchCount == 1, 'one touch')
local t = Input.GetTouch(0)
check(t.fingerId == 0 and t.phase == TouchPhase.Began and t.position == Vector2(100, 200) and t.tapCount == 1, 'began')
check(t.rawPosition == Vector2(100, 200) and t.deltaPosition == Vector2(0, 0), 'raw position')

TestHost.Step()
check(not Input.GetMouseButtonDown(0) and Input.GetMouseButton(0), 'held')
check(Input.GetTouch(0).phase == TouchPhase.Stationary, 'stationary')

TestHost.MoveTo(150, 180)
TestHost.Step()
t = Input.touches[1]
check(t.phase == TouchPhase.Moved and t.deltaPosition == Vector2(50, -20) and t.deltaTime > 0, 'moved')
check(near(Input.GetAxis('Mouse X'), 5) and near(Input.GetAxisRaw('Mouse Y'), -2), 'mouse axes')

TestHost.Press(500, 500, 1)
TestHost.Step()
check(Input.touchCount == 2 and Input.GetTouch(1).fingerId == 1 and Input.GetTouch(1).phase == TouchPhase.Began, 'second finger')
TestHost.Cancel(1)
TestHost.Release()
TestHost.Step()
check(Input.GetMouseButtonUp(0) and not Input.GetMouseButton(0), 'up')
check(Input.GetTouch(0).phase == TouchPhase.Ended and Input.GetTouch(1).phase == TouchPhase.Canceled, 'ended and canceled')
TestHost.Step()
check(Input.touchCount == 0 and not Input.GetMouseButtonUp(0), 'gone')

TestHost.Scroll(0, 2)
TestHost.Step()
check(Input.mouseScrollDelta == Vector2(0, 2) and near(Input.GetAxis('Mouse ScrollWheel'), 0.2), 'scroll')

Input.multiTouchEnabled = false
check(not Input.multiTouchEnabled, 'multiTouchEnabled')
Input.multiTouchEnabled = true
Input.simulateMouseWithTouches = false
TestHost.Press(1, 1)
TestHost.Step()
check(Input.touchCount == 1 and not Input.GetMouseButton(0), 'touches without the mouse')
Input.simulateMouseWithTouches = true
TestHost.Release()
TestHost.Step()

expect_error('Input Axis Jump is not setup.', function() Input.GetAxis('Jump') end)
expect_error('Invalid mouse button index', function() Input.GetMouseButton(9) end)
expect_error('Index out of bounds', function() Input.GetTouch(5) end)
