-- The board's script interface on a puzzle screen built by tests/puzzle/PuzzleScriptsTest.cpp; the
-- engine-only script run has no puzzle to test.

local board = PuzzleManager.Instance
check(board ~= nil, 'the screen has a board')

-- Configured fields read and write.
for _, name in ipairs({'pm', 'mLoopListView', 'puzzleBgTrans', 'puzzleItem', 'scrollViewTrans', 'shadowItem',
                       'onDragPuzzleParent'}) do
  local value = board[name]
  check(value ~= nil, name .. ' is configured')
  board[name] = value
  check(board[name] == value, name .. ' writes back')
end
check(board.pm == PuzzleTestHost.Mask(), 'pm is the mask layout')
check(board.cam == nil, 'an overlay canvas needs no camera')
expect_error("PuzzleManager has no member 'isRotat'", function() return board.isRotat end)
expect_error('needs a picture', function() board:InitPuzzle(1, nil, nil, nil, nil, false) end)

local completed = 0
board:InitPuzzle(3, PuzzleTestHost.Picture(64, 112), '{"leftDown":{"x":0.25,"y":0},"rightTop":{"x":0.75,"y":1}}',
                 nil, function() completed = completed + 1 end, false)
check(board.isRotate == false, 'rotation off')
check(board.gridSize == 100, 'cells of 100')
check(board.mainTex.width == 112 and board.mainTex.height == 64, 'the picture turned a quarter')
local cells, centre = 0, nil
for cell, p in pairs(board.grids) do
  cells = cells + 1
  if cell.x == 3 and cell.y == 6 then centre = p end
end
check(cells == 28 and centre == Vector2(350, 650), 'grids')
local empty = 0
for _, list in pairs(board.curPuzzles) do if #list == 0 then empty = empty + 1 end end
check(empty == 28, 'nothing on the board yet')

local uv = board:GetUVRect(Vector2(1, 1), Vector2(0, 0))
check(near(uv.x, 0.25) and near(uv.width, 0.5) and near(uv.height, 1), 'the window (0.25, 0, 0.75, 1)')
check(PuzzleManager.RotateVector2(Vector2(2, 1), 1) == Vector2(-1, 2), 'RotateVector2')
check(PuzzleManager.RotateVector2(Vector2(2, 1), 3) == Vector2(1, -2), 'RotateVector2 three quarters')

-- Pull a piece out of the tray with the finger and drop it on a cell.
local data = PuzzleTestHost.TrayData(0)
local at = PuzzleTestHost.TrayCentre(0)
PuzzleTestHost.Press(at)
PuzzleTestHost.Step()
PuzzleTestHost.MoveTo(at + Vector2(0, 30))
PuzzleTestHost.Step()
PuzzleTestHost.MoveTo(PuzzleTestHost.CellOnScreen(2, 3))
PuzzleTestHost.Step()
PuzzleTestHost.Release()
PuzzleTestHost.Step()
PuzzleTestHost.Settle()
check(PuzzleTestHost.TrayCount() == 27, 'one piece out of the tray')
local item = nil
for cell, list in pairs(board.curPuzzles) do
  if cell.x == 2 and cell.y == 3 then item = list[1] end
end
check(item ~= nil and PuzzleTestHost.Cell(item) == Vector2Int(2, 3), 'the piece lies on (2, 3)')

-- Members the pieces use.
board:OnPuzzleRotate(item)
PuzzleTestHost.Settle()
check(PuzzleTestHost.Rotation(item) == 1, 'OnPuzzleRotate turns a quarter')
board:OnPuzzleMove(item, true)
check(PuzzleTestHost.Cell(item) == Vector2Int(2, 3), 'OnPuzzleMove snaps where it lies')
board:CheckComplete(item)
check(PuzzleTestHost.GroupSize(item) == 0 and completed == 0, 'a lone piece joins nothing')
expect_error('needs a piece', function() board:OnPuzzleMove(nil, false) end)

board:OnPuzzleMoveInPool(item, Vector2(0.5, 0.5), Vector2(2, 100))
check(PuzzleTestHost.TrayCount() == 28 and PuzzleTestHost.InTray(item), 'OnPuzzleMoveInPool: back at index 0')
check(PuzzleTestHost.TrayData(0) == data, 'the same record')
board:OnPuzzleMoveOutPool(PuzzleTestHost.TrayData(0), Vector2(0.5, 0.5))
check(PuzzleTestHost.TrayCount() == 27 and PuzzleTestHost.Dragging(item), 'OnPuzzleMoveOutPool: under the finger')
expect_error('needs a piece record', function() board:OnPuzzleMoveOutPool(nil, Vector2(0, 0)) end)

-- The four forwarders drive the tray's scroll area.
local content = PuzzleTestHost.Content()
local x0 = content.anchoredPosition.x
local e = PointerEventData()
e.position = Vector2(960, 100)
e.pressPosition = e.position
board:OnPuzzleItemInitializePotentialDrag(e)
board:OnPuzzleItemBeginDrag(e)
e.position = Vector2(860, 100)
board:OnPuzzleItemDrag(e)
board:OnPuzzleItemEndDrag(e)
check(near(content.anchoredPosition.x, x0 - 100, 1e-3), 'the tray scrolled with the forwarded drag')

-- Saving from a script.
board:SaveCurData()
check(string.find(PuzzleTestHost.Prefs('PuzzleCacheData3'), '{"ps":[', 1, true) == 1, 'SaveCurData writes the key')
check(completed == 0, 'not solved')

-- The remaining fields write.
board.gridSize = 100
board.isRotate = true
check(board.isRotate, 'isRotate writes')
local tex = board.mainTex
board.mainTex = tex
check(board.mainTex == tex, 'mainTex writes')
board.grids = board.grids
board.curPuzzles = board.curPuzzles
board.cam = nil

-- It and a neighbour of its home (still in the tray) laid on their own cells unrotated, with no
-- check run: the check joins them, and one group of two is no solution. The board is 4 wide.
local home = PuzzleTestHost.Home(item)
local dx = home.x < 3 and 1 or -1
local other = PuzzleTestHost.ItemAt(home.x + dx, home.y)
check(PuzzleTestHost.InTray(other), 'the neighbour is in the tray')
PuzzleTestHost.Place(item, home.x, home.y, 0)
PuzzleTestHost.Place(other, home.x + dx, home.y, 0)
check(PuzzleTestHost.GroupSize(item) == 0, 'nothing joined before the check')
board:CheckComplete(nil)
check(PuzzleTestHost.GroupSize(item) == 2 and PuzzleTestHost.GroupSize(other) == 2, 'CheckComplete joins them')
check(completed == 0, 'two pieces of 28 are no solution')
