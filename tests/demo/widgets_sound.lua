-- The Widgets screen heard: the mix recorded on the manual clock while the "Chime" button is
-- clicked at a known frame. Nothing sounds before the click (the menu's music is stopped first);
-- within a few frames of it the chime (and the button's tick) is in the recording.
Screen.SetResolution(960, 540)
App.Launch()

local function fail(what) error('widgets_sound: ' .. what, 2) end
local folder = os.getenv('TMPDIR') or '/tmp'
local path = string.format('%s/vantaro-widgets-sound-%d.wav', folder, math.random(1, 1 << 30))
local RATE, PER_FRAME = 48000, 800   -- 48 kHz, frames of 1/60 s

local function record(frames)
  App.RecordAudio(path)
  App.RunFrames(frames)
  App.StopRecording()
  local file = assert(io.open(path, 'rb'))
  local bytes = file:read('a')
  file:close()
  os.remove(path)
  if bytes:sub(1, 4) ~= 'RIFF' or #bytes < 44 then fail('no WAV recording') end
  return bytes
end
local function rms(bytes, from, count)
  local sum = 0
  for i = from, from + count - 1 do sum = sum + (string.unpack('<i2', bytes, 45 + 4 * i)) ^ 2 end
  return math.sqrt(sum / count) / 32768
end

-- The menu plays its music, looping (0.5 s recorded, from a moment after the start).
local music = rms(record(30), 0, 30 * PER_FRAME)
if music < 0.01 then fail(string.format('the menu is silent (rms %.4f)', music)) end

Demo.SetMusic(false)
Demo.Open('Widgets')
App.RunFrames(2)
App.RecordAudio(path)
App.RunFrames(30)                    -- half a second of what the screen sounds like at rest
local clickAt = 30 * PER_FRAME        -- App.Click starts here: pointer, press, release
App.Click(755, 55)                    -- "Chime", in the sound panel
App.RunFrames(30)
App.StopRecording()
local status = App.Eval('local st = require("screens.Widgets").State() return st.cues.chime')
if status ~= 1 then fail('the chime cue played ' .. tostring(status) .. ' times') end

local file = assert(io.open(path, 'rb'))
local bytes = file:read('a')
file:close()
os.remove(path)
if bytes:sub(1, 4) ~= 'RIFF' or #bytes < 44 then fail('no WAV recording') end
local frames = (#bytes - 44) // 4
if frames ~= 63 * PER_FRAME then fail('the recording holds ' .. frames .. ' frames, not ' .. 63 * PER_FRAME) end
local function left(i) return (string.unpack('<i2', bytes, 45 + 4 * i)) end

for i = 0, clickAt - 1 do
  if left(i) ~= 0 then fail('sound at frame ' .. i .. ', before the click') end
end
local first
for i = clickAt, frames - 1 do
  if left(i) ~= 0 then first = i break end
end
if first == nil then fail('the click is not heard') end
-- The button acts on its release, the third frame of the click.
if first > clickAt + 4 * PER_FRAME then fail('the first sound comes ' .. (first - clickAt) .. ' frames after the click') end
-- The chime's energy: its root mean square over the tenth of a second after the first sound.
local sum = 0
for i = first, first + RATE // 10 - 1 do sum = sum + left(i) ^ 2 end
local rms = math.sqrt(sum / (RATE // 10)) / 32768
print(string.format('widgets_sound: first sound %d frames after the click, rms %.3f', first - clickAt, rms))
if rms < 0.1 then fail(string.format('the chime is too quiet (rms %.3f)', rms)) end
