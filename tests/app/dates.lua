-- Tools' dates through `vantaro exec` with the device clock fixed, in the zone TZ names (CTest
-- runs this file once per zone). Timestamps are Unix time in every zone and season, 64-bit.
local zone = os.getenv('TZ') or 'UTC'
local function check(condition, message)
  if not condition then error(zone .. ': ' .. message, 2) end
end
local Utc = DateTimeKind.Utc

-- The zone's clock at each instant.
local clocks = {
  ['America/New_York'] = {summer = DateTime(2024, 7, 1, 12, 0, 0), winter = DateTime(2024, 1, 15, 11, 0, 0),
                          y2038 = DateTime(2038, 1, 31, 11, 0, 0)},
  ['Europe/Berlin'] = {summer = DateTime(2024, 7, 1, 18, 0, 0), winter = DateTime(2024, 1, 15, 17, 0, 0),
                       y2038 = DateTime(2038, 1, 31, 17, 0, 0)},
  ['Asia/Shanghai'] = {summer = DateTime(2024, 7, 2, 0, 0, 0), winter = DateTime(2024, 1, 16, 0, 0, 0),
                       y2038 = DateTime(2038, 2, 1, 0, 0, 0)},
  ['UTC'] = {summer = DateTime(2024, 7, 1, 16, 0, 0), winter = DateTime(2024, 1, 15, 16, 0, 0),
             y2038 = DateTime(2038, 1, 31, 16, 0, 0)},
}
local clock = clocks[zone]
check(clock ~= nil, 'no expected clock for this zone')

local instants = {
  summer = {utc = DateTime(2024, 7, 1, 16, 0, 0, 0, Utc), unix = 1719849600},
  winter = {utc = DateTime(2024, 1, 15, 16, 0, 0, 0, Utc), unix = 1705334400},
  y2038 = {utc = DateTime(2038, 1, 31, 16, 0, 0, 0, Utc), unix = 2148566400},
}
for name, at in pairs(instants) do
  local label = name .. ': '
  local wall = clock[name]
  App.SetNow(at.utc)
  Tools.timeDiff = 0
  check(Tools.GetTimeSp() == at.unix and math.type(Tools.GetTimeSp()) == 'integer',
        label .. 'GetTimeSp ' .. Tools.GetTimeSp())
  check(Tools.GetTimeSpNow() == at.unix, label .. 'GetTimeSpNow ' .. Tools.GetTimeSpNow())
  check(Tools.GetDateTimeNow() == wall, label .. 'GetDateTimeNow ' .. tostring(Tools.GetDateTimeNow()))
  -- A server that agrees with the device leaves no correction.
  Tools.SetDateTime(at.unix)
  check(Tools.timeDiff == 0, label .. 'timeDiff ' .. Tools.timeDiff)
  check(Tools.GetDateTimeNow() == wall, label .. 'corrected now ' .. tostring(Tools.GetDateTimeNow()))
  Tools.SetDateTime(at.unix + 90)
  check(Tools.timeDiff == 90, label .. 'timeDiff of a server 90 s ahead ' .. Tools.timeDiff)
  check(Tools.GetTimeSpNow() == at.unix + 90, label .. 'GetTimeSpNow follows the server')
  Tools.timeDiff = 0
  -- Conversions both ways agree with the clock.
  check(Tools.DTToSp(wall) == at.unix, label .. 'DTToSp ' .. Tools.DTToSp(wall))
  check(Tools.GetTimeSpFromYMDHMS(wall.Year, wall.Month, wall.Day, wall.Hour, wall.Minute, wall.Second) == at.unix,
        label .. 'GetTimeSpFromYMDHMS')
  check(Tools.GetDateTimeFromSpan(at.unix) == wall, label .. 'GetDateTimeFromSpan ' .. tostring(Tools.GetDateTimeFromSpan(at.unix)))
  check(Tools.DateTimeFormat(at.unix, 'yyyy-MM-dd HH:mm') == wall:ToString('yyyy-MM-dd HH:mm'), label .. 'DateTimeFormat')
  check(Tools.GetTimeString(at.unix) == wall:ToString('HH:mm'), label .. 'GetTimeString ' .. Tools.GetTimeString(at.unix))
end

-- The time ruler's centre follows the corrected clock and reads back as Unix time.
App.SetNow(instants.summer.utc)
local ruler = GameObject('ruler'):AddComponent('TimeLine')
ruler:SetTime(Tools.GetDateTimeNow())
check(ruler:GetCenterTimeSp() == instants.summer.unix, 'ruler centre ' .. ruler:GetCenterTimeSp())

-- Seconds to midnight: never 0, a whole day at midnight itself.
App.SetNow(DateTime(2024, 3, 9, 23, 59, 59, 500))
check(Tools.GetTimeToTomorrow() == 1, 'last second before midnight ' .. Tools.GetTimeToTomorrow())
App.SetNow(DateTime(2024, 3, 10))
check(Tools.GetTimeToTomorrow() == 86400, 'at midnight ' .. Tools.GetTimeToTomorrow())
App.SetNow(DateTime(2024, 7, 1, 12, 0, 0))
check(Tools.GetTimeToTomorrow() == 43200, 'at noon ' .. Tools.GetTimeToTomorrow())

-- Monday-to-Sunday calendar weeks, in either order (2024-03-10 is a Sunday).
check(not Tools.IsInSameWeek(DateTime(2024, 3, 10, 23, 0, 0), DateTime(2024, 3, 11, 0, 30, 0)), 'Sunday night to Monday')
check(not Tools.IsInSameWeek(DateTime(2024, 3, 20), DateTime(2024, 1, 1)), 'March back to January')
check(Tools.IsInSameWeek(DateTime(2024, 3, 17, 23, 0, 0), DateTime(2024, 3, 11, 0, 30, 0)), 'Sunday back to Monday')
check(Tools.IsInSameWeek(DateTime(2024, 3, 11), DateTime(2024, 3, 17, 23, 59, 59)), 'Monday to Sunday')

App.SetNow()
print('dates ok')
