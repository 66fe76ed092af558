-- Run in the state of `vantaro exec` after the binding and the App table, before the script.

-- The binding's print logs; a script run from the terminal prints plain lines on stdout, as the
-- stand-alone interpreter does.
local stdout, select, tostring = io.stdout, select, tostring
function print(...)
  for i = 1, select('#', ...) do
    if i > 1 then stdout:write('\t') end
    stdout:write(tostring((select(i, ...))))
  end
  stdout:write('\n')
end

-- `Demo` stands for the app's table of that name: its functions are called in the app, its values
-- read from there; a DateTime assigned to it is rebuilt there.
local App, DateTime, getmetatable, type, tostring, fmt = App, DateTime, getmetatable, type, tostring, string.format
local function literal(v)
  if type(v) == 'string' then return fmt('%q', v) end
  if math.type(v) == 'integer' then return fmt('%d', v) end
  if type(v) == 'number' then return fmt('%.17g', v) end
  if type(v) == 'boolean' or v == nil then return tostring(v) end
  if type(v) == 'userdata' and getmetatable(v) == getmetatable(DateTime.UnixEpoch) then
    return fmt('DateTime(%d, %d, %d, %d, %d, %d)', v.Year, v.Month, v.Day, v.Hour, v.Minute, v.Second)
  end
  error('Demo: a ' .. type(v) .. ' cannot be handed to the app', 3)
end
Demo = setmetatable({}, {
  __index = function(_, key)
    local value, kind = App.Get('Demo.' .. key)
    if kind == 'function' then return function(...) return App.Call('Demo.' .. key, ...) end end
    return value
  end,
  __newindex = function(_, key, value) App.Eval(fmt('Demo[%q] = %s', key, literal(value))) end,
})
