// When a spot goes out and to where: fifteen seconds after edCallsign changes, the station in
// the fields is reported to the ticked destinations and counted.
#pragma once

#include "core/form.h"
#include "spots/dx_summit_client.h"
#include "spots/psk_reporter.h"
#include "spots/server_hosts.h"
#include "spots/spot.h"
#include "spots/spot_outbox.h"
#include "spots/spot_route.h"

namespace spotwright {

inline constexpr char16_t kSpotMode[] = u"SSTV";

// edCallsignChange: arms the send timer. An armed timer keeps its time, so the 15 s run from
// the first change since the last spot.
void ArmSpotTimer(Form& form);

// SendSpotTimerTimer: sends the spot for the present fields to each ticked destination that
// `checks` lets it go to, counts it and disarms the timer. A callsign shorter than 3 characters
// only disarms. A frequency that is not a number sends nothing and leaves the timer armed, so
// the attempt repeats; it throws UserError the first time for that callsign and frequency text
// only, so the operator sees one box, not one every 15 s. The spot and each ticked destination
// are entered in the ledger: the outcome of what went out is followed, a skip is written at once
// with its reason. Once the ledger has closed (the close wrote its last rows), nothing is sent:
// a request that leaves always has its row. What goes to a destination is written to the outbox
// first (its ledger key bound to it once the destination took it). Called through Spotting
// (spots/spotting.h), which tells its listener after.
void SendSpot(const SpotRoute& route);

// The outbox entry of a spot about to go to `destination`, made at `now`, with the spot's own
// station (a PSK Reporter report that goes with the station last described gets that one
// instead).
OutboxEntry OutboxEntryOf(const Spot& spot, Destination destination, std::int64_t now,
                          const std::string& note);

// "Spot again", from the spot history: `spot` goes to `destination` only, at once, and counts
// as a spot made. Every gate decides as for any spot, except DX Summit's repeat guard (the
// operator was asked about a repeat first); a spot a gate holds back is journalled as skipped,
// with its reason. Nothing once the ledger has closed. Called through Spotting too.
void SpotAgain(const Spot& spot, Destination destination, const SpotRoute& route);

// The two destinations of one spot. Each takes the spot as it is and changes nothing in it, so
// what one gets does not depend on whether the other went first.
SeenCallsignResult ReportToPskReporter(const Spot& spot, PskReporter& reporter);
// False when the request waits behind earlier ones still out.
bool ReportToDxSummit(const Spot& spot, DxSummitClient& dx_summit, const ServerHosts& hosts,
                      std::uint64_t number);

}  // namespace spotwright
