-- SatelliteSet from scripts: many satellites at one instant and one satellite at many instants in
-- one call give the numbers of one-by-one StateAt calls (within 1e-9 km and 1e-12 km/s), and
-- the errors one-by-one calls raise. Run by tests/orbit/OrbitLuaTest.cpp (OrbitTestHost).

local ISS = { 'ISS-LIKE', '1 29238U 06022G   06177.28732010  .00766286  10823-4  13334-2 0   101',
  '2 29238  51.5595 213.7903 0202579  95.2503 267.9010 15.73823839  1061' }
local CIRCLE = { 'CIRCLE', '1 29238U 06022G   06177.28732010  .00000000  00000-0  00000-0 0   101',
  '2 29238  51.5595 213.7903 0000000  95.2503 267.9010 15.73823839  1061' }
local MOLNIYA = { 'MOLNIYA', '1 09880U 77021A   06176.56157475  .00000421  00000-0  10000-3 0  9814',
  '2 09880  64.5968 349.3786 7069051 270.0229  16.3320  2.00813614112380' }
local DECAY = { 'DECAYING', '1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534',
  '2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708' }
OrbitTestHost.SetUtcNow(DateTime(2006, 6, 26, 12, 0, 0))

-- Five near-Earth orbits (a full group of four lanes and one more), deep space, one that decays.
local sets = { ISS, CIRCLE, MOLNIYA, ISS, DECAY, CIRCLE, ISS }
local set = SatelliteSet(sets)
check(set.Count == #sets, 'count')

-- values[6 (k - 1) + 1 .. 6 k] against one StateAt call; or the same error text.
local function same_as_one_by_one(values, errors, k, index, at, what)
  local ok, x, y, z, vx, vy, vz = pcall(set.StateAt, set, index, at)
  local base = 6 * (k - 1)
  if ok then
    check(errors[k] == nil, what .. ': no error for ' .. k)
    local one = { x, y, z, vx, vy, vz }
    for j = 1, 6 do
      local eps = j <= 3 and 1e-9 or 1e-12
      check(math.abs(values[base + j] - one[j]) <= eps,
        string.format('%s: %d value %d: %.15g against %.15g', what, k, j, values[base + j], one[j]))
    end
  else
    check(errors[k] ~= nil and string.find(tostring(x), errors[k], 1, true) ~= nil,
      what .. ': ' .. k .. ' reports "' .. tostring(errors[k]) .. '" where one by one raises "' .. tostring(x) .. '"')
    for j = 1, 6 do check(values[base + j] ~= values[base + j], what .. ': NaN where it failed') end
  end
  return ok
end

-- Every satellite at instants before and after the decay (a few days after its epoch it is down),
-- and where no model reaches (the propagator refuses times that far out).
local failures = 0
for _, at in ipairs({ DateTime(2005, 11, 29, 12, 0, 0), DateTime(2005, 12, 20, 0, 0, 0),
  DateTime(2006, 6, 26, 12, 0, 0), DateTime(2006, 6, 27, 3, 17, 41), DateTime(2400, 1, 1, 0, 0, 0) }) do
  local values, errors = set:StatesAt(at)
  check(#values == 6 * #sets, 'six numbers per satellite')
  for k = 1, #sets do
    if not same_as_one_by_one(values, errors, k, k, at, 'StatesAt ' .. tostring(at)) then failures = failures + 1 end
  end
end
check(failures > #sets, 'the decayed satellite and the far instant fail: ' .. failures)
local _, late = set:StatesAt(DateTime(2006, 6, 26, 12, 0, 0))
check(late[5] ~= nil and late[1] == nil, 'only the decayed satellite fails in June')

-- One satellite over many instants, including where it decays on the way.
for index = 1, #sets do
  local start = DateTime(2005, 11, 29, 1, 0, 0)
  if sets[index] ~= DECAY then start = DateTime(2006, 6, 26, 12, 0, 0) end
  local values, errors = set:StatesFrom(index, start, 97.5, 40)
  check(#values == 6 * 40, 'six numbers per instant')
  for k = 1, 40 do
    same_as_one_by_one(values, errors, k, index, start:AddSeconds(97.5 * (k - 1)), 'StatesFrom ' .. index)
  end
end
local _, decaying = set:StatesFrom(5, DateTime(2005, 11, 29, 1, 0, 0), 21600, 30)
check(decaying[1] == nil and decaying[30] ~= nil, 'the decay shows part way along the instants')
local none = set:StatesFrom(1, DateTime(2006, 6, 26, 12, 0, 0), 60, 0)
check(#none == 0, 'no instants, no numbers')

-- Wrong input is refused.
expect_error('element set 2', function() SatelliteSet({ ISS, { 'BAD', '1 garbage', '2 garbage' } }) end)
expect_error('not 3', function() SatelliteSet({ { ISS[2], ISS[3] } }) end)
expect_error('no satellite 8', function() set:StateAt(8, DateTime(2006, 6, 26, 12, 0, 0)) end)
expect_error('no satellite 0', function() set:StatesFrom(0, DateTime(2006, 6, 26, 12, 0, 0), 60, 3) end)
expect_error('negative', function() set:StatesFrom(1, DateTime(2006, 6, 26, 12, 0, 0), 60, -1) end)
local empty = SatelliteSet({})
check(empty.Count == 0 and #empty:StatesAt(DateTime(2006, 6, 26, 12, 0, 0)) == 0, 'an empty set')
