/*
 * Builds a 2D Polyline from the component's settings on first use and, when the canvas asks, maps
 * its drawn segments from local to world space.
 */
#include "engine/lines/UILine.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UILine::DeclareFields(FieldList<UILine>& f) {
  f.Inherit<Graphic>();
  f("lineWidth", &UILine::lineWidth)("pointCount", &UILine::pointCount)("lineType", &UILine::lineType);
}

const std::shared_ptr<Polyline>& UILine::sharedLine() {
  // Settings are read only here; later changes to width, count, type, colour or layer must be made
  // on the line itself.
  if (!line_) {
    line_ = std::make_shared<Polyline>(gameObject() ? gameObject()->name() : std::string("UILine"),
                                       std::vector<Vector2>(static_cast<size_t>(std::max(0, pointCount))), lineWidth,
                                       lineType);
    line_->layer = gameObject() ? gameObject()->layer() : 0;
    line_->SetColor(color);
  }
  return line_;
}

std::vector<LineSegment> UILine::CanvasSegments() {
  std::vector<LineSegment> out;
  // Tests line_ directly, so asking for segments does not create a line.
  if (!line_ || !isActiveAndEnabled()) return out;
  const Transform* t = transform();
  for (const LineSegment& s : line_->DrawnSegments())
    out.push_back({t->TransformPoint(s.start), t->TransformPoint(s.end), s.color});
  return out;
}

void UILine::OnDestroy() { Polyline::Destroy(line_); }

void RegisterLineComponents() { ComponentRegistry::Register<UILine>(); }

}  // namespace engine
