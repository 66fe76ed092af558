-- Date-times and spans from scripts.

local dt = DateTime(2024, 3, 9, 8, 30, 15)
check(dt.Year == 2024 and dt.Month == 3 and dt.Day == 9, 'date fields')
check(dt.Hour == 8 and dt.Minute == 30 and dt.Second == 15 and dt.Millisecond == 0, 'time fields')
check(dt.DayOfWeek == 6, 'Saturday is 6')
check(DateTime(2024, 3, 10).DayOfWeek == 0, 'Sunday is 0')
check(math.type(dt.DayOfWeek) == 'integer' and math.type(dt.Ticks) == 'integer', 'integers')
check(dt.Date == DateTime(2024, 3, 9) and dt.Date.Hour == 0, 'Date')
check(dt.Kind == DateTimeKind.Unspecified, 'Kind')
check(dt:ToString('HH:mm') == '08:30', 'ToString(format): ' .. dt:ToString('HH:mm'))
check(dt:ToString('yyyy-M-d') == '2024-3-9', 'unpadded pattern letters')
check(tostring(dt) == '2024-03-09 08:30:15', 'tostring')

-- Arithmetic keeps the original untouched.
local later = dt:AddSeconds(5)
check(later.Second == 20 and dt.Second == 15, 'AddSeconds returns a new value')
check(dt:AddMinutes(30).Hour == 9, 'AddMinutes')
check(dt:AddHours(16).Day == 10, 'AddHours')
check(dt:AddDays(-9).Month == 2, 'AddDays')
check(dt:AddDays(1.5).Hour == 20, 'fractional days')

-- Comparisons and spans.
check(dt < later and later > dt and dt <= dt and dt == DateTime(2024, 3, 9, 8, 30, 15), 'comparisons')
local span = later - dt
check(span.TotalSeconds == 5, 'subtraction gives a span: ' .. span.TotalSeconds)
local week = DateTime(2024, 3, 13, 10, 0, 0) - DateTime(2024, 3, 10, 23, 0, 0)
check(near(week.TotalDays, 2.4583333, 1e-6), 'TotalDays is fractional')
check((dt - span) == dt:AddSeconds(-5), 'minus a span')
check((dt + TimeSpan.FromHours(1)).Hour == 9, 'plus a span')
check(DateTime(2024, 1, 1, 0, 0, 0) - DateTime(2024, 1, 2) < TimeSpan.Zero, 'negative span')

-- Spans.
local t = TimeSpan(1, 30, 0)
check(t.TotalMinutes == 90 and t.Hours == 1 and t.Minutes == 30, 'TimeSpan(h, m, s)')
check((t * 2).TotalHours == 3 and (t / t) == 1, 'span arithmetic')
check(tostring(TimeSpan.FromSeconds(-30)) == '-00:00:30', 'span text')

-- Now is a local date-time.
local now = DateTime.Now
check(now.Kind == DateTimeKind.Local and now.Year >= 2024, 'DateTime.Now')

-- Invalid calendar input is an error for the script.
expect_error('', function() return DateTime(2024, 2, 30) end)
expect_error("DateTime has no member 'Weekday'", function() return dt.Weekday end)
