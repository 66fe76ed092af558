-- Lines from scripts: Polyline, LineSegment, LineType and the UI line object UILine.
local Host = rawget(_G, 'TestHost') or OrbitTestHost

-- 3D: a list of points, or a count of zero points.
local line = Polyline('orbit', {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)}, 3)
check(line.name == 'orbit' and line.lineWidth == 3 and not line.is2D, '3D line')
check(line.lineType == LineType.Continuous and line.pointCount == 3 and line:GetSegmentNumber() == 2, 'segments')
local zeros = Polyline.Make3D('zeros', 201, 2)
check(zeros.pointCount == 201 and zeros.points3D[201] == Vector3(0, 0, 0), 'zero points')
local pairs2 = Polyline.Make2D('ticks', 6, 1, LineType.Discrete)
check(pairs2.is2D and pairs2:GetSegmentNumber() == 3, 'discrete 2D line')
local flat = Polyline.Make2D('flat', {Vector2(0, 0), Vector2(4, 0)}, 1)
local listed = Polyline.Make3D('listed', {Vector3(1, 2, 3)}, 1)
check(listed.pointCount == 1 and listed.points3D[1] == Vector3(1, 2, 3), '3D line from a list')
expect_error('cannot have -2 points', function() Polyline.Make3D('bad', -2, 1) end)
check(flat.is2D and flat.points2D[2] == Vector2(4, 0), '2D line from a list')

-- Colours per segment.
line:SetColors({Color(1, 0, 0, 1), Color(0, 0, 1, 1)})
check(#line.colors == 2 and line.colors[2] == Color(0, 0, 1, 1), 'colours')
expect_error('3 colours for a line of 2 segments', function() line:SetColors({Color.white, Color.white, Color.white}) end)
line:SetColor(Color(0, 1, 0, 1))
check(line.color == Color(0, 1, 0, 1) and line.colors[1] == Color(0, 1, 0, 1), 'one colour')

-- Drawing: fixed by Draw, followed every frame with automatic drawing.
check(#line:DrawnSegments() == 0 and line.drawCount == 0, 'not drawn yet')
line:Draw()
local seg = line:DrawnSegments()[2]
check(seg.start == Vector3(1, 0, 0) and seg['end'] == Vector3(1, 1, 0) and seg.color == Color(0, 1, 0, 1), 'segment')
line.points3D = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(2, 2, 0)}
Host.Step()
check(line:DrawnSegments()[2]['end'] == Vector3(1, 1, 0), 'points show on the next Draw')
line:Draw3DAuto()
check(line.drawsAuto, 'auto')
Host.Step()
check(line:DrawnSegments()[2]['end'] == Vector3(2, 2, 0), 'redrawn by the frame')
line:StopDrawing3DAuto()
check(not line.drawsAuto, 'auto off')
line.active = false
check(#line:DrawnSegments() == 0, 'hidden')
line.active = true
line.layer = 5
check(line.layer == 5, 'layer')

-- Resize and splines.
line:Resize(5)
check(line.pointCount == 5 and #line.colors == 4, 'resized')
expect_error('cannot have -1 points', function() line:Resize(-1) end)
line:MakeSpline({Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 0, 0)}, 4, false)
check(line.points3D[3] == Vector3(1, 1, 0) and line.points3D[5] == Vector3(2, 0, 0), 'spline through its points')
flat:Resize(9)
flat:MakeSpline({Vector2(1, 0), Vector2(0, 1), Vector2(-1, 0), Vector2(0, -1)}, 8, true)
check(flat.points2D[1] == flat.points2D[9] and flat.points2D[3] == Vector2(0, 1), 'looped spline')
expect_error('at least 2 points', function() flat:MakeSpline({Vector2(1, 1)}, 4) end)
expect_error('is a 3D line', function() line.points2D = {Vector2(1, 1)} end)

-- The camera of 3D lines.
local cam = GameObject('cam'):AddComponent('Camera')
Polyline.SetCamera3D(cam)
check(Polyline.camera3D == cam, 'camera')

-- Destroy.
local other = Polyline.Make3D('gone', 2, 1)
Polyline.Destroy(other)
check(other.destroyed, 'destroyed')
expect_error('has been destroyed', function() other:Draw() end)

-- The UI line object: copies start from its configuration with a line of their own.
local canvas = GameObject('Canvas'):AddComponent('Canvas')
local go = GameObject('spline')
go:AddComponent('RectTransform'):SetParent(canvas.rectTransform, false)
local ui = go:AddComponent('UILine')
ui.lineWidth = 4
ui.pointCount = 3
ui.lineType = LineType.Continuous
ui.raycastTarget = false
check(ui.lineWidth == 4 and ui.pointCount == 3 and ui.lineType == LineType.Continuous, 'UI line fields')
local copy = Object.Instantiate(go, go.transform.parent):GetComponent('UILine')
check(copy.line.pointCount == 3 and copy.line.lineWidth == 4 and copy.line.is2D, 'copied configuration')
check(copy.raycastTarget == false, 'copied raycastTarget')
copy.line.points2D = {Vector2(0, 0), Vector2(5, 0), Vector2(5, 5)}
copy.line:Draw()
check(#copy:CanvasSegments() == 2, 'canvas segments')
copy.gameObject:SetActive(false)
check(#copy:CanvasSegments() == 0, 'inactive object draws nothing')
check(#ui:CanvasSegments() == 0, 'the template was never drawn')
