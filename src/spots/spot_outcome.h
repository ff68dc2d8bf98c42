// What became of a spot at one destination, in the words the operator reads in the tooltips
// and the spot journal: sent, skipped, held, refused or failed, followed by the detail. While the last
// word is not said yet, the outcome is open (waiting, held, or failed with a retry to come).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cluster/cluster_session.h"
#include "spots/dx_summit_client.h"
#include "spots/psk_reporter.h"

namespace spotwright {

enum class Destination { PskReporter, DxSummit, DxCluster };
inline constexpr std::size_t kDestinations = 3;
inline constexpr Destination kAllDestinations[] = {Destination::PskReporter, Destination::DxSummit,
                                                   Destination::DxCluster};

// "PSK Reporter", "DX Summit" or "DX cluster".
std::u16string_view DestinationName(Destination destination);

enum class OutcomeWord { Waiting, Sent, Held, Refused, Failed, Skipped, Retrying };
inline constexpr std::size_t kOutcomeWords = 7;

// "waiting", "sent", "held", "refused", "failed", "skipped", "retrying".
std::string_view WordText(OutcomeWord word);

struct Outcome {
  OutcomeWord word = OutcomeWord::Waiting;
  std::string detail;    // ASCII
  bool settled = false;  // no later outcome will follow
  // "sent: HTTP 200"; "retrying in 60 s: could not connect".
  std::string Text() const;
  bool operator==(const Outcome&) const = default;
};

// What one DX Summit request tells of its spot: the cluster took it (any 2xx); it may have
// (the request left, then the answer timed out or the connection broke); it surely did not (no
// connection, a failure before the request left, or "come back later": 429, 503); or the host
// would not take it (any other status, a redirect included, which is never followed).
enum class Arrival { Delivered, MayHaveArrived, SurelyNotArrived, Refused };
Arrival DxSummitArrival(const HttpResult& result);
// Whether a spot that got this answer is tried again: it surely did not arrive, and not for a
// reason that lasts. A certificate that is not trusted will not be trusted ten minutes later.
bool DxSummitWorthRetrying(const HttpResult& result);
// Only a spot that reached the cluster, or may have, makes the same station a repeat.
bool CountsForRepeats(Arrival arrival);

// The reply of the DX Summit host (or the failure of the request): sent when delivered, refused
// when the host would not take it, failed otherwise, each with its reason ("failed: no thread
// for the request" for one that never left for want of a thread).
Outcome DxSummitOutcome(const HttpResult& result);

// Whether a DX Summit row of the journal (its outcome text, as DxSummitOutcome and
// OutcomeAtClose write it, also by earlier versions) says the spot reached the cluster or may
// have: sent, and every failure but those that say the request surely did not leave.
bool JournalOutcomeCountsForRepeats(std::string_view outcome);

// The library's refusal of a station it had on the band within the hour (status 9): its own
// etiquette, a quiet skip, not a fault.
inline constexpr char kPskAlreadyReported[] =
    "already reported within the hour (the library reports a station once an hour on a band)";

// What ReporterSeenCallsign's status says at once. 0 is taken: waiting for what the library
// tells later, or, from a library that tells nothing more, as sent as we can know.
Outcome PskCallOutcome(std::uint32_t status, bool library_tells_outcomes);

// One outcome read from the library; nullopt for a state it does not know.
std::optional<Outcome> PskLibraryOutcome(const ReportOutcome& outcome);

// A DX Summit spot that surely did not arrive and is tried again in `seconds`.
Outcome DxSummitRetryOutcome(const HttpResult& result, std::int64_t seconds);
// The final DX Summit outcome of a spot after `tries` requests; given up (`gave_up_after_minutes`
// not 0) when it surely did not arrive and was no longer news: "sent: HTTP 200 (2nd try)",
// "failed: could not connect (refused or unreachable); gave up after 10 min, 5 tries".
Outcome DxSummitFinalOutcome(const HttpResult& result, int tries,
                             std::int64_t gave_up_after_minutes);

// What the node's session tells of a spot: "sent: confirmed by the node" for its echo,
// "refused: the node said: Sorry, this is a duplicate", "failed: may have arrived: ..." when the
// command left and no word came, "retrying in 30 s: could not connect ..." while the node cannot
// be reached, and "failed: ...; gave up after 10 min" once the spot is no longer news.
Outcome DxClusterOutcome(const ClusterVerdict& verdict);
// Only a spot the node took, or may have, makes the same station a repeat on the cluster.
bool DxClusterCountsForRepeats(ClusterVerdict::Kind kind);
// The same for a DX cluster row of the journal: sent, or may have arrived.
bool DxClusterJournalOutcomeCountsForRepeats(std::string_view outcome);

// The state a still open outcome is written in when Spotwright closes.
Outcome OutcomeAtClose(const Outcome& open);

}  // namespace spotwright
