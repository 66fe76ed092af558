-- Tools.EarthRayCastHit: the camera's ray through a screen point against every collider.
Screen.SetResolution(1920, 1080)
local camGo = GameObject('cam')
local cam = camGo:AddComponent('Camera')
camGo.transform.position = Vector3(0, 0, -10)
local earth = GameObject('Earth')
local sphere = earth:AddComponent('SphereCollider')
sphere.radius = 6.371
earth.layer = LayerMask.NameToLayer('Ignore Raycast')  -- any layer: the layer argument is not applied

local hit = Tools.EarthRayCastHit(cam, Vector2(960, 540), 'Track')
check(hit.collider == sphere, 'the sphere is hit')
check(near(hit.point.z, -6.371, 1e-3) and near(hit.normal.z, -1, 1e-4), 'point and normal on the near side')
check(near(hit.distance, 10 - cam.nearClipPlane - 6.371, 1e-3), 'distance from the near plane: ' .. hit.distance)

local miss = Tools.EarthRayCastHit(cam, Vector2(0, 0), 'Earth')
check(miss.collider == nil and miss.distance == 0 and miss.point == Vector3(0, 0, 0), 'an all-zero record')
expect_error('no camera', Tools.EarthRayCastHit, nil, Vector2(0, 0), '')
