-- PassPredictor from a script: a list of plain tables with the documented fields, errors as Lua
-- errors. tests/orbit/OrbitViewScriptsTest.cpp runs this file.
if rawget(_G, 'PassPredictor') == nil then return end

-- A station-like sample orbit, epoch 2024-03-20 00:00:00 UTC, over Beijing for a day.
local L1 = '1 90001U          24080.00000000  .00001000  00000-0  20000-4 0  9991'
local L2 = '2 90001  51.6400 120.0000 0005000  90.0000   0.0000 15.50000000    17'
local start = 1710892800
local passes = PassPredictor.Predict(L1, L2, 116.39, 39.91, 0.05, start, 86400, 0)
check(#passes == 7, 'seven passes over Beijing that day, got ' .. #passes)
local first = passes[1]
check(math.abs(first.rise - (start + 49148)) <= 2, 'first rise')
check(first.rise <= first.culmination and first.culmination <= first.set, 'ordered times')
check(math.abs(first.maxElevation - 17.86) < 0.1, 'highest elevation')
check(first.riseAzimuth >= 0 and first.riseAzimuth < 360 and first.setAzimuth >= 0 and first.setAzimuth < 360,
      'azimuths in range')
for i = 2, #passes do check(passes[i].rise > passes[i - 1].set, 'time order') end

local ok, err = pcall(PassPredictor.Predict, L1, L2, 0, 0, 0, start, -5, 0)
check(not ok and tostring(err):find('the span must not be negative', 1, true), 'negative span: ' .. tostring(err))
ok, err = pcall(PassPredictor.Predict, 'nonsense', L2, 0, 0, 0, start, 600, 0)
check(not ok and tostring(err):find('the element set cannot be read', 1, true), 'bad line: ' .. tostring(err))
