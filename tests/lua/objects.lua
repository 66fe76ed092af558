-- Scene objects from scripts: hierarchy, sibling order, identity, destruction.

local root = GameObject('panel')
local names = {'a', 'b', 'c'}
for _, name in ipairs(names) do
  GameObject(name).transform:SetParent(root.transform)
end
local t = root.transform
check(t.childCount == 3, 'three children')
check(t:GetChild(0).gameObject.name == 'a', 'first child')

local c = t:Find('c')
c:SetAsFirstSibling()
check(c:GetSiblingIndex() == 0 and t:GetChild(0) == c, 'SetAsFirstSibling')
c:SetAsLastSibling()
check(c:GetSiblingIndex() == 2, 'SetAsLastSibling')
c:SetSiblingIndex(1)
check(t:GetChild(1) == c, 'SetSiblingIndex')

-- World and local values.
t.position = Vector3(10, 0, 0)
c.localPosition = Vector3(1, 0, 0)
check(c.position == Vector3(11, 0, 0), 'world position composes')
t.localScale = Vector3(2, 2, 2)
check(c.position == Vector3(12, 0, 0) and c.lossyScale == Vector3(2, 2, 2), 'scale applies to children')
c.parent = nil
check(c.parent == nil and c.position == Vector3(12, 0, 0), 'unparenting keeps the world position')
t.eulerAngles = Vector3(0, 90, 0)
check(near(t.localEulerAngles.y, 90, 1e-3), 'euler angles')

-- The same object is always the same value.
check(rawequal(GameObject.Find('panel'), root), 'Find gives the same userdata')
check(rawequal(root.transform, t) and rawequal(t.gameObject, root), 'round trip')

-- Activation.
root:SetActive(false)
check(not root.activeSelf and not t:GetChild(0).gameObject.activeInHierarchy, 'deactivated tree')
check(GameObject.Find('panel') == nil, 'Find skips inactive objects')
root:SetActive(true)

-- Destroy takes effect at the end of the frame.
local doomed = t:GetChild(0).gameObject
Object.Destroy(doomed)
check(not IsNull(doomed), 'still there during the frame')
TestHost.Step()
check(IsNull(doomed), 'gone after the frame')
check(t.childCount == 1, 'the parent lost the child')
expect_error('object has been destroyed', function() return doomed.name end)
expect_error('object has been destroyed', function() doomed:SetActive(true) end)
check(tostring(doomed) == 'null', 'a destroyed object prints as null')

-- Components by name or by class table.
check(rawequal(root:GetComponent('Transform'), t) and rawequal(root:GetComponent(Transform), t), 'GetComponent')
check(root:GetComponent('Nothing') == nil, 'missing component')
expect_error("GameObject has no member 'Transform'", function() return root.Transform end)

-- Script errors that name what went wrong.
expect_error("GameObject.AddComponent: there is no component type 'NoSuchType'",
             function() GameObject('holder'):AddComponent('NoSuchType') end)
expect_error('GameObject.SetActive: bad self (GameObject expected, got number)', function() GameObject.SetActive(5, true) end)
expect_error('GameObject.SetActive: bad self (GameObject expected, got number)', function() root.SetActive(5, true) end)
