-- PolyImage and PolyTools from scripts (run by tests/imaging/PolyTest.cpp).
local tri = {Vector2(0, 0), Vector2(4, 0), Vector2(0, 4)}
local filled = PolyTools.FillPolygon(tri)
check(#filled == 3 and filled[1].x == 1 and filled[1].y == 1 and filled[3].x == 1 and filled[3].y == 2,
      'triangle fill')
check(PolyTools.IsInPolygon(Vector2(1, 1), tri) and not PolyTools.IsInPolygon(Vector2(3, 3), tri), 'inside test')
local lo, hi = Vector2(0, 0), Vector2(0, 0)
PolyTools.PloygonEnvelope(lo, hi, {Vector2(3, -1), Vector2(-2, 4)})
check(lo.x == -2 and lo.y == -1 and hi.x == 3 and hi.y == 4, 'envelope writes minP and maxP')
expect_error('no points', function() PolyTools.PloygonEnvelope(lo, hi, {}) end)

local go = GameObject('mask')
local ri = go:AddComponent('RawImage')
ri.rectTransform.sizeDelta = Vector2(100, 50)
local poly = go:AddComponent('PolyImage')
check(poly.image == nil, 'no image configured')
expect_error('no image', function() poly:SetTex({Vector2(0, 0)}) end)
poly.image = ri
check(poly.image == ri, 'image writes')
local shared = Vector2(-1, -1)
local pts = {shared, Vector2(1, -1), Vector2(1, 1), Vector2(-1, 1)}
poly:SetTex(pts)
check(pts[1].x == 0 and pts[1].y == 0 and pts[3].x == 100 and pts[3].y == 50, 'the list now holds pixels')
check(shared.x == -1, 'the caller keeps its own vector values')
local tex = ri.texture
check(tex ~= nil and tex.width == 100 and tex.height == 50, 'mask of the image size')
check(tex:GetPixel(1, 1).a == 1 and tex:GetPixel(0, 0).a == 0 and tex:GetPixel(99, 49).a == 1, 'mask pixels')
check(#poly:FillPolygon(tri) == 3 and poly:IsInPolygon(Vector2(1, 1), tri), 'component forms')
poly:PloygonEnvelope(lo, hi, tri)
check(hi.x == 4 and lo.y == 0, 'component envelope')
