/*
 * Builds the session's entry for a spot, or nothing when a callsign is missing or no command can
 * be made.
 */
#include "spots/dx_cluster_client.h"

#include <cmath>

#include "cluster/cluster_command.h"

namespace spotwright {

std::optional<ClusterSpot> ClusterSpotOf(const Spot& spot, std::uint64_t number,
                                         std::int64_t first_due, std::string_view comment) {
  if (!spot.heard_call || !spot.my_base) return std::nullopt;
  auto command = DxCommand(spot.hertz, *spot.heard_call, comment);
  if (!command) return std::nullopt;
  ClusterSpot entry;
  entry.id = number;
  entry.command = std::move(*command);
  // Hertz to tenths of a kilohertz: 14025000 becomes 140250.
  entry.echo = {*spot.my_base, *spot.heard_call, std::llround(spot.hertz / 100)};
  // Seconds to milliseconds: 5 becomes 5000.
  entry.first_due_ms = first_due * 1000;
  return entry;
}

}  // namespace spotwright
