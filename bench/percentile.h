// The one statistic the measurements report: a value at a share of the way through a sorted
// sample (0.5 is the median, 1.0 the largest).
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace bench {

// -1 for an empty sample.
inline double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * values.size()));
  return values[index];
}

inline double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

}  // namespace bench
