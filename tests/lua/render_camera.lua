-- Cameras, rays, bounds, layers, meshes and renderers from scripts.

Screen.SetResolution(200, 100)
check(Screen.width == 200 and Screen.height == 100, 'Screen size')
check(Screen.safeArea.width == 200, 'safe area is the whole screen')
expect_error('positive', function() Screen.SetResolution(0, 10) end)
Screen.sleepTimeout = SleepTimeout.NeverSleep
check(Screen.sleepTimeout == -1, 'sleepTimeout')

local go = GameObject('cam')
go.tag = 'MainCamera'
local cam = go:AddComponent(Camera)
check(Camera.main == cam and Camera.allCamerasCount == 1, 'Camera.main by tag')
check(Camera.allCameras[1] == cam, 'allCameras')
cam.fieldOfView = 90
check(near(cam.aspect, 2), 'aspect from the screen')
local s = cam:WorldToScreenPoint(Vector3(1, 0.5, 2))
check(near(s.x, 125) and near(s.y, 62.5) and near(s.z, 2), 'WorldToScreenPoint ' .. tostring(s))
local w = cam:ScreenToWorldPoint(Vector3(125, 62.5, 2))
check(w == Vector3(1, 0.5, 2), 'ScreenToWorldPoint')
local v = cam:WorldToViewportPoint(Vector3(1, 0.5, 2))
check(near(v.x, 0.625) and near(v.y, 0.625), 'WorldToViewportPoint')
check(cam:ViewportToWorldPoint(Vector3(0, 1, 3)) == Vector3(-6, 3, 3), 'ViewportToWorldPoint')
check(cam:ScreenToViewportPoint(Vector3(50, 25, 1)) == Vector3(0.25, 0.25, 1), 'ScreenToViewportPoint')
check(cam:ViewportToScreenPoint(Vector3(0.25, 0.25, 1)) == Vector3(50, 25, 1), 'ViewportToScreenPoint')
local ray = cam:ScreenPointToRay(Vector3(100, 50, 0))
check(ray.direction == Vector3(0, 0, 1) and near(ray.origin.z, cam.nearClipPlane), 'ScreenPointToRay')
check(cam:ScreenPointToRay(Vector2(100, 50)).direction == Vector3(0, 0, 1), 'ScreenPointToRay from a Vector2')
check(cam:ViewportPointToRay(Vector3(0.5, 0.5, 0)).direction == Vector3(0, 0, 1), 'ViewportPointToRay')

cam.orthographic = true
cam.orthographicSize = 5
cam.nearClipPlane = 0.1
cam.farClipPlane = 50
go.transform.position = Vector3(0, 0, -10)
s = cam:WorldToScreenPoint(Vector3(5, -2.5, 0))
check(near(s.x, 150) and near(s.y, 25) and near(s.z, 10), 'orthographic ' .. tostring(s))
cam.rect = Rect(0.5, 0, 0.5, 1)
check(cam.pixelRect.x == 100 and cam.pixelWidth == 100 and cam.pixelHeight == 100, 'viewport rect in pixels')
cam.pixelRect = Rect(0, 0, 200, 50)
check(near(cam.rect.height, 0.5), 'pixelRect sets the viewport')
cam.aspect = 3
check(near(cam.aspect, 3), 'aspect set')
cam:ResetAspect()
check(near(cam.aspect, 4), 'aspect reset')
cam.depth = 3
cam.cullingMask = LayerMask.GetMask('UI')
cam.clearFlags = CameraClearFlags.SolidColor
cam.backgroundColor = Color(0, 0, 0, 1)
check(cam.depth == 3 and cam.cullingMask == 32 and cam.clearFlags == 2 and cam.backgroundColor == Color(0, 0, 0, 1), 'fields')
check(cam.targetTexture == nil, 'no target')
expect_error('has no member', function() return cam.feildOfView end)

-- Layers.
check(LayerMask.NameToLayer('UI') == 5 and LayerMask.NameToLayer('nope') == -1, 'NameToLayer')
check(LayerMask.LayerToName(2) == 'Ignore Raycast', 'LayerToName')
check(LayerMask.GetMask('UI', 'Water') == 48 and LayerMask.GetMask({'UI', 'Water'}) == 48, 'GetMask')
check(LayerMask(8).value == 8, 'LayerMask value')

-- Rays and bounds.
local r = Ray(Vector3(0, 0, -5), Vector3(0, 0, 2))
check(r.direction == Vector3(0, 0, 1) and r:GetPoint(2) == Vector3(0, 0, -3), 'Ray')
r.direction = Vector3(0, 3, 0)
check(r.direction == Vector3(0, 1, 0) and r.origin == Vector3(0, 0, -5), 'Ray direction is normalised')
local b = Bounds(Vector3(0, 0, 0), Vector3(2, 2, 2))
check(b.size == Vector3(2, 2, 2) and b.min == Vector3(-1, -1, -1) and b.max == Vector3(1, 1, 1), 'Bounds')
local hit, d = b:IntersectRay(Ray(Vector3(0, 0, -5), Vector3(0, 0, 1)))
check(hit and near(d, 4), 'IntersectRay')
hit, d = b:IntersectRay(Ray(Vector3(0, 5, -5), Vector3(0, 0, 1)))
check(not hit and d == 0, 'IntersectRay miss')
b:Encapsulate(Vector3(3, 0, 0))
check(b.max == Vector3(3, 1, 1) and b:Contains(Vector3(2, 0, 0)), 'Encapsulate')
b:Expand(2)
check(b.size == Vector3(6, 4, 4), 'Expand')
b:SetMinMax(Vector3(0, 0, 0), Vector3(1, 1, 1))
check(b.center == Vector3(0.5, 0.5, 0.5) and b.extents == Vector3(0.5, 0.5, 0.5), 'SetMinMax')
check(b:Intersects(Bounds(Vector3(1, 1, 1), Vector3(1, 1, 1))) and near(b:SqrDistance(Vector3(3, 0, 0)), 4), 'Intersects')
check(b:ClosestPoint(Vector3(3, 0.5, 0.5)) == Vector3(1, 0.5, 0.5), 'ClosestPoint')
b.size = Vector3(4, 4, 4)
b.min = Vector3(-2, -2, -2)
b.max = Vector3(2, 2, 2)
b.center = Vector3(0, 0, 0)
check(b.extents == Vector3(2, 2, 2), 'Bounds setters')

-- Meshes and renderers.
local mesh = Mesh()
mesh.vertices = {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 2, 0)}
mesh.triangles = {0, 2, 1}
mesh.uv = {Vector2(0, 0), Vector2(1, 0), Vector2(0.5, 1)}
check(mesh.vertexCount == 3 and #mesh.triangles == 3 and #mesh.uv == 3, 'mesh data')
check(mesh.bounds.center == Vector3(0, 1, 0) and mesh.bounds.size == Vector3(2, 2, 0), 'mesh bounds')
mesh:RecalculateNormals()
check(mesh.normals[1] == Vector3(0, 0, -1), 'RecalculateNormals ' .. tostring(mesh.normals[1]))
expect_error('out of bounds', function() mesh.triangles = {0, 1, 5} end)
mesh.bounds = Bounds(Vector3(0, 0, 0), Vector3(8, 8, 8))
mesh:RecalculateBounds()
check(mesh.bounds.size == Vector3(2, 2, 0), 'RecalculateBounds')

local obj = GameObject('tri')
local filter = obj:AddComponent(MeshFilter)
filter.sharedMesh = mesh
check(filter.sharedMesh == mesh, 'sharedMesh')
local renderer = obj:AddComponent(MeshRenderer)
obj.transform.position = Vector3(10, 0, 0)
obj.transform.localScale = Vector3(2, 1, 1)
check(renderer.bounds.center == Vector3(10, 1, 0) and renderer.bounds.size == Vector3(4, 2, 0), 'Renderer.bounds')
local own = filter.mesh
check(own ~= mesh and filter.sharedMesh == own and own.vertexCount == 3, 'MeshFilter.mesh copies')
filter.mesh = mesh
check(filter.sharedMesh == mesh, 'mesh setter')

local mat = Material('Standard')
renderer.sharedMaterial = mat
check(renderer.sharedMaterial == mat and #renderer.sharedMaterials == 1, 'sharedMaterial')
local inst = renderer.material
check(inst ~= mat and renderer.material == inst and renderer.sharedMaterial == inst, 'material instance')
renderer.material = mat
renderer.sharedMaterials = {mat, Material('Unlit')}
check(#renderer.materials == 2 and renderer.materials[2].shaderName == 'Unlit', 'materials')
renderer.materials = {mat}
check(#renderer.sharedMaterials == 1, 'materials setter')
renderer.sortingOrder = 4
renderer.sortingLayerName = 'Front'
check(renderer.sortingOrder == 4 and renderer.sortingLayerName == 'Front' and renderer.enabled, 'sorting')
check(obj:GetComponent('MeshRenderer') == renderer and obj:GetComponent(Renderer) == nil, 'by type name')

Screen.SetResolution(1920, 1080)
Screen.sleepTimeout = SleepTimeout.SystemSetting
