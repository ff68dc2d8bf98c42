#include "spots/spot_dispatcher.h"

#include <optional>
#include <string>

#include "core/program_identity.h"
#include "core/text.h"
#include "core/user_error.h"
#include "spots/own_station.h"
#include "spots/spot.h"
#include "spots/spot_comment.h"
#include "spots/web_requests.h"

namespace spotwright {

namespace {

constexpr std::size_t kShortestCallsign = 3;

// What one spot needs on its way to a destination besides the spot itself.
struct Route {
  std::uint64_t number = 0;  // the spot's number in the ledger
  std::int64_t made_at = 0;
  const std::string& note;
  SpotLedger& ledger;
  SpotOutbox* outbox = nullptr;  // none: nothing is written ahead
};

// What a PSK Reporter row says after its outcome when My Grid is not used.
std::string GridNote(const Spot& spot) {
  if (const auto problem = MyGridProblem(spot.my_grid)) {
    return " (sent without a locator: " + *problem + "; correct My Grid in the main window)";
  }
  return {};
}

void ToPskReporter(const Spot& spot, const Route& route, const SkipReason& skip,
                   PskReporter& reporter, SpotChecks& checks) {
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
  if (entry) route.outbox->Bind(*entry, Destination::PskReporter, result.report);
  // The library refuses a station it had on the band within the hour: that is its etiquette, and
  // the row says when it was reported, as far as we know.
  std::optional<std::string> repeated;
  if (const auto last = checks.LastReportedToPskReporter(spot)) {
    repeated = SpotChecks::AlreadyReported(*last);
  }
  route.ledger.PskReportMade(route.number, result, reporter.CanReadOutcomes(), repeated,
                             GridNote(spot));
  if (result.status == 0) checks.ReportedToPskReporter(spot);
}

void ToDxSummit(const Spot& spot, const Route& route, const SkipReason& skip,
                DxSummitClient& dx_summit, const ServerHosts& hosts, SpotChecks& checks) {
  if (skip) {
    route.ledger.Skipped(route.number, Destination::DxSummit, *skip);
    return;
  }
  if (route.outbox) {
    const std::uint64_t entry = route.outbox->Add(
        OutboxEntryOf(spot, Destination::DxSummit, route.made_at, {}, {}, route.note));
    route.outbox->Bind(entry, Destination::DxSummit, route.number);
  }
  route.ledger.DxSummitRequestMade(route.number);
  if (!ReportToDxSummit(spot, dx_summit, hosts, route.number)) {
    route.ledger.DxSummitRequestWaits(route.number);
  }
  checks.SentToDxSummit(spot, route.number);
}

void CountSpot(Form& form, ProgramState& state) {
  state.SpotCount += 1;
  form.SetSpotCountText(Ascii(std::to_string(state.SpotCount)));
}

}  // namespace

SeenCallsignResult ReportToPskReporter(const Spot& spot, PskReporter& reporter) {
  // Without My Call, My Grid and the callsign the local record stays as last set (none at all
  // until then).
  // A My Grid that is no 4- or 6-character locator is not sent: the report goes without one.
  if (spot.describes_our_station) {
    reporter.SetLocalInformation(spot.my_call,
                                 IsFourOrSixLocator(spot.my_grid) ? spot.my_grid : u"", kProgramId,
                                 kProgramVersion);
  }
  const SeenCallsignResult result =
      reporter.SendSeenCallsign(spot.callsign, kSpotMode, spot.frequency_hertz, kSeenAutomatically);
  reporter.Tickle();
  return result;
}

bool ReportToDxSummit(const Spot& spot, DxSummitClient& dx_summit, const ServerHosts& hosts,
                      std::uint64_t number) {
  return dx_summit.SendSpot(DxSummitSpotAddress(hosts.dx_summit, spot.my_call, spot.callsign,
                                                spot.frequency_kilohertz, spot.comment),
                            number);
}

void ArmSpotTimer(Form& form, SpotSchedule& schedule, std::int64_t now_ms) {
  schedule.CallsignChanged(now_ms);
  form.EnableTimer(Timer::SendSpot, true);
}

OutboxEntry OutboxEntryOf(const Spot& spot, Destination destination, std::int64_t now,
                          std::u16string_view local_call, std::u16string_view local_grid,
                          const std::string& note) {
  OutboxEntry entry;
  entry.destination = destination;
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

SpotAttempt SendSpot(Form& form, ProgramState& state, PskReporter& reporter,
                     DxSummitClient& dx_summit, const ServerHosts& hosts, SpotChecks& checks,
                     SpotLedger& ledger, SpotOutbox* outbox) {
  if (ledger.closed()) {
    form.EnableTimer(Timer::SendSpot, false);
    return SpotAttempt::Disarmed;
  }
  if (form.EditText(Edit::Callsign).size() < kShortestCallsign) {
    checks.FrequencyRead();  // no spot waits for a frequency any more
    form.EnableTimer(Timer::SendSpot, false);
    return SpotAttempt::Disarmed;
  }
  Spot spot;
  try {
    spot = ReadSpot(form);
  } catch (const UserError&) {
    if (checks.FirstBadFrequency(Trim(form.EditText(Edit::Callsign)),
                                 Trim(form.EditText(Edit::Freq)))) {
      throw;
    }
    return SpotAttempt::NoNumber;  // told already; the timer stays armed for the next try
  }
  checks.FrequencyRead();
  spot.comment = CommentToSend(checks.settings().comment, spot.rst);
  state.FrequencyValue = spot.hertz;
  const std::string note = GatesOffNote(spot, checks.settings());
  const std::uint64_t number = ledger.BeginSpot(spot, note);
  const Route route{number, ledger.MadeAt(number), note, ledger, outbox};
  if (form.IsChecked(CheckBox::PskReporter)) {
    ToPskReporter(spot, route, checks.ForPskReporter(spot), reporter, checks);
  }
  if (form.IsChecked(CheckBox::DxSummit)) {
    ToDxSummit(spot, route, checks.ForDxSummit(spot), dx_summit, hosts, checks);
    state.FrequencyValue = spot.hertz / 1000;  // the working value ends in kilohertz
  }
  CountSpot(form, state);
  form.EnableTimer(Timer::SendSpot, false);
  const bool no_band = !spot.band && checks.settings().check_bands && !CheckOwnStation(spot);
  return no_band ? SpotAttempt::NoBand : SpotAttempt::Sent;
}

void SpotTick(Form& form, SpotSchedule& schedule, std::int64_t now_ms,
              const std::function<SpotAttempt()>& send) {
  if (schedule.Stale(now_ms)) schedule.Done();
  const std::u16string frequency = Trim(form.EditText(Edit::Freq));
  if (schedule.Due(now_ms, frequency)) {
    SpotAttempt attempt = SpotAttempt::NoNumber;
    try {
      attempt = send();
    } catch (...) {
      schedule.AwaitFrequency(now_ms, frequency);
      form.EnableTimer(Timer::SendSpot, true);
      throw;
    }
    if (attempt == SpotAttempt::NoNumber || attempt == SpotAttempt::NoBand) {
      schedule.AwaitFrequency(now_ms, frequency);
    } else {
      schedule.Done();
    }
  }
  form.EnableTimer(Timer::SendSpot, schedule.Waiting());
}

bool DontSpot(Form& form, SpotSchedule& schedule, SpotLedger& ledger) {
  if (!schedule.Waiting()) return false;
  const bool counting = schedule.state() == SpotSchedule::State::Counting;
  schedule.Done();
  form.EnableTimer(Timer::SendSpot, false);
  if (!counting || ledger.closed()) return true;
  const bool psk = form.IsChecked(CheckBox::PskReporter);
  const bool dx = form.IsChecked(CheckBox::DxSummit);
  if (!psk && !dx) return true;
  Spot spot;
  try {
    spot = ReadSpot(form);
  } catch (const UserError&) {
    spot = MakeSpot(form.EditText(Edit::Callsign), form.EditText(Edit::MyCall),
                    form.EditText(Edit::MyGrid), 0);
    spot.frequency_kilohertz.clear();
  }
  const std::uint64_t number = ledger.BeginSpot(spot, {});
  if (psk) ledger.Skipped(number, Destination::PskReporter, kStoppedByOperator);
  if (dx) ledger.Skipped(number, Destination::DxSummit, kStoppedByOperator);
  return true;
}

void SpotAgain(const Spot& again, Destination destination, Form& form, ProgramState& state,
               PskReporter& reporter, DxSummitClient& dx_summit, const ServerHosts& hosts,
               SpotChecks& checks, SpotLedger& ledger, SpotOutbox* outbox) {
  if (ledger.closed()) return;
  Spot spot = again;
  spot.comment = CommentToSend(checks.settings().comment, spot.rst);
  const std::string note = GatesOffNote(spot, checks.settings());
  const std::uint64_t number = ledger.BeginSpot(spot, note);
  const Route route{number, ledger.MadeAt(number), note, ledger, outbox};
  if (destination == Destination::PskReporter) {
    ToPskReporter(spot, route, checks.ForPskReporter(spot), reporter, checks);
  } else {
    ToDxSummit(spot, route, checks.ForDxSummitBesidesRepeats(spot), dx_summit, hosts, checks);
  }
  CountSpot(form, state);
}

}  // namespace spotwright
