// Runs tests/lua/puzzle_*.lua through the real bindings (engine and puzzle) on a puzzle screen built
// by the fixture; PuzzleTestHost gives the scripts the frames, the pointer and a look at what the
// board's members did.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/register_lua.h"
#include "tests/support/LuaChecks.h"
#include "PuzzleFixture.h"
#include "puzzle/register_lua.h"
#include "script/Lua.h"

namespace puzzletest {
namespace {

namespace fs = std::filesystem;

// Each test builds a board, registers the engine and puzzle classes plus a host class in a fresh
// Lua state, loads the shared checks and then runs one script. The host's functions mostly reach
// into the fixture, so a script drives and inspects the very board that the fixture built. Run
// keeps a strict order: the classes and the prelude have to be in place before the script, which
// shares their globals. A script that fails hands its message back, and that fails the C++ test.
constexpr const char* kPrelude = testsupport::kLuaChecks;

// An empty tag that gives the host class a C++ type to register under; the functions are all
// static, so scripts need no instance.
struct PuzzleTestHost {};

class PuzzleScript : public PuzzleScreen {
 protected:
  // The state is local to the call, so the lambdas that capture the fixture cannot outlive it.
  void Run(const std::string& file, int col = 4, int row = 7) {
    Build(col, row);
    script::State state;
    engine::InstallEngine();
    engine::RegisterEngineLua(state);
    vantaro::RegisterPuzzleLua(state);
    script::Class<PuzzleTestHost>(state, "PuzzleTestHost")
        .StaticMethod("Step", [this](std::optional<double> s) { Step(s.value_or(kFrame)); })
        .StaticMethod("Settle", [this] { Settle(); })
        .StaticMethod("Press", [this](const Vector2& at) { pointer().Press(at); })
        .StaticMethod("MoveTo", [this](const Vector2& at) { pointer().MoveTo(at); })
        .StaticMethod("Release", [this] { pointer().Release(); })
        .StaticMethod("Picture", [](int w, int h) { return Picture(w, h); })
        .StaticMethod("Mask", [this] { return mask; })
        .StaticMethod("Outline", [this](int i) { return outlines.at(static_cast<size_t>(i)); })
        .StaticMethod("CellOnScreen", [this](int x, int y) { return CellOnScreen({x, y}); })
        .StaticMethod("TrayCentre", [this](int i) { return Centre(TrayItem(i)->rectTrans.get()); })
        .StaticMethod("TrayData", [this](int i) { return manager->puzzleDatas.at(static_cast<size_t>(i)); })
        .StaticMethod("TrayCount", [this] { return static_cast<int>(manager->puzzleDatas.size()); })
        .StaticMethod("ItemAt", [this](int x, int y) { return Piece({x, y}); })
        .StaticMethod("Home", [](PuzzleItem* p) { return p->data->oriPos; })
        .StaticMethod("HomeOf", [](const std::shared_ptr<vantaro::PuzzleData>& d) { return d->oriPos; })
        .StaticMethod("Cell", [](PuzzleItem* p) { return p->data->curPos; })
        .StaticMethod("Rotation", [](PuzzleItem* p) { return p->data->rotation; })
        // Lays a piece (out of the tray if it is there) on a cell with a rotation, as a restored
        // game would, and runs no check.
        .StaticMethod("Place",
                      [this](PuzzleItem* p, int x, int y, int rotation) {
                        // Leaving the tray takes the flag, the list entry and the active state
                        // together. With the list entry left in, TrayCount would still count the
                        // piece.
                        if (p->data->isInPool) {
                          p->data->isInPool = false;
                          std::erase(manager->puzzleDatas, p->data);
                          p->gameObject()->SetActive(true);
                        }
                        p->SetPivot();
                        p->rectTrans->SetAnchoredPosition(manager->grids.at(Vector2Int(x, y)));
                        // Sweeps every cell, not just the piece's last one, so placing a piece
                        // again never lists it twice.
                        for (auto& [cell, list] : manager->curPuzzles)
                          std::erase_if(list, [p](const engine::Ref<PuzzleItem>& r) { return r.get() == p; });
                        p->data->curPos = Vector2Int(x, y);
                        p->data->rotation = rotation;
                        // A cell maps to a list, so pieces can share it; the latest goes to the
                        // back.
                        manager->curPuzzles[p->data->curPos].emplace_back(p);
                      })
        .StaticMethod("GroupSize", [](PuzzleItem* p) { return p->cp ? static_cast<int>(p->cp->items.size()) : 0; })
        .StaticMethod("Dragging", [](PuzzleItem* p) { return p->isDraging; })
        .StaticMethod("InTray", [](PuzzleItem* p) { return p->data->isInPool; })
        .StaticMethod("Content", [this] { return content; })
        .StaticMethod("Prefs", [](const std::string& key) { return engine::PlayerPrefs::GetString(key); })
        .StaticMethod("LogContains", [this](const std::string& text) { return log().Contains(text); });
    state.DoString(kPrelude, "=prelude");
    // Starts from the source directory, so the working directory does not matter.
    const auto error = testsupport::RunLuaFile(state, fs::path(VANTARO_SOURCE_DIR) / "tests" / "lua" / file, "@" + file);
    // The message is built only when the check fails, so error is not dereferenced while empty.
    EXPECT_FALSE(error.has_value()) << *error;
  }
};

TEST_F(PuzzleScript, Board) { Run("puzzle_board.lua"); }
// Two columns by one row, so the script has just two cells to solve.
TEST_F(PuzzleScript, Solve) { Run("puzzle_solve.lua", 2, 1); }
TEST_F(PuzzleScript, CompletionDestroysTheBoard) { Run("puzzle_reentry.lua", 2, 1); }
TEST_F(PuzzleScript, MaskImgHelper) { Run("puzzle_maskimg.lua"); }

}  // namespace
}  // namespace puzzletest
