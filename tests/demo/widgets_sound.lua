-- The Widgets screen heard: the mix recorded on the manual clock while the "Chime", "Stop" and
-- "Again" buttons are clicked at known frames. The menu plays its music; on the screen (the music
-- stopped) nothing sounds before the click; within a few frames of it the chime (and the button's
-- tick) is in the recording; Stop silences it, Again brings it back.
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
local stopAt = 63 * PER_FRAME
App.Click(895, 55)                    -- "Stop": the chime (1.5 s long) ends, the button ticks
App.RunFrames(15)
local againAt = 81 * PER_FRAME
App.Click(825, 55)                    -- "Again": the chime by name, from its start
App.RunFrames(20)
App.StopRecording()
local cues = App.Eval('local st = require("screens.Widgets").State() return st.cues.chime')
if cues ~= 1 then fail('the chime cue played ' .. tostring(cues) .. ' times') end

local file = assert(io.open(path, 'rb'))
local bytes = file:read('a')
file:close()
os.remove(path)
local frames = (#bytes - 44) // 4
if frames ~= 104 * PER_FRAME then fail('the recording holds ' .. frames .. ' frames, not ' .. 104 * PER_FRAME) end
local function left(i) return (string.unpack('<i2', bytes, 45 + 4 * i)) end
local function silent(from, to, what)
  for i = from, to - 1 do
    if left(i) ~= 0 then fail('sound at frame ' .. i .. ', ' .. what) end
  end
end
local function firstSound(from)
  for i = from, frames - 1 do
    if left(i) ~= 0 then return i end
  end
  fail('nothing heard after frame ' .. from)
end

silent(0, clickAt, 'before the click')
-- A button acts on its release, the third frame of a click.
local first = firstSound(clickAt)
if first > clickAt + 4 * PER_FRAME then fail('the first sound comes ' .. (first - clickAt) .. ' frames after the click') end
-- The chime's energy: its root mean square over the tenth of a second after the first sound.
local chime = rms(bytes, first, RATE // 10)
print(string.format('widgets_sound: first sound %d frames after the click, rms %.3f', first - clickAt, chime))
if chime < 0.1 then fail(string.format('the chime is too quiet (rms %.3f)', chime)) end
if rms(bytes, stopAt - RATE // 20, RATE // 20) < 0.01 then fail('the chime faded before Stop') end
-- Stop: once the release (3 frames) and the button's 50 ms tick (3 more) are over, silence until
-- the next click's release.
silent(stopAt + 7 * PER_FRAME, againAt + 2 * PER_FRAME, 'after Stop')
local again = firstSound(againAt)
if again > againAt + 4 * PER_FRAME then fail('Again is heard ' .. (again - againAt) .. ' frames after its click') end
if rms(bytes, again, RATE // 10) < 0.1 then fail('Again is too quiet') end
