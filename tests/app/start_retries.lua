-- tests/app/start_resources.sh retries: one file of the hot update keeps failing its digest. The
-- start screen tries again after a pause that doubles, the error on its state line meanwhile,
-- and enters once the server has the right file.
local function check(ok, what) if not ok then error(what, 2) end end
local function count(text)
  local n = 0
  for _, line in ipairs(App.LogLines()) do
    if line:find(text, 1, true) then n = n + 1 end
  end
  return n
end
local fetch = 'serve: GET /res/Android/skin..v2.ab'

-- App.WaitFor runs frames on a clock that follows real time and returns after the frame that
-- logged the line, with the clock where that frame was: the gap between two errors is at least the
-- pause in between, however slow the machine.
App.Launch('UIStart: 错误！！！')
local errorAt = { Time.realtimeSinceStartup }
local state = GameObject.Find('Canvas/Start/updateRes/state'):GetComponent('Text')
for i, pause in ipairs({ 1, 2 }) do
  -- Within the pause the error stays and nothing is fetched again.
  local fetched = count(fetch)
  App.RunFrames(1, 0.25)
  check(state.text:find('^错误！！！') and state.text:find('MD5 mismatch', 1, true), 'state line: ' .. state.text)
  check(count(fetch) == fetched, 'fetched again during pause ' .. i)
  App.WaitFor('UIStart: 错误！！！', 60)
  errorAt[#errorAt + 1] = Time.realtimeSinceStartup
  local gap = errorAt[#errorAt] - errorAt[#errorAt - 1]
  check(gap >= pause, string.format('try %d came %.3f s after the error, before its pause of %d s', i + 1, gap, pause))
end
check(count(fetch) == 3, 'one fetch per try: ' .. count(fetch))
check(App.Logged('UIStart: retrying in 4 s'), 'the next pause is 4 s')

-- The right file is back: the try after the 4-second pause succeeds and the app starts.
local good = assert(io.open(os.getenv('GOOD_FILE'), 'rb')):read('a')
local served = assert(io.open(os.getenv('SERVED_FILE'), 'wb'))
served:write(good)
served:close()
App.RunFrames(1, 4)
App.WaitFor('Demo: menu', 60)
check(App.Logged('更新完毕') and count(fetch) == 4, 'entered after one more fetch')
print('start retries ok')
