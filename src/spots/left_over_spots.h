// At start: the reports and spots the last run left in the outbox (a crash, or a close that could
// not send them) are handed over again while they still mean something, and accounted for in the
// journal otherwise. Every gate decides as it is set now (the callsign check, NeverSpot, the own
// call, the bands, DX Summit's repeat guard), as for a spot made now.
// - A PSK Reporter report heard less than an hour ago goes to the library again, with the time it
//   was heard and the station it described then.
// - A DX Summit spot whose request surely never left goes again while it is news (ten minutes
//   from when it first fell due), in its order, through the retries.
// - A DX Summit spot whose request may have left is not sent again (it may have arrived): its row
//   says so, and the repeat guard holds the station as for any spot that may have arrived.
// - An entry made under another My Call than today's is not sent: it would speak for a station
//   that is not the one at the radio now. A time later than now (beyond a little slack: a clock
//   set back, a damaged file) is too old, as is anything older than the above; neither is sent.
// - Once the file was found read-only nothing is sent again: it could not be taken out of the
//   outbox once sent, and would go again at every start.
// - At most an hour of reports and ten minutes of DX Summit spots go again (one every 15 s);
//   those past them are journalled, not sent.
// Entries that only get a row leave the outbox before their rows are written, in one rewrite
// with the marks of the DX Summit spots about to go; those handed over again stay in it, bound
// to their new numbers, until their outcome is final. Their rows end in " (handed over again
// after Spotwright stopped)" and carry the time the spot was made. Lines of the file that could
// not be read get a row each (up to a few, then one for the rest), and so do the entries past
// the most the outbox reads.
#pragma once

#include <cstdint>
#include <string_view>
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
// A time up to this much later than now is taken as now (clocks differ a little).
inline constexpr std::int64_t kClockSlackSeconds = 5 * 60;
// The most handed over again at one start: an hour of reports, ten minutes of cluster spots.
inline constexpr std::size_t kMostPskReportsAgain = 240;
inline constexpr std::size_t kMostDxSummitSpotsAgain = 40;
// Lines that could not be read get a row each up to this many, then one row for the rest.
inline constexpr std::size_t kMostUnreadableLineRows = 10;

inline constexpr char kClusterMayHaveArrivedOutcome[] =
    "failed: may have arrived: its command had left when Spotwright stopped and no echo came; "
    "not sent again";

// `entries` as SpotOutbox::Load gave them, oldest first; `now` in seconds since 1970; `my_call`
// is My Call as this run starts with it. Called through Spotting (spots/spotting.h), which tells
// its listener after.
void HandOverLeftOvers(const std::vector<OutboxEntry>& entries, std::int64_t now,
                       const SpotRoute& route, std::u16string_view my_call);

}  // namespace spotwright
