-- Engine value types from scripts: constructors, members, operators, statics.

local v = Vector3(1, 2, 3) + Vector3(4, 5, 6)
check(v.x == 5 and v.y == 7 and v.z == 9, 'addition')
v.x = 5.5
check(v.x == 5.5, 'field write')
check(Vector3(1, 2) .z == 0, 'two-argument constructor leaves z at 0')
check(near(Vector3(3, 4, 0).magnitude, 5), 'magnitude')
check(near(Vector3(3, 4, 0).sqrMagnitude, 25), 'sqrMagnitude')

local n = Vector3(0, 0, 10)
n:Normalize()
check(n == Vector3.forward, 'Normalize in place')
local tiny = Vector3(1e-7, 0, 0)
tiny:Normalize()
check(tiny == Vector3.zero, 'a tiny vector normalizes to zero')
check(near(Vector3.Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5), 'Distance')
check(near(Vector3.Dot(Vector3.right, Vector3.up), 0), 'Dot')
check(Vector3.Cross(Vector3.up, Vector3.forward) == Vector3.right, 'Cross (left-handed)')
check(near(Vector3.Angle(Vector3.right, Vector3.up), 90), 'Angle')
check(Vector3.Lerp(Vector3.zero, Vector3.one * 2, 0.25) == Vector3(0.5, 0.5, 0.5), 'Lerp')

-- Operators with numbers on either side, unary minus, equality across types.
check(2 * Vector3.one == Vector3(2, 2, 2) and Vector3.one * 2 == Vector3(2, 2, 2), 'scalar multiply')
check(Vector3(2, 4, 6) / 2 == Vector3(1, 2, 3), 'divide')
check(-Vector3.one == Vector3(-1, -1, -1), 'negate')
check(Vector3(1, 2, 3) - Vector3(1, 2, 3) == Vector3.zero, 'subtract')
check(Vector3(1, 2, 3) ~= Vector2(1, 2), 'different types are never equal')
check(Vector3(0, 0, 0) == Vector3(0, 0, 1e-6), 'equality is approximate')
check(tostring(Vector3(1, 2, 3)) == '(1.00, 2.00, 3.00)', 'tostring: ' .. tostring(Vector3(1, 2, 3)))
check('at ' .. Vector3.up == 'at (0.00, 1.00, 0.00)', 'concatenation')
expect_error("bad argument #2 to 'Vector3.__add' (Vector3 expected, got number)", function() return Vector3.one + 1 end)

-- Values are copies: changing one leaves the other.
local a = Vector3(1, 1, 1)
local b = a
local c = Vector3(a.x, a.y, a.z)
c.x = 9
check(a.x == 1 and b.x == 1, 'copies are independent')
local up = Vector3.up
up.y = 5
check(Vector3.up.y == 1, 'statics give fresh values')

-- Out arguments come back as extra results.
local pos, vel = Vector3.SmoothDamp(Vector3.zero, Vector3(10, 0, 0), Vector3.zero, 0.3, nil, 0.1)
check(pos.x > 0 and pos.x < 10 and vel.x > 0, 'SmoothDamp returns position and velocity')

-- Quaternions.
local r = Quaternion.Euler(0, 90, 0) * Vector3.forward
check((r - Vector3.right).magnitude < 1e-5, 'Euler(0, 90, 0) turns forward to right: ' .. tostring(r))
check(Quaternion.Euler(Vector3(0, 90, 0)) == Quaternion.AngleAxis(90, Vector3.up), 'Euler from a vector')
local q = Quaternion.Euler(10, 20, 30)
check((q * Quaternion.Inverse(q)) == Quaternion.identity, 'inverse')
check(near(q.eulerAngles.y, 20, 1e-3), 'eulerAngles')
check(near(Quaternion.Angle(Quaternion.identity, Quaternion.Euler(0, 45, 0)), 45, 1e-3), 'Angle')
local look = Quaternion.LookRotation(Vector3.right)
check(((look * Vector3.forward) - Vector3.right).magnitude < 1e-5, 'LookRotation')

-- Vector2 and Vector2Int.
local p = Vector2(3, 4)
check(near(p.magnitude, 5) and p.normalized == Vector2(0.6, 0.8), 'Vector2 members')
check(Vector2(1, 2) * Vector2(3, 4) == Vector2(3, 8), 'Vector2 component-wise multiply')
local cell = Vector2Int(-9999, -9999)
check(cell.x == -9999 and cell == Vector2Int(-9999, -9999), 'Vector2Int')
check(Vector2Int(7, 9) / 2 == Vector2Int(3, 4), 'integer division')
check(math.type(Vector2Int(1, 2).x) == 'integer', 'Vector2Int fields are integers')
expect_error('number has no integer representation', function() return Vector2Int(1.5, 2) end)

-- Vector4, Color, Rect.
check(Vector4(1, 2, 3, 4).w == 4, 'Vector4')
local col = Color(1, 0.5, 0)
check(col.a == 1 and Color.red == Color(1, 0, 0, 1), 'Color defaults alpha to 1')
check(Color.white * 0.5 == Color(0.5, 0.5, 0.5, 0.5), 'Color scale')
local h, s, val = Color.RGBToHSV(Color.red)
check(near(h, 0) and near(s, 1) and near(val, 1), 'RGBToHSV outs')
local rect = Rect(0, 0, 10, 20)
check(rect:Contains(Vector2(5, 5)) and not rect:Contains(Vector2(10, 5)), 'Rect.Contains (max edge outside)')
check(rect:Contains(Vector3(1, 1, 99)), 'Rect.Contains with a Vector3')
check(rect.center == Vector2(5, 10) and rect.xMax == 10, 'Rect members')
rect.xMin = 2
check(rect.width == 8 and rect.x == 2, 'moving an edge keeps the other')
check(rect:Overlaps(Rect(5, 5, 1, 1)), 'Overlaps')

-- Undeclared members.
expect_error("Vector3 has no member 'w'", function() return Vector3.one.w end)
expect_error("Vector3 has no member 'Foo'", function() return Vector3.Foo end)
expect_error("Vector3.magnitude is read-only", function() local t = Vector3.one t.magnitude = 2 end)

-- Mathf: integer arguments pick the integer forms.
check(math.type(Mathf.Clamp(15, 0, 10)) == 'integer' and Mathf.Clamp(15, 0, 10) == 10, 'integer Clamp')
check(Mathf.Clamp(0.5, 0, 1) == 0.5 and math.type(Mathf.Max(1.5, 2)) == 'float', 'float forms')
check(Mathf.RoundToInt(2.5) == 2 and Mathf.RoundToInt(3.5) == 4, 'RoundToInt rounds halves to even')
check(near(Mathf.Deg2Rad * 180, math.pi), 'constants')
local value, speed = Mathf.SmoothDamp(0, 10, 0, 0.3, nil, 0.1)
check(value > 0 and speed > 0, 'SmoothDamp outs')
