-- The date and time members of Tools through the binding, in Asia/Shanghai (UTC+8) with the
-- device clock set by ToolsClock. tests/tools/ToolsScriptsTest.cpp runs this file; without Tools
-- bound (the engine-only script run) there is nothing to test.

-- Device clock: Saturday 2024-03-09 08:30:15.250 local, timestamp 1709944215.
ToolsClock.SetUtcNow(DateTime(2024, 3, 9, 0, 30, 15, 250, DateTimeKind.Utc))

-- Now and the server correction.
check(Tools.timeDiff == 0, 'no correction before SetDateTime')
check(Tools.GetTimeSp() == 1709944215 and math.type(Tools.GetTimeSp()) == 'integer', 'GetTimeSp')
check(Tools.GetTimeSpNow() == Tools.GetTimeSp(), 'GetTimeSpNow equals GetTimeSp before SetDateTime')
local now = Tools.GetDateTimeNow()
check(now == DateTime.Now and now.Kind == DateTimeKind.Local, 'GetDateTimeNow is local now')
check(now.Hour == 8 and now.Minute == 30 and now.Second == 15 and now.Millisecond == 250, 'now fields')

Tools.SetDateTime(Tools.GetTimeSp() + 3600)
check(Tools.timeDiff == 3600, 'SetDateTime sets timeDiff: ' .. Tools.timeDiff)
check((Tools.GetDateTimeNow() - DateTime.Now).TotalSeconds == 3600, 'one hour ahead')
check(Tools.GetTimeSpNow() == 1709944215 + 3600, 'GetTimeSpNow follows the server')
check(Tools.GetTimeSp() == 1709944215, 'GetTimeSp ignores timeDiff')
Tools.timeDiff = -60
check(Tools.GetDateTimeNow().Minute == 29, 'timeDiff is writable')
Tools.timeDiff = 0

-- Timestamps and date-times.
local epoch = Tools.GetDateTimeFromSpan(0)
check(epoch == DateTime(1970, 1, 1, 8, 0, 0) and epoch.Kind == DateTimeKind.Local, 'GetDateTimeFromSpan(0)')
check(Tools.DTToSp(epoch) == 0, 'DTToSp of the epoch')
check(Tools.DTToSp(DateTime(2024, 3, 9, 8, 30, 15)) == 1709944215, 'DTToSp')
check(Tools.GetDateTimeFromSpan(1709944215) == DateTime(2024, 3, 9, 8, 30, 15), 'GetDateTimeFromSpan')
check(Tools.GetTimeSpFromYMDHMS(2024, 3, 9, 8, 30, 15) == 1709944215, 'GetTimeSpFromYMDHMS')
check(Tools.GetSecondInDay(DateTime(2024, 3, 9, 8, 30, 15)) == 30615, 'GetSecondInDay')

-- Clock texts: both forms, chosen by the argument's type.
check(Tools.GetTimeString(DateTime(2024, 3, 9, 20, 5, 0)) == '20:05', 'today')
check(Tools.GetTimeString(DateTime(2024, 3, 10, 8, 30, 0)) == '08:30(+1)', 'tomorrow')
check(Tools.GetTimeString(DateTime(2024, 3, 7, 23, 10, 0)) == '23:10(-2)', 'two days ago')
check(Tools.GetTimeString(1709944215 + 86400) == '08:30(+1)', 'timestamp form')
check(Tools.GetTimeString(1709944215.0) == '08:30', 'a float with an integer value is a timestamp')
expect_error('GetTimeString', Tools.GetTimeString, 1.5)
expect_error('GetTimeString', Tools.GetTimeString, 'tomorrow')

check(Tools.DateTimeFormat(DateTime(2024, 3, 9, 14, 5, 7), 'yyyy-MM-dd HH:mm:ss') == '2024-03-09 14:05:07', 'date-time form')
check(Tools.DateTimeFormat(DateTime(2024, 3, 9, 14, 5, 7), 'yy/M/d h:m tt') == '24/3/9 2:5 PM', 'unpadded letters')
check(Tools.DateTimeFormat(1709964307, 'HH:mm:ss') == '14:05:07', 'timestamp form')
check(Tools.DateTimeFormat(0, "'since' yyyy") == 'since 1970', 'quoted literal')
expect_error('unterminated', Tools.DateTimeFormat, 0, "'open")

-- Calendar questions on the device's year, 2024.
check(Tools.GetMonthAndDay() == '2024:3:9', 'GetMonthAndDay: ' .. Tools.GetMonthAndDay())
check(Tools.GetMonthDays(2) == 29 and Tools.GetMonthDays(4) == 30, 'GetMonthDays in a leap year')
check(Tools.GetMonthDays(12) == 31 and Tools.GetMonthDays(0) == 31, 'GetMonthDays 12 and 0')
expect_error('invalid month 13', Tools.GetMonthDays, 13)
check(Tools.GetWeek(1, 1) == 1 and Tools.GetWeek(3, 10) == 0, 'GetWeek')
expect_error('day 30', Tools.GetWeek, 2, 30)

local dt = Tools.GetDateTimeFromTicks('638455698150000000')
check(dt == DateTime(2024, 3, 9, 8, 30, 15) and dt.Kind == DateTimeKind.Unspecified, 'GetDateTimeFromTicks')
check(Tools.GetDateTimeFromTicks(42).Ticks == 42, 'a number reads as its decimal text')
expect_error('not a decimal integer', Tools.GetDateTimeFromTicks, '12ab')
expect_error('outside 0 to', Tools.GetDateTimeFromTicks, '99999999999999999999')

local start = Tools.GetDateTimeCorrectDayFromSpan(5, Tools.DTToSp(DateTime(2024, 5, 7, 3, 0, 0)))
check(start == DateTime(2024, 5, 6, 5, 0, 0), 'before the hour: the day before')
start = Tools.GetDateTimeCorrectDayFromSpan(5, Tools.DTToSp(DateTime(2024, 5, 7, 5, 30, 0)))
check(start == DateTime(2024, 5, 7, 5, 0, 0), 'after the hour: the same day')

check(Tools.GetTimeToTomorrow() == 15 * 3600 + 29 * 60 + 44, 'GetTimeToTomorrow: ' .. Tools.GetTimeToTomorrow())
ToolsClock.SetLocalNow(DateTime(2024, 3, 10))
check(Tools.GetTimeToTomorrow() == 86400, 'at midnight a whole day')
ToolsClock.SetLocalNow(DateTime(2024, 3, 10, 23, 59, 59, 500))
check(Tools.GetTimeToTomorrow() == 1, 'the last second before midnight still counts one')

-- Weeks run Monday to Sunday on the calendar, in either order.
check(not Tools.IsInSameWeek(DateTime(2024, 3, 10, 23, 0, 0), DateTime(2024, 3, 11, 0, 30, 0)), 'Sunday night to Monday')
check(not Tools.IsInSameWeek(DateTime(2024, 3, 10, 23, 0, 0), DateTime(2024, 3, 13, 10, 0, 0)), 'Sunday night to Wednesday')
check(not Tools.IsInSameWeek(DateTime(2024, 3, 9, 10, 0, 0), DateTime(2024, 3, 11, 9, 0, 0)), 'Saturday to Monday')
check(Tools.IsInSameWeek(DateTime(2024, 3, 17, 23, 0, 0), DateTime(2024, 3, 11, 0, 30, 0)), 'Sunday back to Monday')
check(not Tools.IsInSameWeek(DateTime(2024, 3, 20), DateTime(2024, 1, 1)), 'March back to January')

-- Timestamps are 64-bit Unix time past January 2038.
ToolsClock.SetUtcNow(DateTime(2038, 1, 31, 16, 0, 0, 0, DateTimeKind.Utc))
check(Tools.GetTimeSp() == 2148566400, 'GetTimeSp after 2038: ' .. Tools.GetTimeSp())
Tools.SetDateTime(2148566400)
check(Tools.timeDiff == 0, 'a server that agrees leaves no correction: ' .. Tools.timeDiff)
check(Tools.GetDateTimeNow() == DateTime(2038, 2, 1), 'now after 2038: ' .. tostring(Tools.GetDateTimeNow()))
check(Tools.GetDateTimeFromSpan(2148566400) == DateTime(2038, 2, 1), 'GetDateTimeFromSpan after 2038')
check(Tools.DTToSp(DateTime(2038, 2, 1)) == 2148566400, 'DTToSp after 2038')

-- Only the members Tools offers.
expect_error("Tools has no member 'GetTimeSP'", function() return Tools.GetTimeSP end)
