-- The Widgets screen driven through the pointer and the keyboard: a code typed into the digit
-- boxes, a blocked word typed into the message field, drags on the pager, the carousel and the
-- window, the typewriter stopped part-way; then the picture. Screen points are pixels of the 960 × 540 window (half the 1920 × 1080 layout).
Screen.SetResolution(960, 540)
App.Launch()
-- The word check answers only while the launch component asks for it.
GameLaunch.Instance.isNeedMaskWord = true
Demo.Open('Widgets')
App.RunFrames(2)

local function fail(what) error('widgets: ' .. what, 2) end
local function seen(text)
  for _, line in ipairs(App.LogLines()) do
    if line:find(text, 1, true) then return true end
  end
  return false
end
if not seen('Widgets: entered') then fail('no entry line') end
-- What the screen's parts hold, read in the app's own script environment.
local function screen(expression)
  return App.Eval('local st = require("screens.Widgets").State() return ' .. expression)
end
if not screen('st ~= nil') then fail('the screen is not open') end

-- The code: a click on the boxes selects the hidden input, six digits complete it, and the
-- controller reports it 0.2 s later.
App.Click(135, 150)
App.Type('12a3456')
if screen('st.code') ~= nil then fail('the code came before its 0.2 s') end
App.RunFrames(15)
local code = screen('st.code')
if code ~= '123456' then fail('the controller saw ' .. tostring(code)) end
local digits = screen([[(function()
  local shown = {}
  for i, box in ipairs(st.vc.numItemList) do shown[i] = box.transform:Find('Num'):GetComponent('Text').text end
  return table.concat(shown)
end)()]])
if digits ~= '123456' then fail('the boxes show ' .. digits) end

-- The message field: a clean word passes, a listed one spread out with a space is flagged.
App.Click(365, 155)
App.Type('hello')
if screen('st.flagged') ~= false then fail('hello flagged') end
App.Type(' s pam')
if screen('st.flagged') ~= true then fail('"hello s pam" not flagged') end
local typed = screen('st.wordField.text')
if typed ~= 'hello s pam' then fail('the field holds ' .. typed) end

-- The pointer: a drag on the pager flicks to the next page, the carousel turns, and the window
-- moves by its body and widens by its right edge (layout units are twice the pixels).
App.Drag(160, 390, 40, 390, 10)
App.RunFrames(60)
if screen('st.page') ~= 1 then fail('the pager is on page ' .. tostring(screen('st.page'))) end
App.Drag(595, 390, 480, 390, 10)
App.RunFrames(30)
if screen('st.centre') ~= 1 then fail('the carousel centres ' .. tostring(screen('st.centre'))) end
App.Drag(595, 125, 630, 110, 7)
App.Drag(685, 120, 725, 120, 8)
local window = screen('string.format("%g %g %g %g", st.window.anchoredPosition.x, st.window.anchoredPosition.y, '
  .. 'st.window.sizeDelta.x, st.window.sizeDelta.y)')
if window ~= '110 -30 300 140' then fail('the window is at, and as large as: ' .. window) end

-- The typewriter, replayed and stopped after 0.75 s: part of the text, its open tags closed.
App.Click(775, 285)
App.RunFrames(45)
if not screen('st.typer.IsTyping') then fail('the typewriter finished early') end
local shown = screen('st.typerText.text')
if shown:sub(1, 3) ~= '<b>' or #shown >= 60 then fail('typed so far: ' .. shown) end

App.MatchGolden('widgets')
