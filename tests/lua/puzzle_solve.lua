-- A two-piece puzzle solved with the finger; the script's completion callback runs once and the
-- saved progress is gone (run by tests/puzzle/PuzzleScriptsTest.cpp on a 2 x 1 board).

local board = PuzzleManager.Instance
local calls = 0
board:InitPuzzle(12, PuzzleTestHost.Picture(16, 8), nil, nil, function() calls = calls + 1 end, false)
board:SaveCurData()
check(PuzzleTestHost.Prefs('PuzzleCacheData12') == '{"ps":[]}', 'an untouched puzzle saves an empty list')

local function pull()
  local home = PuzzleTestHost.HomeOf(PuzzleTestHost.TrayData(0))
  local at = PuzzleTestHost.TrayCentre(0)
  PuzzleTestHost.Press(at)
  PuzzleTestHost.Step()
  PuzzleTestHost.MoveTo(at + Vector2(0, 30))
  PuzzleTestHost.Step()
  PuzzleTestHost.MoveTo(PuzzleTestHost.CellOnScreen(home.x, home.y))
  PuzzleTestHost.Step()
  PuzzleTestHost.Release()
  PuzzleTestHost.Step()
  PuzzleTestHost.Settle()
end

pull()
check(calls == 0, 'one piece is no solution')
board:SaveCurData()
check(string.find(PuzzleTestHost.Prefs('PuzzleCacheData12'), '"other":null', 1, true) ~= nil, 'a loose piece saved')
pull()
check(calls == 1, 'solved once')
check(PuzzleTestHost.Prefs('PuzzleCacheData12') == '', 'the saved progress is deleted')
board:SaveCurData()
check(PuzzleTestHost.Prefs('PuzzleCacheData12') == '', 'a solved board saves nothing')
