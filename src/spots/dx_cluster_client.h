// The DX cluster node as the spots see it: a destination that is on while a node is set, and takes
// each spot by its number in the ledger. What the node's session tells of it comes back through
// the window's tasks (windows/spot_outcome_watch_win.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cluster/cluster_session.h"
#include "spots/spot.h"

namespace spotwright {

class DxClusterClient {
 public:
  virtual ~DxClusterClient() = default;
  // A node is set ([Cluster] Node): every spot goes to it too.
  virtual bool On() const = 0;
  // Hands spot `number` to the session; `first_due` in seconds since 1970 (news for ten minutes
  // from then). False when its command cannot be written (no callsign the command takes, or a
  // frequency it cannot write).
  virtual bool SendSpot(const Spot& spot, std::uint64_t number, std::int64_t first_due) = 0;
  // Spot `number`'s command was written ahead as leaving (the outbox): it may go now.
  virtual void MayLeave(std::uint64_t number) = 0;
};

// The session's entry for a spot: the DX command with `comment`, and the echo that confirms it
// (My Call's callsign proper as spotter, the station, the frequency in tenths of a kilohertz).
std::optional<ClusterSpot> ClusterSpotOf(const Spot& spot, std::uint64_t number,
                                         std::int64_t first_due, std::string_view comment);

}  // namespace spotwright
