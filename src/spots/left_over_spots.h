// At start: the reports and spots the last run left in the outbox (a crash, or a close that could
// not send them) are handed over again while they still mean something, and accounted for in the
// journal otherwise.
// - A PSK Reporter report heard less than an hour ago goes to the library again, with the time it
//   was heard and the station it described then.
// - A DX Summit spot whose request surely never left goes again while it is news (ten minutes
//   from when it first fell due), in its order, through the retries.
// - A DX Summit spot whose request may have left is not sent again (it may have arrived): its row
//   says so, and the repeat guard holds the station as for any spot that may have arrived.
// - Anything older gets one row: "failed: not sent before Spotwright stopped; too old to report
//   now".
// Entries that only get a row leave the outbox before their rows are written; those handed over
// again stay in it, bound to their new numbers, until their outcome is final. Their rows end in
// " (handed over again after Spotwright stopped)" and carry the time the spot was made.
#pragma once

#include <cstdint>
#include <vector>

#include "spots/spot_outbox.h"
#include "spots/spot_route.h"

namespace spotwright {

// A report heard longer ago than this is not sent any more.
inline constexpr std::int64_t kPskReportFreshSeconds = 60 * 60;
inline constexpr char kHandedOverAgainNote[] = " (handed over again after Spotwright stopped)";
inline constexpr char kTooOldOutcome[] =
    "failed: not sent before Spotwright stopped; too old to report now";
inline constexpr char kMayHaveArrivedOutcome[] =
    "failed: may have arrived: its request had left when Spotwright stopped and no answer came; "
    "not sent again";

inline constexpr char kClusterMayHaveArrivedOutcome[] =
    "failed: may have arrived: its command had left when Spotwright stopped and no echo came; "
    "not sent again";

// `entries` as SpotOutbox::Load gave them, oldest first; `now` in seconds since 1970. Called
// through Spotting (spots/spotting.h), which tells its listener after.
void HandOverLeftOvers(const std::vector<OutboxEntry>& entries, std::int64_t now,
                       const SpotRoute& route);

}  // namespace spotwright
