-- Scene-object and UI placement members of Tools.

-- Component types by name, and adding them.
check(Tools.GetType('BoxCollider') == 'BoxCollider', 'engine type by its bare name')
check(Tools.GetType('engine.BoxCollider') == 'BoxCollider', 'engine type with the engine prefix')
check(Tools.GetType('ParticleSystem') == 'ParticleSystem', 'particle module type')
check(Tools.GetType('NoSuchComponent') == nil, 'unknown type gives nothing')
local host = GameObject('host')
local ps = Tools.GetOrAddComponent(host, 'ParticleSystem')
check(ps ~= nil and host:GetComponent('ParticleSystem') == ps, 'added when missing')
check(Tools.GetOrAddComponent(host, 'ParticleSystem') == ps, 'existing one returned')
check(Tools.GetOrAddComponent(host, 'engine.UIMirror') ~= nil, 'added through the prefixed name')
expect_error("no component type named 'Nope'", Tools.GetOrAddComponent, host, 'Nope')
expect_error('target is missing', Tools.GetOrAddComponent, nil, 'ParticleSystem')

-- A tree: root with two children, one of them inactive with its own child.
local function mesh()
  local m = Mesh()
  m.vertices = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}
  m.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2}
  return m
end
local function node(name, parent)
  local go = GameObject(name)
  if parent then go.transform:SetParent(parent.transform, false) end
  go:AddComponent(MeshFilter).sharedMesh = mesh()
  return go
end
local root = node('root')
local a = node('a', root)
local b = node('b', a)
local hidden = node('hidden', root)
hidden:SetActive(false)

Tools.AddBoxCollider(root)
local colliders = root:GetComponents(MeshCollider)
check(#colliders == 3, 'one mesh collider per active mesh filter, on the root: ' .. #colliders)
check(colliders[1].convex and a:GetComponent(MeshCollider) == nil, 'convex, on the root only')
local boxed = node('boxed')
boxed:AddComponent(BoxCollider)
node('boxedChild', boxed)
Tools.AddBoxCollider(boxed)
check(#boxed:GetComponents(MeshCollider) == 0, 'a box collider stops AddBoxCollider')

a:AddComponent(SphereCollider)
hidden:AddComponent(SphereCollider)
Tools.RemoveBoxCollider(root)
TestHost.Step()
check(#root:GetComponents(MeshCollider) == 0 and a:GetComponent(SphereCollider) == nil, 'colliders of the tree destroyed')
check(hidden:GetComponent(SphereCollider) ~= nil, 'inactive subtree skipped')

Tools.SetSceneObjectLayer(root, 'UI')
check(root.layer == 5 and a.layer == 5 and b.layer == 5 and hidden.layer == 0, 'layer on the active tree')
expect_error("no layer named 'Nowhere'", Tools.SetSceneObjectLayer, root, 'Nowhere')

-- Render queue on instance copies, floats on shared materials.
local shared = Material('Standard')
local r1 = root:AddComponent(MeshRenderer)
local r2 = a:AddComponent(MeshRenderer)
local other = GameObject('other'):AddComponent(MeshRenderer)
for _, r in ipairs({r1, r2, other}) do r.sharedMaterial = shared end
Tools.SetRenderFloat(a, '_Glow', 0.25)
check(near(other.sharedMaterial:GetFloat('_Glow'), 0.25), 'SetRenderFloat reaches every user of the material')
Tools.SetRenderQueue(root, 3100)
check(r1.sharedMaterial.renderQueue == 3100 and r2.sharedMaterial.renderQueue == 3100, 'queue on the tree')
check(other.sharedMaterial == shared and shared.renderQueue ~= 3100, 'shared material keeps its queue')
local replacement = Material('Unlit')
Tools.SetMat(root, replacement)
check(r1.sharedMaterial == replacement and r2.sharedMaterial == replacement and other.sharedMaterial == shared, 'SetMat')

local p1 = root:AddComponent(ParticleSystem)
local p2 = hidden:AddComponent(ParticleSystem)
Tools.ParticleSetColor(root, Color(1, 0, 0, 1))
check(p1.startColor == Color(1, 0, 0, 1) and p2.startColor == Color(1, 1, 1, 1), 'ParticleSetColor')

-- Depth of field from a volume's profile.
local volume = GameObject('volume'):AddComponent(PostProcessVolume)
check(Tools.GetDepthOfField(volume) == nil, 'no profile')
volume.profile = VolumeProfile()
check(Tools.GetDepthOfField(volume) == nil, 'profile without depth of field')
volume.profile.depthOfField = DepthOfField()
local dof = Tools.GetDepthOfField(volume)
dof.focusDistance = 3
check(Tools.GetDepthOfField(volume).focusDistance == 3, 'the settings themselves, not a copy')

-- UI conversions on a screen-overlay rectangle at (100, 50).
local panel = GameObject('panel'):AddComponent(RectTransform)
panel.position = Vector3(100, 50, 0)
check(Tools.FuckPoint(panel, Vector3(130, 70, 9), nil) == Vector2(30, 20), 'FuckPoint')
expect_error('main camera is missing', Tools.World2UIPos, Vector3(110, 40, 0), panel, nil)
check(Tools.ScreenPointToWorldPoint(panel, Vector3(120, 60, 0), nil) == Vector3(120, 60, 0), 'ScreenPointToWorldPoint')

-- A perspective camera looking along +z: the plane of a rectangle seen edge-on never meets the ray.
local camGo = GameObject('cam')
camGo.tag = 'MainCamera'
local cam = camGo:AddComponent(Camera)
local edge = GameObject('edge'):AddComponent(RectTransform)
edge.position = Vector3(0, 0, 10)
edge.rotation = Quaternion.Euler(0, 90, 0)
check(Tools.ScreenPointToWorldPoint(edge, Vector3(5, 5, 0), cam) == Vector3(0, 0, 0), 'missed plane gives zero')
check(Tools.FuckPoint(edge, Vector3(5, 5, 0), cam) == Vector2(0, 0), 'missed plane gives (0, 0)')
local front = GameObject('front'):AddComponent(RectTransform)
front.position = Vector3(0, 0, 10)
local centre = Vector2(Screen.width / 2, Screen.height / 2)
check(Tools.World2UIPos(Vector3(0, 0, 10), front, cam) == Vector2(0, 0), 'main camera form')
check(Tools.World2UIPos(Vector3(0, 0, 10), front, cam, cam) == Vector2(0, 0), 'world camera form')

-- A bar between two objects.
local holder = GameObject('holder'):AddComponent(RectTransform)
local bar = GameObject('bar'):AddComponent(RectTransform)
bar:SetParent(holder, false)
bar.sizeDelta = Vector2(5, 8)
local ga, gb = GameObject('ga'), GameObject('gb')
ga.transform.position = Vector3(40, 30, 0)
gb.transform.position = Vector3(10, 0, 0)
Tools.GetUIBetween(nil, ga, gb, bar)
check(bar.anchoredPosition == Vector2(25, 15), 'midpoint ' .. tostring(bar.anchoredPosition))
check(near(bar.sizeDelta.x, math.sqrt(1800)) and near(bar.sizeDelta.y, 8), 'length and kept height')
check(near(bar.localEulerAngles.z, 45, 1e-3), 'rotation from b to a ' .. tostring(bar.localEulerAngles))
Tools.GetUIBetween(nil, gb, ga, bar)
check(near(bar.localEulerAngles.z, 225, 1e-3), 'pointing down-left is negative: ' .. tostring(bar.localEulerAngles))
Tools.GetUIBetween(nil, ga, ga, bar)
check(bar.sizeDelta.x == 0 and near(bar.localEulerAngles.z, 0), 'same point: no width, no rotation')

-- The mirror flag a UI object carries for the renderer.
local mirror = Tools.GetOrAddComponent(GameObject('icon'), 'UIMirror')
check(mirror.horizontal == false, 'not mirrored by default')
mirror.horizontal = true
check(mirror.gameObject:GetComponent(UIMirror).horizontal, 'flag kept')
