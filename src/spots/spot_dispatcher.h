// When a spot goes out and to where: fifteen seconds after edCallsign changes, once the callsign
// has stood for five (spots/spot_schedule.h), the station in the fields is reported to the ticked
// destinations and counted. The operator may send the waiting spot at once or stop it.
#pragma once

#include <functional>

#include "core/form.h"
#include "spots/dx_summit_client.h"
#include "spots/psk_reporter.h"
#include "spots/server_hosts.h"
#include "spots/spot.h"
#include "spots/spot_outbox.h"
#include "spots/spot_route.h"
#include "spots/spot_schedule.h"

namespace spotwright {

inline constexpr char16_t kSpotMode[] = u"SSTV";

// edCallsignChange at `now_ms` (a steady clock): the schedule notes the change and the send
// timer ticks until the spot has gone. The 15 s run from the first change since the last spot.
void ArmSpotTimer(Form& form, SpotSchedule& schedule, std::int64_t now_ms);

// What one attempt to send made of the spot.
enum class SpotAttempt {
  Sent,      // made and counted (also when a gate skipped it)
  Disarmed,  // no callsign to spot, or the ledger has closed
  NoNumber,  // the Freq field holds no number: nothing made
  NoBand,    // made, and skipped for a frequency on no band
};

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
SpotAttempt SendSpot(const SpotRoute& route);

// The send timer's tick at `now_ms`: when the schedule says the spot is due, `send` (SendSpot)
// is tried. A spot that found no number, or a frequency on no band, waits for the Freq field to
// change while the same callsign stands and the spot is news; otherwise, or once it is stale,
// nothing waits and the timer stops. What `send` throws goes on, with the schedule kept.
void SpotTick(Form& form, SpotSchedule& schedule, std::int64_t now_ms,
              const std::function<SpotAttempt()>& send);

// "Don't spot": the waiting spot is not sent; a spot still counting down gets the row "skipped:
// by the operator" for each ticked destination and is not counted. One that waits for a
// frequency was journalled already, and only stops waiting. False when no spot waited.
bool DontSpot(Form& form, SpotSchedule& schedule, SpotLedger& ledger);
inline constexpr char kStoppedByOperator[] = "by the operator";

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
