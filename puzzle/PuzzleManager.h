#pragma once
// PuzzleManager: the controller of one jigsaw puzzle. It turns the picture a quarter turn, cuts it
// into col x row pieces along the mask layout, lays a grid of square cells over the board, fills
// the tray, and routes every move of the pieces: out of the tray, back into it, snapping, rotating,
// joining neighbours into groups and detecting the solved state. Progress is saved in the stored
// settings under "PuzzleCacheData" + puzzleId (PuzzleCache.cpp). One board lays out one puzzle.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/json/Fields.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/object/Ref.h"
#include "engine/asset/Texture.h"
#include "engine/asset/Texture2D.h"
#include "engine/listview/LoopListView2.h"
#include "engine/render/Camera.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "puzzle/PuzzleData.h"

namespace engine {
class Camera;
class LoopListView2;
class LoopListViewItem2;
class PointerEventData;
class RawImage;
class RectTransform;
class Texture;
class Texture2D;
}  // namespace engine

namespace vantaro {

class CompletePuzzle;
class PuzzleItem;
class PuzzleMask;

// Cells order row by row from the bottom, then by column: the iteration order of the cell maps.
struct CellOrder {
  bool operator()(const engine::Vector2Int& a, const engine::Vector2Int& b) const {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  }
};

class PuzzleManager : public MonoSingleton<PuzzleManager> {
 public:
  static constexpr std::string_view kClassName = "PuzzleManager";
  std::string typeName() const override { return "PuzzleManager"; }
  static void DeclareFields(engine::FieldList<PuzzleManager>& f);

  // Configured on the board's object.
  engine::Ref<PuzzleMask> pm;
  engine::Ref<engine::LoopListView2> mLoopListView;
  engine::Ref<engine::RectTransform> puzzleBgTrans;
  engine::Ref<PuzzleItem> puzzleItem;
  engine::Ref<engine::RectTransform> scrollViewTrans;
  engine::Ref<engine::RawImage> shadowItem;
  engine::Ref<engine::RectTransform> onDragPuzzleParent;

  // Set by InitPuzzle or kept while playing.
  engine::Ref<engine::Texture> mainTex;
  static inline float animTime = 0.1f;
  engine::Rect oriTexRect{0, 0, 1, 1};
  std::vector<PuzzleDataPtr> puzzleDatas;
  float gridSize = 0.0f;
  int col = 0;
  int row = 0;
  std::map<engine::Vector2Int, engine::Ref<PuzzleItem>, CellOrder> puzzles;
  std::map<engine::Vector2Int, std::vector<engine::Ref<PuzzleItem>>, CellOrder> curPuzzles;
  std::map<engine::Vector2Int, engine::Vector2, CellOrder> grids;
  std::vector<Link> links;
  std::vector<std::shared_ptr<CompletePuzzle>> completePuzzles;
  engine::Ref<engine::Camera> cam;
  std::function<void()> onPuzzleComplete;
  int puzzleId = 0;
  bool isAllComplete = false;
  bool isRotate = false;

  void InitPuzzle(int id, engine::Texture* tex, const std::optional<std::string>& jsonOriTexData,
                  engine::Camera* _camera, std::function<void()> _onPuzzleComplete, bool _isRotate);
  // A new picture: `tex` turned a quarter turn clockwise (read through a render texture copy).
  static engine::Texture2D* RotateTex(const engine::Texture* tex);
  void GameStart();
  engine::Rect GetUVRect(const engine::Vector2& maskSize, const engine::Vector2& maskPos) const;
  engine::LoopListViewItem2* OnGetItemByIndex(engine::LoopListView2* listView, int index);

  void OnPuzzleItemBeginDrag(engine::PointerEventData& data);
  void OnPuzzleItemDrag(engine::PointerEventData& data);
  void OnPuzzleItemEndDrag(engine::PointerEventData& data);
  void OnPuzzleItemInitializePotentialDrag(engine::PointerEventData& data);

  void OnPuzzleMoveOutPool(const PuzzleDataPtr& data, const engine::Vector2& offSet);
  void OnPuzzleMoveInPool(PuzzleItem* item, const engine::Vector2& offSet, const engine::Vector2& mouthPos);
  void OnPuzzleMove(PuzzleItem* item, bool cpForce);
  void OnPuzzleRotate(PuzzleItem* item);
  void CheckComplete(PuzzleItem* optItem);
  void CheckCp(PuzzleItem* p1, PuzzleItem* p2);
  engine::Vector2Int GetNearestGrid(const engine::Vector2& pos) const;
  static engine::Vector2 RotateVector2(const engine::Vector2& v, int r);

  // Progress in the stored settings (PuzzleCache.cpp).
  void SaveCurData();
  void LoadCache();
  std::string CacheKey() const { return "PuzzleCacheData" + std::to_string(puzzleId); }

  // Helpers for the pieces and groups.
  bool HasCell(const engine::Vector2Int& c) const { return curPuzzles.count(c) != 0; }
  void RemoveFromCell(PuzzleItem* item);
  void AddToCell(PuzzleItem* item, const engine::Vector2Int& c);
  engine::Vector2 Grid(const engine::Vector2Int& c) const;

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  // The turned picture this board made, released with it.
  engine::Ref<engine::Texture2D> ownTex_;
  void TakeOutOfTray(const PuzzleDataPtr& data);
  void Forward(void (engine::LoopListView2::*handler)(engine::PointerEventData&), engine::PointerEventData& data);
};

}  // namespace vantaro
