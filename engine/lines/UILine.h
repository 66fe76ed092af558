#pragma once
// UILine: a 2D line as a UI object. It sits in a RectTransform and draws a Polyline whose points
// are in that rectangle's local space, so moving or scaling the object moves the line. Copies
// made with Instantiate start from the configured width, point count and colour with a line of
// their own. As a Graphic it takes pointer hits over its rectangle unless raycastTarget is off.
#include <memory>
#include <vector>

#include "engine/lines/Polyline.h"
#include "engine/ui/Graphic.h"

namespace engine {

class UILine : public Graphic {
 public:
  std::string typeName() const override { return "UILine"; }
  static void DeclareFields(FieldList<UILine>& f);

  // The configuration the line starts from (read when the line is first used).
  float lineWidth = 2.0f;
  int pointCount = 2;
  LineType lineType = LineType::Continuous;

  // The line (made on first use); the same one for the component's life.
  Polyline& line() { return *sharedLine(); }
  const std::shared_ptr<Polyline>& sharedLine();
  // What the canvas shows this frame: the line's drawn segments in world space of the canvas,
  // none while the object is inactive, the component disabled or the line hidden.
  std::vector<LineSegment> CanvasSegments();

  void OnDestroy() override;

 private:
  std::shared_ptr<Polyline> line_;
};

void RegisterLineComponents();

}  // namespace engine
