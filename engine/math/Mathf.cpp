#include "engine/math/Mathf.h"

#include <cstdio>
#include <stdexcept>

namespace engine {

namespace math_detail {

void ThrowBadIndex(const char* message) { throw std::out_of_range(message); }

std::string FormatFloat(float value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  std::string text(buf, n > 0 ? static_cast<size_t>(n) : 0);
  // A value that rounds to zero reads as "0.00", not "-0.00".
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
    text.erase(0, 1);
  return text;
}

}  // namespace math_detail

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  // A frame without time moves nothing (and must not divide by zero below).
  if (!(deltaTime > 0.0f)) return current;
  // Critically damped spring; the exponential decay is approximated by a rational polynomial.
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never overshoot the original target.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    currentVelocity = 0.0f;
  }
  return output;
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  if (value > (1 << 30)) return 1 << 30;
  unsigned v = static_cast<unsigned>(value) - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 1) return 1;
  int next = NextPowerOfTwo(value);
  if (next == value) return value;
  int prev = next >> 1;
  // On a tie the larger one wins.
  return value - prev < next - value ? prev : next;
}

}  // namespace engine
