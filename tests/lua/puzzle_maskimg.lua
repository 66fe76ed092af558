-- MaskImgHelper from scripts (run by tests/puzzle/PuzzleScriptsTest.cpp).

local helper = MaskImgHelper.Instance
check(helper ~= nil and helper.pm == nil and helper.mat == nil, 'made on first use, nothing configured')
expect_error('no mask layout', function() helper:SetImage(GameObject('x'):AddComponent('RawImage'), 0, nil) end)
helper.pm = PuzzleTestHost.Mask()
helper.mat = Material('Vantaro/PuzzlePiece')
check(helper.pm == PuzzleTestHost.Mask() and helper.mat.shaderName == 'Vantaro/PuzzlePiece', 'fields write')

local ri = GameObject('shape'):AddComponent('RawImage')
local picture = PuzzleTestHost.Picture(32, 32)
helper:SetImage(ri, 5, picture)
check(ri.texture == picture, 'the raw image shows the picture')
local m = ri.material
check(m ~= helper.mat and m.shaderName == 'Vantaro/PuzzlePiece', 'a copy of mat')
check(m:GetTexture('_Alpha') == PuzzleTestHost.Outline(5), 'the outline of cell 5')
-- Outline 5 is cell (1, 1): its box of 70 at (40, 40) in a mask of 200 x 350 (not scaled).
local tiling, offset = m:GetVector('_Tiling'), m:GetVector('_Offset')
check(near(tiling.x, 70 / 200) and near(tiling.y, 70 / 350), '_Tiling is the box size')
check(near(offset.x, 40 / 200) and near(offset.y, 40 / 350), '_Offset is the box corner')
helper:SetImage(ri, 0, picture)
check(ri.material ~= m, 'each call makes a new copy')
expect_error('no outline 99', function() helper:SetImage(ri, 99, picture) end)
