-- vantaro exec: the annotation files of `vantaro api` (folder in VANTARO_API_DIR) against the live
-- binding: each member once, of the kind the files say; enums with exactly their values.
local dir = assert(os.getenv('VANTARO_API_DIR'), 'VANTARO_API_DIR names the folder of annotation files')
local problems = {}
local function problem(text) problems[#problems + 1] = text end

local function resolve(path)
  local value = _G
  for part in path:gmatch('[^.]+') do
    local ok, next = pcall(function() return value[part] end)
    if not ok then return nil end
    value = next
  end
  return value
end
local function unquote(name) return name:match('^%["(.*)"%]$') or name end

local members, enums, classes, seen = {}, {}, {}, {}
-- A name may be both a static function and a method (Vector3.Normalize(v), v:Normalize()), never
-- twice of one kind, and a field is nothing else.
local function add(class, name, kind)
  local key = class .. '\0' .. name
  local before = seen[key]
  local again = before and ('+' .. before .. '+'):find('+' .. kind .. '+', 1, true)
  if before and (again or before == 'field' or kind == 'field' or before == 'static' or kind == 'static') then
    problem(class .. '.' .. name .. ' appears as ' .. before .. ' and as ' .. kind)
  end
  seen[key] = before and before .. '+' .. kind or kind
  members[#members + 1] = {class = class, name = name, kind = kind}
end

local files = 0
for _, module in ipairs({'engine', 'core', 'net', 'tools', 'platform', 'orbit', 'widgets', 'puzzle', 'imaging', 'app'}) do
  local file = io.open(dir .. '/' .. module .. '.lua')
  if file then
    files = files + 1
    local class, enum
    for line in file:lines() do
      local c = line:match('^%-%-%-@class ([%w_.]+)')
      if c then class = c; classes[#classes + 1] = c end
      local field = line:match('^%-%-%-@field (%S+) ')
      if field then add(class, unquote(field), 'field') end
      if enum then
        local key, value = line:match('^  (%S+) = (%-?%d+),$')
        if key then enums[enum][unquote(key)] = tonumber(value) elseif line == '}' then enum = nil end
      end
      local e = line:match('^%-%-%-@enum ([%w_]+)')
      if e then enum = e; enums[e] = {} end
      local owner, method = line:match('^function ([%w_.]+):([%w_]+)%(')
      if owner then add(owner, method, 'method') end
      local path = line:match('^function ([%w_.]+)%(')
      if path then
        local o, n = path:match('^(.*)%.([%w_]+)$')
        if o then add(o, n, 'function') else add('_G', path, 'function') end
      end
      local o2, n2 = line:match('^([%w_.]+)(%[".-"%]) = function%(')
      if o2 then add(o2, unquote(n2), line:find('function%(self') and 'method' or 'function') end
      local sp = line:match('^([%w_.]+%S*) = nil$')
      if sp then
        local o, n = sp:match('^(.*)%.([%w_]+)$')
        if not o then o, n = sp:match('^(.-)(%[".-"%])$'); n = n and unquote(n) end
        add(o, n, 'static')
      end
    end
    file:close()
  end
end
if files < 8 then problem('only ' .. files .. ' annotation files') end

-- An instance to read fields from: a component on an object, or a value made without arguments.
local instanceOf = {}
local function instance(class)
  if instanceOf[class] == nil then
    local ok, value = pcall(function() return GameObject('api ' .. class):AddComponent(class) end)
    if not ok or value == nil then ok, value = pcall(function() return resolve(class)() end) end
    instanceOf[class] = ok and value or false
  end
  return instanceOf[class] or nil
end

local checkedFields = 0
for _, m in ipairs(members) do
  local where = m.class .. '.' .. m.name
  local owner = m.class == '_G' and _G or resolve(m.class)
  if owner == nil then
    problem(where .. ': no class ' .. m.class)
  elseif m.kind == 'method' or m.kind == 'function' then
    local ok, value = pcall(function() return owner[m.name] end)
    if not ok or type(value) ~= 'function' then problem(where .. ' is no function: ' .. tostring(value)) end
  elseif m.kind == 'static' then
    local ok, err = pcall(function() return owner[m.name] end)
    if not ok and tostring(err):find('has no member', 1, true) then problem(where .. ': ' .. tostring(err)) end
  elseif m.kind == 'field' then
    local object = instance(m.class)
    if object then
      checkedFields = checkedFields + 1
      local ok, err = pcall(function() return object[m.name] end)
      if not ok and tostring(err):find('has no member', 1, true) then problem(where .. ': ' .. tostring(err)) end
    end
  end
end
if checkedFields < 100 then problem('only ' .. checkedFields .. ' fields could be read from instances') end

local enumCount = 0
for name, values in pairs(enums) do
  enumCount = enumCount + 1
  local live = resolve(name)
  if live == nil then problem('no enum ' .. name) else
    local n = 0
    for key, value in pairs(live) do
      n = n + 1
      if values[key] ~= value then problem(name .. '.' .. key .. ' is ' .. value .. ', annotated ' .. tostring(values[key])) end
    end
    for key in pairs(values) do
      local ok, value = pcall(function() return live[key] end)
      if not ok then problem(name .. '.' .. key .. ' is annotated but not bound') end
    end
  end
end

-- Members scripts rely on, each of its kind.
for _, want in ipairs({
  {'GameLaunch', 'Instance', 'static'}, {'GameLaunch', 'ReStartGame', 'method'}, {'GameLaunch', 'RegTimer', 'function'},
  {'Loader', 'LoadAssetBundle', 'method'}, {'Vector3', 'x', 'field'}, {'Tools', 'GetTimeSp', 'function'},
  {'GameObject', 'SetActive', 'method'}, {'Transform', 'position', 'field'}, {'App', 'Eval', 'function'},
  {'App', 'RunFrames', 'function'}, {'_G', 'IsNull', 'function'}, {'Loader.ChannelConfig', 'environment', 'field'},
}) do
  local kind = seen[want[1] .. '\0' .. want[2]]
  if kind ~= want[3] and not (kind or ''):find(want[3], 1, true) then problem(want[1] .. '.' .. want[2] .. ' should be a ' .. want[3] .. ', is ' .. tostring(kind)) end
end
if not enums.Server or enums.Server.Orvia2 ~= 7 then problem('enum Server.Orvia2 should be 7') end

if #problems > 0 then error(#problems .. ' problems:\n' .. table.concat(problems, '\n')) end
print(('api ok: %d classes, %d members, %d fields read, %d enums'):format(#classes, #members, checkedFields, enumCount))
