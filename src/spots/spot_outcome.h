// What became of a spot at one destination, in the words the operator reads in the tooltips
// and the spot journal: sent, skipped, held, refused or failed, followed by the detail. While the last
// word is not said yet, the outcome is open (waiting, held, or failed with a retry to come).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "spots/dx_summit_client.h"
#include "spots/psk_reporter.h"

namespace spotwright {

enum class Destination { PskReporter, DxSummit };

// "PSK Reporter" or "DX Summit".
std::u16string_view DestinationName(Destination destination);

enum class OutcomeWord { Waiting, Sent, Held, Refused, Failed, Skipped };

// "waiting", "sent", "held", "refused", "failed", "skipped".
std::string_view WordText(OutcomeWord word);

struct Outcome {
  OutcomeWord word = OutcomeWord::Waiting;
  std::string detail;    // ASCII
  bool settled = false;  // no later outcome will follow
  // "sent: HTTP 200".
  std::string Text() const;
  bool operator==(const Outcome&) const = default;
};

// The reply of the DX Summit host (or the failure of the request): 2xx sent, 4xx refused,
// anything else, or no reply, failed; a request that got no thread "failed: no thread for the
// request".
Outcome DxSummitOutcome(const HttpResult& result);

// What ReporterSeenCallsign's status says at once. 0 is taken: waiting for what the library
// tells later, or, from a library that tells nothing more, as sent as we can know.
Outcome PskCallOutcome(std::uint32_t status, bool library_tells_outcomes);

// One outcome read from the library; nullopt for a state it does not know.
std::optional<Outcome> PskLibraryOutcome(const ReportOutcome& outcome);

// The state a still open outcome is written in when Spotwright closes.
Outcome OutcomeAtClose(const Outcome& open);

}  // namespace spotwright
