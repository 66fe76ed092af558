-- PicDowner from scripts (run by tests/imaging/PicDownerTest.cpp against a tile server).
local downer = TileHost.Downer()
check(#downer.images == 9, 'nine cells')
downer.defultColor = Color(0, 0, 1, 1)
check(downer.defultColor.b == 1 and downer.defultColor.r == 0, 'defultColor writes')
PicDowner.Init('unused')
local t = PicDowner.wgs84_to_tile(0, 0, 6)
check(t.x == 32 and t.y == 32, 'centre tile')
local done = false
downer:SetLonLat(0, 0, function() done = true end)
check(not done, 'nothing cached yet')
check(TileHost.WaitFor(function() return done end), 'allDown runs')
check(downer.images[5].texture ~= nil and downer.images[5].color.b == 1 and downer.images[5].color.r == 1, 'tiles shown')
local n = TileHost.Requests()
done = false
downer:SetLonLat(0, 0, function() done = true end)
check(done and TileHost.Requests() == n, 'all cached: done inside the call')
downer:SetLonLat(0, 0)
downer:SetLonLat(0, 0, nil)
local cells = downer.images
table.remove(cells)
downer.images = cells
check(#downer.images == 8, 'images writes')
