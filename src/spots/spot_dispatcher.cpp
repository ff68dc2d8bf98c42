/*
 * Takes a spot from the form's fields or from the history and hands it to PSK Reporter, DX Summit
 * or both. SendSpot and SpotAgain first get a number from the ledger, then pass the spot on with a
 * Route and the verdict of the checks. For a spot that is not skipped, the outbox entry is written
 * before the request is made, and the ledger follows the outcome from there. SendSpot also looks
 * after the timer and the memory of a bad frequency.
 */
#include "spots/spot_dispatcher.h"

#include <optional>
#include <string>

#include "core/program_identity.h"
#include "core/text.h"
#include "core/user_error.h"
#include "spots/spot.h"
#include "spots/web_requests.h"

namespace spotwright {

namespace {

constexpr std::size_t kShortestCallsign = 3;

// What one spot needs on its way to a destination besides the spot itself.
struct Route {
  std::uint64_t number = 0;  // the spot's number in the ledger
  std::int64_t made_at = 0;
  // A reference to the caller's local string, so a Route must not outlive the call that built it.
  const std::string& note;
  SpotLedger& ledger;
  SpotOutbox* outbox = nullptr;  // none: nothing is written ahead
};

void ToPskReporter(const Spot& spot, const Route& route, const SkipReason& skip,
                   PskReporter& reporter) {
  if (skip) {
    route.ledger.Skipped(route.number, Destination::PskReporter, *skip);
    return;
  }
  std::optional<std::uint64_t> entry;
  if (route.outbox) {
    // The report goes with the station it describes, or the one last described.
    const bool ours = spot.describes_our_station;
    entry = route.outbox->Add(OutboxEntryOf(
        spot, Destination::PskReporter, route.made_at, ours ? spot.my_call : reporter.LocalCall(),
        ours ? spot.my_grid : reporter.LocalGrid(), route.note));
  }
  const SeenCallsignResult result = ReportToPskReporter(spot, reporter);
  // The report number exists only after the library has been called, so binding comes after
  // sending here. It still comes before PskReportMade, which passes that same number to the
  // ledger's change callback.
  if (entry) route.outbox->Bind(*entry, Destination::PskReporter, result.report);
  route.ledger.PskReportMade(route.number, result, reporter.CanReadOutcomes());
}

void ToDxSummit(const Spot& spot, const Route& route, const SkipReason& skip,
                DxSummitClient& dx_summit, const ServerHosts& hosts, SpotChecks& checks) {
  if (skip) {
    route.ledger.Skipped(route.number, Destination::DxSummit, *skip);
    return;
  }
  if (route.outbox) {
    // The local call and grid stay empty because OutboxEntryOf takes them from the spot for this
    // destination.
    const std::uint64_t entry = route.outbox->Add(
        OutboxEntryOf(spot, Destination::DxSummit, route.made_at, {}, {}, route.note));
    route.outbox->Bind(entry, Destination::DxSummit, route.number);
  }
  // The outcome must be opened before DxSummitRequestWaits can change it: the ledger ignores a
  // change to a key that is not open.
  route.ledger.DxSummitRequestMade(route.number);
  if (!ReportToDxSummit(spot, dx_summit, hosts, route.number)) {
    route.ledger.DxSummitRequestWaits(route.number);
  }
  // Skipped spots have returned above, so they do not renew the guard's hold on the station.
  checks.SentToDxSummit(spot, route.number);
}

// Counts a spot once, whether it went to two destinations, to one or was skipped.
void CountSpot(Form& form, ProgramState& state) {
  state.SpotCount += 1;
  form.SetSpotCountText(Ascii(std::to_string(state.SpotCount)));
}

}  // namespace

SeenCallsignResult ReportToPskReporter(const Spot& spot, PskReporter& reporter) {
  // Without My Call, My Grid and the callsign the local record stays as last set (none at all
  // until then).
  if (spot.describes_our_station) {
    reporter.SetLocalInformation(spot.my_call, spot.my_grid, kProgramId, kProgramVersion);
  }
  const SeenCallsignResult result =
      reporter.SendSeenCallsign(spot.callsign, kSpotMode, spot.frequency_hertz, kSeenAutomatically);
  reporter.Tickle();
  return result;
}

// The ledger's number for the spot travels as the request's number; the ledger and the checks both
// file the request under it.
bool ReportToDxSummit(const Spot& spot, DxSummitClient& dx_summit, const ServerHosts& hosts,
                      std::uint64_t number) {
  return dx_summit.SendSpot(
      DxSummitSpotAddress(hosts.dx_summit, spot.my_call, spot.callsign, spot.frequency_kilohertz),
      number);
}

void ArmSpotTimer(Form& form) { form.EnableTimer(Timer::SendSpot, true); }

OutboxEntry OutboxEntryOf(const Spot& spot, Destination destination, std::int64_t now,
                          std::u16string_view local_call, std::u16string_view local_grid,
                          const std::string& note) {
  OutboxEntry entry;
  entry.destination = destination;
  // The callers here pass the ledger's time for the spot, so the entry and the journal row agree
  // on when it was made.
  entry.heard_at = now;
  entry.first_due = now;
  entry.callsign = spot.callsign;
  entry.frequency_hertz = spot.frequency_hertz;
  entry.frequency_khz = spot.frequency_kilohertz;
  entry.my_call = destination == Destination::PskReporter ? local_call : spot.my_call;
  entry.my_grid = destination == Destination::PskReporter ? local_grid : spot.my_grid;
  entry.note = note;
  return entry;
}

void SendSpot(Form& form, ProgramState& state, PskReporter& reporter, DxSummitClient& dx_summit,
              const ServerHosts& hosts, SpotChecks& checks, SpotLedger& ledger,
              SpotOutbox* outbox) {
  if (ledger.closed()) {
    form.EnableTimer(Timer::SendSpot, false);
    return;
  }
  if (form.EditText(Edit::Callsign).size() < kShortestCallsign) {
    checks.FrequencyRead();  // no spot waits for a frequency any more
  } else {
    Spot spot;
    try {
      spot = ReadSpot(form);
    } catch (const UserError&) {
      if (checks.FirstBadFrequency(Trim(form.EditText(Edit::Callsign)),
                                   Trim(form.EditText(Edit::Freq)))) {
        // Leaving by this throw or the return below passes over the last line of the method, which
        // would disarm the timer.
        throw;
      }
      return;  // told already; the timer stays armed for the next try
    }
    checks.FrequencyRead();
    state.FrequencyValue = spot.hertz;
    const std::string note = GatesOffNote(spot, checks.settings());
    // The number comes before the destinations are looked at, so a spot sent to both has one
    // number and one time.
    const std::uint64_t number = ledger.BeginSpot(spot, note);
    const Route route{number, ledger.MadeAt(number), note, ledger, outbox};
    if (form.IsChecked(CheckBox::PskReporter)) {
      ToPskReporter(spot, route, checks.ForPskReporter(spot), reporter);
    }
    if (form.IsChecked(CheckBox::DxSummit)) {
      // The repeat guard is asked before ToDxSummit enters this spot in it; the other way round
      // the spot would meet its own entry.
      ToDxSummit(spot, route, checks.ForDxSummit(spot), dx_summit, hosts, checks);
      // Done for a skipped spot too: 14230000 hertz leaves 14230.
      state.FrequencyValue = spot.hertz / 1000;  // the working value ends in kilohertz
    }
    CountSpot(form, state);
  }
  form.EnableTimer(Timer::SendSpot, false);
}

void SpotAgain(const Spot& spot, Destination destination, Form& form, ProgramState& state,
               PskReporter& reporter, DxSummitClient& dx_summit, const ServerHosts& hosts,
               SpotChecks& checks, SpotLedger& ledger, SpotOutbox* outbox) {
  if (ledger.closed()) return;
  const std::string note = GatesOffNote(spot, checks.settings());
  const std::uint64_t number = ledger.BeginSpot(spot, note);
  const Route route{number, ledger.MadeAt(number), note, ledger, outbox};
  if (destination == Destination::PskReporter) {
    ToPskReporter(spot, route, checks.ForPskReporter(spot), reporter);
  } else {
    // Only the question to the repeat guard is left out. ToDxSummit still enters the spot in the
    // guard, so later timed spots are measured against this one.
    ToDxSummit(spot, route, checks.ForDxSummitBesidesRepeats(spot), dx_summit, hosts, checks);
  }
  CountSpot(form, state);
}

}  // namespace spotwright
