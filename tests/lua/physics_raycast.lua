-- Ray casts and colliders from scripts.

local function sphere(name, z, radius)
  local go = GameObject(name)
  go.transform.position = Vector3(0, 0, z)
  local c = go:AddComponent(SphereCollider)
  c.radius = radius or 1
  return c
end

local near = sphere('near', 0)
local far = sphere('far', 5)
check(near.radius == 1 and near.center == Vector3(0, 0, 0), 'SphereCollider fields')
check(near.bounds.size == Vector3(2, 2, 2), 'Collider.bounds')

local ray = Ray(Vector3(0, 0, -10), Vector3(0, 0, 1))
local ok, hit = Physics.Raycast(ray)
check(ok and hit.collider == near and hit.transform == near.transform, 'nearest sphere')
check(hit.point == Vector3(0, 0, -1) and hit.normal == Vector3(0, 0, -1), 'point and normal')
check(math.abs(hit.distance - 9) < 1e-4, 'distance')
check(hit.triangleIndex == -1, 'no triangle for a sphere')

ok, hit = Physics.Raycast(ray, 5)
check(not ok and hit.collider == nil and hit.distance == 0 and hit.point == Vector3(0, 0, 0), 'an empty hit is all zero')
ok = Physics.Raycast(Vector3(0, 0, -10), Vector3(0, 0, 1), 100)
check(ok, 'origin and direction form')

near.gameObject.layer = 8
ok, hit = Physics.Raycast(ray, 100, ~LayerMask.GetMask('Water') & ~(1 << 8))
check(ok and hit.collider == far, 'a layer mask excludes the near sphere')
ok, hit = Physics.Raycast(Vector3(0, 0, -10), Vector3(0, 0, 1), 100, 1 << 8)
check(ok and hit.collider == near, 'a mask of its layer only')
near.gameObject.layer = 2
ok, hit = Physics.Raycast(ray)
check(hit.collider == far, 'Ignore Raycast is left out by default')
ok, hit = Physics.Raycast(ray, 100, Physics.AllLayers)
check(hit.collider == near, 'AllLayers')
check(Physics.DefaultRaycastLayers == ~Physics.IgnoreRaycastLayer, 'layer constants')
near.gameObject.layer = 0

near.enabled = false
ok, hit = Physics.Raycast(ray)
check(hit.collider == far, 'disabled collider ignored')
near.enabled = true
near.gameObject:SetActive(false)
ok, hit = Physics.Raycast(ray)
check(hit.collider == far, 'inactive object ignored')
near.gameObject:SetActive(true)

local hits = Physics.RaycastAll(ray)
check(#hits == 2 and hits[1].collider == near and hits[2].collider == far, 'RaycastAll nearest first')
check(#Physics.RaycastAll(Vector3(0, 0, -10), Vector3(0, 0, 1), 9.5) == 1, 'RaycastAll within a distance')

near.isTrigger = true
Physics.queriesHitTriggers = false
ok, hit = Physics.Raycast(ray)
check(hit.collider == far and not Physics.queriesHitTriggers, 'triggers left out')
Physics.queriesHitTriggers = true
near.isTrigger = false

ok, hit = near:Raycast(ray, 100)
check(ok and hit.collider == near, 'Collider.Raycast')
check(not near:Raycast(ray, 2), 'Collider.Raycast distance')

-- Boxes and meshes.
local boxObject = GameObject('box')
boxObject.transform.position = Vector3(0, 10, 0)
local box = boxObject:AddComponent(BoxCollider)
box.size = Vector3(2, 4, 2)
box.center = Vector3(0, 1, 0)
check(box.bounds.max == Vector3(1, 13, 1), 'BoxCollider bounds')
ok, hit = Physics.Raycast(Ray(Vector3(0, 20, 0), Vector3(0, -1, 0)))
check(ok and hit.collider == box and hit.point == Vector3(0, 13, 0) and hit.normal == Vector3(0, 1, 0), 'box hit')

local quadObject = GameObject('quad')
quadObject.transform.position = Vector3(0, -10, 0)
local mesh = Mesh()
mesh.vertices = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(-1, 1, 0), Vector3(1, 1, 0)}
mesh.uv = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)}
mesh.triangles = {0, 3, 1, 3, 0, 2}
quadObject:AddComponent(MeshFilter).sharedMesh = mesh
local mc = quadObject:AddComponent(MeshCollider)
check(mc.sharedMesh == mesh and not mc.convex, 'MeshCollider takes the filter mesh')
ok, hit = Physics.Raycast(Ray(Vector3(0.5, -10.5, -5), Vector3(0, 0, 1)))
check(ok and hit.collider == mc and hit.point == Vector3(0.5, -10.5, 0) and hit.normal == Vector3(0, 0, -1), 'mesh hit')
check(hit.triangleIndex >= 0 and hit.textureCoord == Vector2(0.75, 0.25), 'mesh uv ' .. tostring(hit.textureCoord))
check(math.abs(hit.barycentricCoordinate.x + hit.barycentricCoordinate.y + hit.barycentricCoordinate.z - 1) < 1e-5, 'barycentric')
ok = Physics.Raycast(Ray(Vector3(0.5, -10.5, 5), Vector3(0, 0, -1)))
check(not ok, 'back faces are not hit')
Physics.queriesHitBackfaces = true
check(Physics.Raycast(Ray(Vector3(0.5, -10.5, 5), Vector3(0, 0, -1))), 'unless asked')
Physics.queriesHitBackfaces = false
mc.convex = true
check(Physics.Raycast(Ray(Vector3(0.5, -10.5, 5), Vector3(0, 0, -1))), 'a convex mesh is met from any side')
mc.sharedMesh = nil
check(mc.sharedMesh == nil and not Physics.Raycast(Ray(Vector3(0.5, -10.5, -5), Vector3(0, 0, 1))), 'no mesh no hit')

local added = GameObject('byname'):AddComponent('SphereCollider')
check(added ~= nil and added.radius == 0.5, 'AddComponent by name')

Physics.autoSyncTransforms = false
check(not Physics.autoSyncTransforms, 'autoSyncTransforms')
Physics.autoSyncTransforms = true
Physics.autoSimulation = true
check(Physics.autoSimulation, 'autoSimulation')
expect_error('has no member', function() return Physics.RayCast end)
