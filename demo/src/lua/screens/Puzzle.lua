-- The jigsaw screen: the picture of the bundle "puzzle/demo" cut into 4 x 5 pieces that wait in the
-- tray along the bottom; a piece pulled up out of the tray follows the finger and snaps to the
-- nearest cell of the board when released. Progress is kept in the stored settings by the board
-- (on pause and quit) and by this screen when it closes, so it survives leaving the screen and
-- restarting the program.
local Puzzle = { title = 'Puzzle' }

local BUNDLE = 'puzzle/demo'
local PUZZLE_ID = 1  -- its progress is stored under "PuzzleCacheData1"
local CACHE_KEY = 'PuzzleCacheData' .. PUZZLE_ID

-- What the open screen made: the screen object under root, the board's own object, its parts.
local state = nil

local function rect(parent, path)
  local t = parent:Find(path)
  if t == nil then error('Puzzle: the screen has no ' .. path) end
  return t:GetComponent('RectTransform')
end

local function component(parent, path, kind)
  local c = rect(parent, path):GetComponent(kind)
  if c == nil then error('Puzzle: ' .. path .. ' has no ' .. kind) end
  return c
end

-- Pieces lying on cells, and pieces still in the tray.
local function counts()
  if state == nil or IsNull(state.board) then return 0, 0 end
  local onBoard = 0
  for _, list in pairs(state.board.curPuzzles) do onBoard = onBoard + #list end
  return onBoard, state.board.mLoopListView.ItemTotalCount
end

local function showStatus()
  if state.solved then
    state.status.text = 'Solved! Every piece is home.'
  else
    local onBoard, inTray = counts()
    state.status.text = string.format('On the board: %d   In the tray: %d', onBoard, inTray)
    if state.logged ~= nil and state.logged ~= onBoard then
      print(string.format('Puzzle: the board holds %d of %d pieces', onBoard, onBoard + inTray))
    end
    state.logged = onBoard
  end
end

local function teardown()
  if state == nil then return end
  -- At once, not at the end of the frame: a new board made right after must be the only one.
  if not IsNull(state.screen) then Object.DestroyImmediate(state.screen) end
  if not IsNull(state.boardObject) then Object.DestroyImmediate(state.boardObject) end
end

local function build(root)
  local info = Loader.Instance:LoadAssetBundle(BUNDLE)
  if info == nil then error('Puzzle: cannot load the bundle ' .. BUNDLE) end
  local screen = info:GetAssetGO('PuzzleScreen')
  if screen == nil then
    Loader.Instance:UnLoadBundle(BUNDLE)
    error('Puzzle: the bundle ' .. BUNDLE .. ' has no PuzzleScreen')
  end
  local t = screen.transform
  t:SetParent(root, false)
  state = { root = root, screen = screen, solved = false }
  state.status = component(t, 'Info/Status', 'Text')

  -- The board lives on an object of its own at the scene's root, like every singleton.
  state.boardObject = GameObject('PuzzleManager')
  local board = state.boardObject:AddComponent('PuzzleManager')
  state.board = board
  board.pm = component(t, 'Mask', 'PuzzleMask')
  board.mLoopListView = component(t, 'Tray', 'LoopListView2')
  board.puzzleBgTrans = rect(t, 'Board')
  board.puzzleItem = component(t, 'Board/Piece', 'PuzzleItem')
  board.scrollViewTrans = rect(t, 'Tray')
  board.shadowItem = component(t, 'Board/Shadow', 'RawImage')
  board.onDragPuzzleParent = rect(t, 'DragLayer')
  board:InitPuzzle(PUZZLE_ID, info:GetAssetTexture('picture'), nil, Demo.uiCamera, function()
    state.solved = true
    showStatus()
    print('Puzzle: solved')
  end, false)

  -- The turned picture is the one the pieces show: the preview and the faint guide use it too.
  component(t, 'Info/PreviewFrame/Preview', 'RawImage').texture = board.mainTex
  component(t, 'Board/Ghost', 'RawImage').texture = board.mainTex
  component(t, 'Info/Reset', 'Button').onClick:AddListener(function() Puzzle.StartOver() end)

  local cells = 0
  for _ in pairs(board.grids) do cells = cells + 1 end
  print(string.format('Puzzle: %d of %d pieces on the board', (counts()), cells))
  state.logged = nil
  showStatus()
  local status = state.status
  status:StartCoroutine(function()
    while true do
      coroutine.yield(WaitForSeconds(0.1))
      showStatus()
    end
  end)
end

function Puzzle.Open(root)
  print('Puzzle: entered')
  build(root)
end

-- Forgets the saved progress and lays the puzzle out afresh.
function Puzzle.StartOver()
  if state == nil then return end
  local root = state.root
  teardown()
  Loader.Instance:UnLoadBundle(BUNDLE)
  state = nil
  PlayerPrefs.DeleteKey(CACHE_KEY)
  PlayerPrefs.Save()
  print('Puzzle: start over')
  build(root)
end

function Puzzle.Close()
  if state == nil then return end
  if not IsNull(state.board) then
    state.board:SaveCurData()
    PlayerPrefs.Save()
  end
  teardown()
  Loader.Instance:UnLoadBundle(BUNDLE)
  state = nil
end

return Puzzle
