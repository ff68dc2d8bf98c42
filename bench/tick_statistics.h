// Summary figures of a set of timings: median, 95th percentile and worst (nearest-rank).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace spotwright::bench {

struct TickStatistics {
  double median = 0;
  double p95 = 0;
  double worst = 0;
};

// The value at rank ceil(fraction * n) of the sorted timings (1-based), the nearest-rank rule.
inline double NearestRank(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

inline TickStatistics Summarise(std::vector<double> timings) {
  std::sort(timings.begin(), timings.end());
  if (timings.empty()) return {};
  return {NearestRank(timings, 0.5), NearestRank(timings, 0.95), timings.back()};
}

}  // namespace spotwright::bench
