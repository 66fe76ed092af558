-- The widgets screen: eight panels, each showing one family of the core's widgets at work.
--   pager and scaled reel | circular layouts | carousel        | typewriter
--   verification code     | word check       | drag and resize | safe area and sound cues
-- Components whose settings are configured on scene objects (circle layouts, digit boxes, drag and
-- resize handles, the reel's scale effect) come as prefabs of the bundle widgets/ui; everything
-- else is built here. Every button plays the "Btn" cue.
local Widgets = { title = 'Widgets' }

local BUNDLE = 'widgets/ui'
local LAYER_UI = 5

local WHITE = Color(1, 1, 1, 1)
local DIM = Color(0.72, 0.78, 0.9, 1)
local PANEL = Color(0.11, 0.15, 0.24, 1)
local ACCENT = Color(0.98, 0.78, 0.3, 1)
local OK = Color(0.45, 0.9, 0.55, 1)
local BAD = Color(1, 0.42, 0.38, 1)

local PAGE_COLOURS = {
  Color(0.2, 0.45, 0.8, 1), Color(0.18, 0.62, 0.5, 1), Color(0.75, 0.45, 0.2, 1), Color(0.55, 0.3, 0.7, 1),
}
local PAGE_NAMES = { 'Low orbit', 'Medium orbit', 'Geostationary', 'Polar orbit' }

local STORY = '<b>Hello, orbit!</b> A <color=#FFC94D>satellite</color> circles the Earth in about '
  .. '<size=36>90</size> minutes, <i>faster</i> than any plane.'

-- What the screen made, for Close and for tests that drive it. Builders and their callbacks keep
-- their own reference (st), so a callback that runs after Close, before root goes, finds its parts.
local state

local function node(name, parent, x, y, w, h)
  local go = GameObject(name)
  go.layer = LAYER_UI
  local r = go:AddComponent('RectTransform')
  r:SetParent(parent, false)
  r.sizeDelta = Vector2(w, h)
  r.anchoredPosition = Vector2(x, y)
  return r
end

local function stretch(r)
  r.anchorMin = Vector2(0, 0)
  r.anchorMax = Vector2(1, 1)
  r.sizeDelta = Vector2(0, 0)
  r.anchoredPosition = Vector2(0, 0)
  return r
end

local function image(r, colour, raycast)
  local img = r.gameObject:AddComponent('Image')
  img.color = colour
  img.raycastTarget = raycast == true
  return img
end

local function label(parent, text, x, y, w, h, size, colour, align)
  local t = node('Label', parent, x, y, w, h).gameObject:AddComponent('Text')
  t.text = text
  t.fontSize = size or 22
  t.color = colour or WHITE
  t.alignment = align or TextAnchor.MiddleCenter
  t.raycastTarget = false
  return t
end

-- Places a prefab of the bundle under `parent` at (x, y).
local function place(st, name, parent, x, y)
  local go = st.bundle:GetAssetGO(name)
  if go == nil then error('Widgets: the bundle ' .. BUNDLE .. ' has no prefab ' .. name) end
  go.transform:SetParent(parent, false)
  go.transform.anchoredPosition = Vector2(x, y)
  return go
end

local function cue(name)
  if state == nil then return nil end   -- a callback after Close, before root went
  local clip = state.clips[name]
  if clip == nil then return nil end
  local source = AudioManager.Instance:PlayEvent(clip)
  state.cues[name] = (state.cues[name] or 0) + 1
  return source
end

local function button(parent, text, x, y, w, h, onClick)
  local r = node('Button', parent, x, y, w, h)
  image(r, Color(0.25, 0.36, 0.58, 1), true)
  local b = r.gameObject:AddComponent('Button')
  label(r, text, 0, 0, w, h, 22)
  b.onClick:AddListener(function()
    cue('Btn')
    onClick()
  end)
  return b
end

local function panel(root, title, col, row)
  local r = node('Panel ' .. title, root, -690 + col * 460, 170 - row * 460, 450, 450)
  image(r, PANEL, false)
  label(r, title, 0, 196, 420, 40, 28, ACCENT)
  return r
end

-- Pager: four pages that a drag or the arrows move between, and a reel whose items shrink away
-- from its centre.
local function buildPager(p, st)
  local view = node('Pager', p, 0, 70, 400, 210)
  image(view, Color(0.06, 0.08, 0.13, 1), true)   -- a graphic, so drags that start on it reach the pager
  view.gameObject:AddComponent('RectMask2D')
  local strip = node('Strip', view, 0, 0, 0, 210)
  strip.anchorMin = Vector2(0, 0.5); strip.anchorMax = Vector2(0, 0.5); strip.pivot = Vector2(0, 0.5)
  local pages = {}
  for i, name in ipairs(PAGE_NAMES) do
    local page = node('Page' .. i, strip, (i - 0.5) * 400, 0, 400, 210)
    page.anchorMin = Vector2(0, 0.5); page.anchorMax = Vector2(0, 0.5)
    page.gameObject:AddComponent('LayoutElement')
    image(page, PAGE_COLOURS[i], false)
    label(page, name, 0, 20, 380, 50, 34)
    label(page, 'page ' .. i .. ' of ' .. #PAGE_NAMES .. ' - drag or use the arrows', 0, -40, 380, 30, 18, DIM)
    pages[i] = page.gameObject
  end
  local pager = view.gameObject:AddComponent('HorScrollController')
  pager.m_items = pages
  pager.s_rect = strip
  pager.startIndex = 0
  pager.minMaxIndex = Vector2Int(0, 0)
  pager.selfCanDrag = true

  local dots = {}
  for i = 1, #PAGE_NAMES do
    dots[i] = image(node('Dot', p, (i - 2.5) * 26, -52, 14, 14), DIM)
  end
  local status = label(p, '', 0, -190, 420, 30, 20, DIM)
  local function show(index, arrived)
    for i, d in ipairs(dots) do d.color = (i - 1 == index) and ACCENT or DIM end
    status.text = (arrived and 'on page ' or 'moving to page ') .. (index + 1)
    st.page = arrived and index or st.page
  end
  pager.OnMoveHandler = function(index) show(index, false) end
  pager.OnMoveEndHandler = function(index) show(index, true) end
  button(p, '<', -170, -52, 60, 40, function() pager:MoveToPage(pager.curIndex - 1) end)
  button(p, '>', 170, -52, 60, 40, function() pager:MoveToPage(pager.curIndex + 1) end)

  local reel = place(st, 'reel', p, 0, -122)
  local template = GameObject('ReelItem')
  template.layer = LAYER_UI
  template:AddComponent('RectTransform').sizeDelta = Vector2(72, 84)
  template.transform:SetParent(reel.transform, false)
  local chip = node('Chip', template.transform, 0, 0, 64, 64)
  image(chip, Color(0.3, 0.55, 0.85, 1))
  label(chip, '', 0, 0, 64, 64, 24).gameObject.name = 'Number'
  template:SetActive(false)
  local list = reel:GetComponent('LoopListView2')
  list.ItemPrefabDataList = { ItemPrefabConfData(template, 8, 6) }
  list:InitListView(24, function(listView, index)
    local item = listView:NewListViewItem('ReelItem')
    item.transform:GetChild(0):GetChild(0):GetComponent('Text').text = tostring(index + 1)
    return item
  end)
  reel:GetComponent('HorizontalScrollScaleCtrl'):SetIsScaler(true)
  st.pager, st.reel = pager, list
end

-- Circular layouts: satellites spread evenly around an Earth, and three moons on a sector above.
local function buildCircles(p, st)
  local earth = node('Earth', p, 0, 20, 110, 110)
  image(earth, Color(0.2, 0.5, 0.85, 1))
  label(earth, 'Earth', 0, -10, 110, 40, 22)
  local ring = place(st, 'ring', p, 0, 20)
  local arc = place(st, 'arc', p, 0, 20)
  local function satellite(parent, colour, size)
    image(node('Satellite', parent.transform, 0, 0, size, size), colour)
  end
  for _ = 1, 8 do satellite(ring, ACCENT, 26) end
  for _ = 1, 3 do satellite(arc, WHITE, 14) end
  local status = label(p, '', 0, -203, 420, 30, 20, DIM)
  local layout = ring:GetComponent('CircleLayoutGroup')
  local function relayout()
    layout:CalculateRadial()
    arc:GetComponent('CircleLayoutGroup'):CalculateRadial()
    status.text = ring.transform.childCount .. ' satellites evenly spread, 3 on a sector'
  end
  button(p, '+ satellite', -100, -160, 170, 40, function()
    if ring.transform.childCount < 16 then satellite(ring, ACCENT, 26) end
    relayout()
  end)
  button(p, '- satellite', 100, -160, 170, 40, function()
    if ring.transform.childCount > 1 then
      local last = ring.transform:GetChild(ring.transform.childCount - 1).gameObject
      last.transform:SetParent(nil, false)
      Object.Destroy(last)
    end
    relayout()
  end)
  relayout()
  st.ring = ring
end

-- Carousel: five cards on the enhance view; dragging the surface turns it, a tap centres a card.
local function buildCarousel(p, st)
  local surface = node('Surface', p, 0, 40, 420, 260)
  image(surface, Color(0.06, 0.08, 0.13, 1), true)
  local drag = surface.gameObject:AddComponent('DragEnhanceView')
  local viewRect = node('Carousel', surface, 0, 0, 420, 260)
  local view = viewRect.gameObject:AddComponent('EnhanceScrollView')
  view.cellWidth = 76
  view.duration = 0.2
  local status = label(p, '', 0, -190, 420, 30, 20, DIM)
  local centre = label(p, '', 0, -140, 420, 36, 26, WHITE)
  local names = { 'Weather', 'Navigation', 'Science', 'Relay', 'Imaging' }
  for i = 0, #names - 1 do
    local card = node('Card', viewRect, 0, 0, 130, 170)
    image(card, PAGE_COLOURS[i % #PAGE_COLOURS + 1], true)
    label(card, names[i + 1], 0, 50, 126, 30, 20)
    label(card, tostring(i + 1), 0, -20, 126, 70, 56, ACCENT)
    card.gameObject:AddComponent('UGUIEnhanceItem'):SetAction(function(index)
      st.centre = index
      centre.text = 'centre: ' .. names[index + 1]
    end, i)
  end
  drag:SetScrollView(view)
  button(p, '<', -170, -140, 60, 40, function() view:OnBtnLeftClick() end)
  button(p, '>', 170, -140, 60, 40, function() view:OnBtnRightClick() end)
  status.text = 'drag to turn, tap a card to centre it'
  st.carousel = view
end

-- Typewriter: a rich text typed out; Replay starts it again, Skip shows it whole.
local function buildTypewriter(p, st)
  local box = node('Story', p, 0, 40, 410, 250)
  image(box, Color(0.06, 0.08, 0.13, 1))
  local r = node('Typed', box, 0, 0, 380, 230)
  local text = r.gameObject:AddComponent('Text')
  text.fontSize = 26
  text.color = WHITE
  text.alignment = TextAnchor.UpperLeft
  text.supportRichText = true
  text.raycastTarget = false
  local typer = r.gameObject:AddComponent('TypeWriterText')
  typer.typerSpaceTime = 0.05
  local status = label(p, '', 0, -190, 420, 30, 20, DIM)
  local function done()
    st.typed = (st.typed or 0) + 1
    status.text = 'complete'
  end
  local function replay()
    status.text = 'typing...'
    typer:SetText(STORY, done)
  end
  button(p, 'Replay', -100, -140, 170, 40, replay)
  button(p, 'Skip', 100, -140, 170, 40, function() typer:SetTextDirectly() end)
  replay()
  st.typer, st.typerText, st.replay = typer, text, replay
end

-- Verification code: six boxes over a hidden input; the controller reports the whole code. The
-- controller refuses an emptied input (the last digit cannot be typed away), so Clear starts over
-- with a fresh one.
local function buildCode(p, st)
  label(p, 'Tap the boxes and type six digits', 0, 120, 420, 30, 20, DIM)
  local status = label(p, '', 0, -40, 420, 36, 24, WHITE)
  local code
  local function fresh()
    if code ~= nil then Object.Destroy(code) end
    code = place(st, 'code', p, 0, 50)
    local vc = code:GetComponent('VcCodeController')
    vc:Init(function(value)
      st.code = value
      status.text = 'code ' .. value .. ' received'
      print('Widgets: code ' .. value .. ' received')
      status.color = OK
      cue('chime')
    end)
    st.code, st.vc = nil, vc
    status.text, status.color = 'waiting for the code', WHITE
  end
  button(p, 'Clear', 0, -140, 170, 40, fresh)
  fresh()
end

-- Word check: every change of the field goes through the sensitive-word filter.
local function buildWordCheck(p, st)
  label(p, 'Type a message:', 0, 120, 420, 30, 20, DIM)
  local r = node('Message', p, 0, 60, 400, 64)
  image(r, Color(0.93, 0.95, 1, 1), true)
  local shown = node('Shown', r, 0, 0, 380, 60).gameObject:AddComponent('Text')
  shown.fontSize = 28
  shown.color = Color(0.1, 0.14, 0.25, 1)
  shown.alignment = TextAnchor.MiddleLeft
  shown.raycastTarget = false
  local field = r.gameObject:AddComponent('InputField')
  field.textComponent = shown
  field.characterLimit = 24
  local status = label(p, '', 0, -20, 420, 36, 24, WHITE)
  local hint = label(p, '', 0, -70, 420, 30, 18, DIM)
  local launch = GameLaunch.Instance
  local function check(text)
    if launch == nil or not launch.isNeedMaskWord then
      status.text, status.color = 'the word check is switched off', DIM
      st.flagged = nil
      return
    end
    st.flagged = text ~= '' and MaskWordMgr.filter(text, 1, true, true, '*')
    if text == '' then
      status.text, status.color = 'nothing typed yet', DIM
    elseif st.flagged then
      status.text, status.color = 'contains a blocked word', BAD
    else
      status.text, status.color = 'fine to send', OK
    end
  end
  field.onValueChanged:AddListener(check)
  hint.text = 'letters may be spread out: s.p.a.m counts too'
  button(p, 'Clear', 0, -140, 170, 40, function() field.text = '' end)
  check('')
  st.wordField, st.wordCheck = field, check
end

-- Drag and resize: a window that moves inside its desk (which clips it) and resizes from its edges
-- and corners.
local function buildWindow(p, st)
  local desk = place(st, 'window', p, 0, 20)
  local window = desk.transform:Find('Window')
  local status = label(p, '', 0, -190, 420, 30, 20, DIM)
  local function report()
    local s = window.sizeDelta
    status.text = string.format('window %d x %d', math.floor(s.x + 0.5), math.floor(s.y + 0.5))
  end
  -- The helpers report nothing themselves: the pointer relay tells when a press on them ends.
  local function onRelease(go) EventTriggerListener.Get(go):AddOnUpEvent(function() report() end) end
  onRelease(window.gameObject)
  for i = 0, window.childCount - 1 do
    local child = window:GetChild(i).gameObject
    if child:GetComponent('MyUIReSizeHelper') ~= nil then onRelease(child) end
  end
  button(p, 'Reset', 0, -150, 170, 40, function()
    window.sizeDelta = Vector2(220, 140)
    window.anchoredPosition = Vector2(0, 0)
    report()
  end)
  report()
  st.window, st.reportWindow = window, report
end

-- Safe area and sound cues: a picture of the screen fitted to its safe area, and the cue players.
local function buildSafeArea(p, st)
  local frame = node('Screen', p, 0, 80, 288, 162)
  image(frame, Color(0.5, 0.2, 0.2, 1))
  frame.gameObject:AddComponent('RectMask2D')
  local safe = stretch(node('Safe', frame, 0, 0, 0, 0))
  image(safe, Color(0.18, 0.5, 0.32, 1))
  label(safe, 'safe area', 0, 0, 200, 30, 22)
  local fit = safe.gameObject:AddComponent('UISafeFit')
  local status = label(p, '', 0, -10, 420, 30, 18, DIM)
  local function report(how)
    local a = Screen.safeArea
    status.text = string.format('%s: safe %d..%d x %d..%d, delta %d, %d', how, a.xMin, a.xMax, a.yMin, a.yMax,
      math.floor(safe.sizeDelta.x), math.floor(safe.sizeDelta.y))
  end
  button(p, 'Full', -100, -50, 170, 40, function() fit:Recovery(true); report('full screen') end)
  button(p, 'Fit', 100, -50, 170, 40, function() fit:Recovery(false); report('fitted') end)
  report('fitted')

  local sound = label(p, '', 0, -190, 420, 30, 18, DIM)
  local function tell(source, what)
    sound.text = what .. (source ~= nil and (source.isPlaying and ', playing' or ', silent') or ', none')
  end
  button(p, 'Chime', -140, -140, 120, 40, function() st.chime = cue('chime'); tell(st.chime, 'chime') end)
  button(p, 'Again', 0, -140, 120, 40, function()
    local source = AudioManager.Instance:PlayEvent('chime')
    tell(source, 'by name')
  end)
  button(p, 'Stop', 140, -140, 120, 40, function()
    if st.chime ~= nil then AudioManager.Instance:StopEvent(st.chime) end
    tell(st.chime, 'stopped')
  end)
  sound.text = 'every button clicks through the Btn cue'
  st.safe = fit
end

function Widgets.Open(root)
  print('Widgets: entered')
  state = { cues = {}, clips = {} }
  local loader = Loader.Instance
  state.bundle = loader:LoadAssetBundle(BUNDLE)
  if state.bundle == nil then error('Widgets: cannot load the bundle ' .. BUNDLE) end
  for _, name in ipairs({ 'Btn', 'chime' }) do state.clips[name] = state.bundle:GetAudioClip(name) end
  local _ = MaskWordMgr.Instance   -- its start step loads the word list

  label(root, 'Widgets', 0, 480, 800, 60, 40, WHITE)
  local builders = {
    { 'Pager', buildPager }, { 'Circle layouts', buildCircles }, { 'Carousel', buildCarousel },
    { 'Typewriter', buildTypewriter }, { 'Verification code', buildCode }, { 'Word check', buildWordCheck },
    { 'Drag and resize', buildWindow }, { 'Safe area and sound', buildSafeArea },
  }
  for i, b in ipairs(builders) do
    b[2](panel(root, b[1], (i - 1) % 4, (i - 1) // 4), state)
  end
end

function Widgets.Close()
  if state == nil then return end
  -- Everything else lives under root; the cue sources stay with the audio manager for reuse.
  if state.bundle ~= nil then Loader.Instance:UnLoadBundle(BUNDLE) end
  state = nil
end

-- The live parts, for scripts that drive the screen (nil while it is closed).
function Widgets.State() return state end

return Widgets
