#pragma once
// What every benchmark program reports: the median of its samples and one figure line each,
//   figure <name>: <value> <unit>, baseline <value>, ratio <r>, target <t>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// Medians of the measured and the baseline samples, printed with `decimals` decimals.
inline void PrintFigure(const char* name, const std::vector<double>& measured, const std::vector<double>& baseline,
                        const char* unit, double target, int decimals = 1) {
  const double value = Median(measured);
  const double base = Median(baseline);
  std::printf("figure %s: %.*f %s, baseline %.*f, ratio %.2f, target %g\n", name, decimals, value, unit, decimals,
              base, base > 0 ? value / base : 0.0, target);
}

}  // namespace bench
