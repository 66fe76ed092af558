#pragma once
// Easing curves: map the linear progress t (0..1) of a tween to the progress of its value. Every
// curve gives exactly 0 at t = 0 and exactly 1 at t = 1, so a tween lands on its end value.
namespace engine {

enum class Ease {
  Unset = 0,  // the tween takes the default ease
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

// The ease a tween uses when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress for t in 0..1 (t outside is clamped). `overshoot` is the Back curves' reach
// (1.70158 gives the usual 10 % overshoot).
float EaseValue(Ease ease, float t, float overshoot = 1.70158f);

}  // namespace engine
