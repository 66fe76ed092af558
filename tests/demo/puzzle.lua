-- The puzzle screen driven by the pointer: a piece pulled up out of the tray and dropped on its
-- home cell snaps there; leaving and reopening the screen keeps it; "Start over" forgets it.
Screen.SetResolution(960, 540)
App.Launch()
Random.InitState(26)  -- the tray's order
App.Call('Demo.Open', 'Puzzle')
App.RunFrames(2)

local function check(ok, message)
  if not ok then error(message, 2) end
end
-- Cells come back as fresh values: look them up by equality.
local function at(map, cell)
  for k, v in pairs(map) do
    if k == cell then return v end
  end
end
local function onBoard(board)
  local n = 0
  for _, list in pairs(board.curPuzzles) do n = n + #list end
  return n
end
local function screenPoint(cam, world)
  local s = cam:WorldToScreenPoint(world)
  return s.x, s.y
end
local function centre(cam, rt)
  local c = rt:GetWorldCorners()
  return screenPoint(cam, (c[1] + c[3]) * 0.5)
end

check(App.Logged('Puzzle: entered'), 'the entry line')
check(App.Logged('Puzzle: 0 of 20 pieces on the board'), 'a fresh puzzle')
local board = PuzzleManager.Instance
local list = board.mLoopListView
check(list.ItemTotalCount == 20 and onBoard(board) == 0, 'every piece starts in the tray')

-- The home cell of the piece tray item 0 shows (its picture window is centred on that cell), and
-- the drag that takes it there: up out of the tray in a few big steps (more than 10 pixels upwards
-- per frame carries the piece instead of scrolling the tray), across to the cell, release.
local function homeOfFirst(board)
  local item = board.mLoopListView:GetShownItemByItemIndex(0)
  local window = item.gameObject.transform:Find('img'):GetComponent('RawImage').material
  local offset, size = window:GetVector('_Offset'), window:GetVector('_Tiling')
  local r = board.puzzleBgTrans.rect
  return Vector2Int(math.floor((offset.x + size.x / 2) * r.width / board.gridSize),
                    math.floor((offset.y + size.y / 2) * r.height / board.gridSize)), item
end
local function dragFirstHome(board)
  local home, item = homeOfFirst(board)
  local p = at(board.grids, home)
  check(p ~= nil, 'the tray piece has a home cell: ' .. tostring(home))
  local bt, r = board.puzzleBgTrans, board.puzzleBgTrans.rect
  local x1, y1 = centre(board.cam, item.CachedRectTransform)
  local x2, y2 = screenPoint(board.cam, bt:TransformPoint(Vector3(r.x + p.x, r.y + p.y, 0)))
  App.Drag(x1, y1, x2, y2, 4)
  App.RunFrames(12)  -- the snap's tween
  return home, p
end

local home, p = dragFirstHome(board)
local lying = at(board.curPuzzles, home)
check(#lying == 1 and onBoard(board) == 1, 'the piece lies on its cell ' .. tostring(home))
check(lying[1].transform:GetComponent('RectTransform').anchoredPosition == p, 'snapped onto the cell centre')
check(list.ItemTotalCount == 19, 'one piece fewer in the tray')
board:SaveCurData()
local saved = PlayerPrefs.GetString('PuzzleCacheData1')
check(saved:find(string.format('"curPos":{"x":%d,"y":%d},"oriPos":{"x":%d,"y":%d}', home.x, home.y, home.x, home.y),
                 1, true) ~= nil, 'saved at home: ' .. saved)
App.MatchGolden('puzzle')

-- Leaving the screen keeps the progress.
App.Call('Demo.Back')
App.RunFrames(2)
check(GameObject.Find('PuzzleManager') == nil, 'closing leaves no board behind')
App.Call('Demo.Open', 'Puzzle')
App.RunFrames(2)
board = PuzzleManager.Instance
check(#at(board.curPuzzles, home) == 1 and onBoard(board) == 1, 'the piece is back on its cell')
check(board.mLoopListView.ItemTotalCount == 19, 'and not in the tray')
check(App.Logged('Puzzle: 1 of 20 pieces on the board'), 'the restore line')

-- "Start over" forgets it.
App.Click(centre(board.cam, GameObject.Find('PuzzleScreen(Clone)/Info/Reset'):GetComponent('RectTransform')))
App.RunFrames(2)
board = PuzzleManager.Instance
check(App.Logged('Puzzle: start over'), 'the start-over line')
check(onBoard(board) == 0 and board.mLoopListView.ItemTotalCount == 20, 'every piece is in the tray again')
check(not PlayerPrefs.HasKey('PuzzleCacheData1'), 'the saved progress is gone')

-- Every piece home: the puzzle is solved, and a solved puzzle keeps no progress.
for _ = 1, 20 do dragFirstHome(board) end
check(onBoard(board) == 20 and board.mLoopListView.ItemTotalCount == 0, 'every piece on the board')
check(App.Logged('Puzzle: solved'), 'the solved line')
App.Call('Demo.Back')
App.RunFrames(2)
check(not PlayerPrefs.HasKey('PuzzleCacheData1'), 'closing a solved puzzle saves nothing')
print('puzzle ok')
