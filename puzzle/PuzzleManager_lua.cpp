/*
 * Publishes the puzzle board to scripts as the class "PuzzleManager" through one chained
 * registration. Some methods are bound directly; others go through lambdas that pass the call on
 * and, where needed, fill in omitted arguments or refuse an empty piece before the board's own
 * code runs. Fields are bound by member pointer, so they name the board's own members rather than
 * separate script state.
 */
#include "core/SingletonLua.h"
#include "engine/render/Camera.h"
#include "engine/asset/Texture.h"
#include "engine/listview/LoopListView2.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "puzzle/PuzzleItem.h"
#include "puzzle/PuzzleManager.h"
#include "puzzle/PuzzleMask.h"
#include "script/Registrar.h"

namespace vantaro {

// The quoted names are what scripts use, so a C++ member can be renamed while its string stays;
// changing a string breaks the scripts that rely on it.
void RegisterPuzzleManagerLua(script::State& state) {
  using engine::PointerEventData;
  using engine::Vector2;
  script::Class<PuzzleManager> c(state, "PuzzleManager");
  c.Base<engine::MonoBehaviour>();
  BindSingleton(c)
      .Method("InitPuzzle",
              [](PuzzleManager& m, int id, engine::Texture* tex, std::optional<std::string> json, engine::Camera* camera,
                 std::function<void()> onComplete, std::optional<bool> rotate) {
                // An omitted rotate flag counts as false. The json argument stays optional, so
                // InitPuzzle can tell a missing string from an empty one. The callback is this
                // lambda's own parameter, hence the move.
                m.InitPuzzle(id, tex, json, camera, std::move(onComplete), rotate.value_or(false));
              })
      .Method("GetUVRect", &PuzzleManager::GetUVRect)
      .Method("OnPuzzleItemBeginDrag", [](PuzzleManager& m, PointerEventData& d) { m.OnPuzzleItemBeginDrag(d); })
      .Method("OnPuzzleItemEndDrag", [](PuzzleManager& m, PointerEventData& d) { m.OnPuzzleItemEndDrag(d); })
      .Method("OnPuzzleItemDrag", [](PuzzleManager& m, PointerEventData& d) { m.OnPuzzleItemDrag(d); })
      .Method("OnPuzzleItemInitializePotentialDrag",
              [](PuzzleManager& m, PointerEventData& d) { m.OnPuzzleItemInitializePotentialDrag(d); })
      .Method("OnPuzzleMoveOutPool",
              [](PuzzleManager& m, std::shared_ptr<PuzzleData> data, const Vector2& offSet) {
                // Throws before the board is touched, so a refused call leaves the puzzle as it
                // was.
                if (!data) throw std::invalid_argument("OnPuzzleMoveOutPool needs a piece record");
                m.OnPuzzleMoveOutPool(data, offSet);
              })
      .Method("OnPuzzleMoveInPool",
              [](PuzzleManager& m, PuzzleItem* item, const Vector2& offSet, const Vector2& mouthPos) {
                if (!item) throw std::invalid_argument("OnPuzzleMoveInPool needs a piece");
                m.OnPuzzleMoveInPool(item, offSet, mouthPos);
              })
      .Method("OnPuzzleMove",
              [](PuzzleManager& m, PuzzleItem* item, std::optional<bool> cpForce) {
                if (!item) throw std::invalid_argument("OnPuzzleMove needs a piece");
                // Leaving out cpForce is the same as passing false.
                m.OnPuzzleMove(item, cpForce.value_or(false));
              })
      .Method("OnPuzzleRotate",
              [](PuzzleManager& m, PuzzleItem* item) {
                // Refused as for the moves, since a rotation needs a concrete piece. CheckComplete
                // below hands even a null piece on to the board.
                if (!item) throw std::invalid_argument("OnPuzzleRotate needs a piece");
                m.OnPuzzleRotate(item);
              })
      .Method("CheckComplete", [](PuzzleManager& m, PuzzleItem* optItem) { m.CheckComplete(optItem); })
      .Method("SaveCurData", &PuzzleManager::SaveCurData)
      .StaticMethod("RotateVector2", &PuzzleManager::RotateVector2)
      .Field("pm", &PuzzleManager::pm)
      .Field("mLoopListView", &PuzzleManager::mLoopListView)
      .Field("puzzleBgTrans", &PuzzleManager::puzzleBgTrans)
      .Field("puzzleItem", &PuzzleManager::puzzleItem)
      .Field("scrollViewTrans", &PuzzleManager::scrollViewTrans)
      .Field("mainTex", &PuzzleManager::mainTex)
      .Field("gridSize", &PuzzleManager::gridSize)
      .Field("curPuzzles", &PuzzleManager::curPuzzles)
      .Field("grids", &PuzzleManager::grids)
      .Field("cam", &PuzzleManager::cam)
      .Field("shadowItem", &PuzzleManager::shadowItem)
      .Field("onDragPuzzleParent", &PuzzleManager::onDragPuzzleParent)
      .Field("isRotate", &PuzzleManager::isRotate);
}

}  // namespace vantaro
