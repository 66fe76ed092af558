/*
 * Builds the flip as one tween sequence, whose steps run in the order they are appended, and keeps
 * it so that OnDestroy can stop it.
 */
#include "widgets/FlipAnimation.h"

#include "engine/object/GameObject.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

namespace vantaro {


void FlipAnimation::DeclareFields(engine::FieldList<FlipAnimation>& f) { f("duration", &FlipAnimation::duration); }

void FlipAnimation::Play(Done FlipCompleteCallBack, Done AllCompleteCallBack, float delay) {
  auto s = engine::Tweens::Sequence();
  s->AppendInterval(delay);
  // Each half takes `duration`, so the default 0.3 gives 0.6 seconds after the delay.
  auto narrow = engine::DOScaleX(transform(), 0.0f, duration);
  narrow->SetEase(engine::Ease::InQuad);
  s->Append(narrow);
  // The lambda holds its own copy, since the parameter is gone when the step runs.
  if (FlipCompleteCallBack) s->AppendCallback([FlipCompleteCallBack] { FlipCompleteCallBack(); });
  auto widen = engine::DOScaleX(transform(), 1.0f, duration);
  widen->SetEase(engine::Ease::OutQuad);
  s->Append(widen);
  if (AllCompleteCallBack) s->AppendCallback([AllCompleteCallBack] { AllCompleteCallBack(); });
  sequence = s;
}

void FlipAnimation::OnDestroy() {
  if (sequence) sequence->Kill(false);
  sequence.reset();
}

}  // namespace vantaro
