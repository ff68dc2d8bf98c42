/*
 * Turns the fields of the form, or a spot from the history, into one numbered spot and hands it to
 * each destination its gates let it reach. SpotTick asks the schedule whether a send is due, and
 * the attempt's result decides whether the schedule ends or waits for another frequency. A send
 * opens the spot in the ledger first, since later entries look it up by that number. Each
 * destination then records either a skip with its reason, or an outbox entry with a key bound to
 * it and an open outcome. The outbox entry is added before anything leaves.
 */
#include "spots/spot_dispatcher.h"

#include <optional>
#include <string>
#include <utility>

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

// One spot on its way to its destinations, besides the spot itself.
struct SpotMade {
  std::uint64_t number = 0;  // the spot's number in the ledger
  std::int64_t made_at = 0;
  // A reference, so the string has to outlive this struct: SendSpot and SpotAgain keep it in a
  // local until the last destination has been served.
  const std::string& note;
};

// What a PSK Reporter row says after its outcome when My Grid is not used.
std::string GridNote(const Spot& spot) {
  if (const auto problem = MyGridProblem(spot.my_grid)) {
    return " (sent without a locator: " + *problem + "; correct My Grid in the main window)";
  }
  return {};
}

// The report is sent before the ledger hears of it, unlike at the other two destinations, because
// its key is the report number that comes back in the result.
void ToPskReporter(const Spot& spot, const SpotMade& made, const SkipReason& skip,
                   const SpotRoute& route) {
  if (skip) {
    route.ledger.Skipped(made.number, Destination::PskReporter, *skip);
    return;
  }
  // The report goes with the station it describes, or the one last described.
  OutboxEntry ahead = OutboxEntryOf(spot, Destination::PskReporter, made.made_at, made.note);
  if (!spot.describes_our_station) {
    ahead.my_call = route.reporter.LocalCall();
    ahead.my_grid = route.reporter.LocalGrid();
  }
  const std::uint64_t entry = route.outbox.Add(std::move(ahead));
  const SeenCallsignResult result = ReportToPskReporter(spot, route.reporter);
  // Bound before the ledger opens the outcome: a report can settle inside PskReportMade, and a
  // hook that looks up the key must find it by then.
  route.outbox.Bind(entry, Destination::PskReporter, result.report);
  // The library refuses a station it had on the band within the hour: that is its etiquette, and
  // the row says when it was reported, as far as we know.
  std::optional<std::string> repeated;
  // Looked up whatever the result was, but the ledger uses it only when the outcome's word is
  // Skipped.
  if (const auto last = route.checks.LastReportedToPskReporter(spot)) {
    repeated = SpotChecks::AlreadyReported(*last);
  }
  route.ledger.PskReportMade(made.number, result, route.reporter.CanReadOutcomes(), repeated,
                             GridNote(spot));
  if (result.status == 0) route.checks.ReportedToPskReporter(spot);
}

void ToDxSummit(const Spot& spot, const SpotMade& made, const SkipReason& skip,
                const SpotRoute& route) {
  if (skip) {
    route.ledger.Skipped(made.number, Destination::DxSummit, *skip);
    return;
  }
  const std::uint64_t entry =
      route.outbox.Add(OutboxEntryOf(spot, Destination::DxSummit, made.made_at, made.note));
  route.outbox.Bind(entry, Destination::DxSummit, made.number);
  // Opened before the request is made, because the ledger drops a change for a key it does not
  // hold, and the waiting text after a false return is such a change.
  route.ledger.DxSummitRequestMade(made.number);
  if (!ReportToDxSummit(spot, route.dx_summit, route.hosts, made.number)) {
    route.ledger.DxSummitRequestWaits(made.number);
  }
  route.checks.SentToDxSummit(spot, made.number);
}

void ToDxCluster(const Spot& spot, const SpotMade& made, const SkipReason& skip,
                 const SpotRoute& route) {
  // A cluster that is switched off leaves no row, not even a skip. SendSpot has no tick box to ask
  // for it, so the test is made here.
  if (!route.dx_cluster.On()) return;
  if (skip) {
    route.ledger.Skipped(made.number, Destination::DxCluster, *skip);
    return;
  }
  const std::uint64_t entry =
      route.outbox.Add(OutboxEntryOf(spot, Destination::DxCluster, made.made_at, made.note));
  route.outbox.Bind(entry, Destination::DxCluster, made.number);
  route.ledger.DxClusterSpotMade(made.number);
  if (!route.dx_cluster.SendSpot(spot, made.number, made.made_at)) {
    // Takes the same path as the session's own verdicts. The return after it keeps the spot from
    // being noted in the checks as sent.
    route.ledger.TakeDxClusterVerdict({made.number, ClusterVerdict::Kind::GaveUp,
                                       "the DX command could not be written for this spot"});
    return;
  }
  route.checks.SentToDxCluster(spot, made.number);
}

// Runs once per spot, not per destination, and also when every destination was skipped: a spot to
// two destinations adds 1.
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
  // The address takes spot.comment as it stands, so the caller must have set it through
  // CommentToSend. The number goes along because the answer finds its ledger entry by it.
  return dx_summit.SendSpot(DxSummitSpotAddress(hosts.dx_summit, spot.my_call, spot.callsign,
                                                spot.frequency_kilohertz, spot.comment),
                            number);
}

void ArmSpotTimer(Form& form, SpotSchedule& schedule, std::int64_t now_ms) {
  // The schedule decides when a spot is due and the form's timer only supplies the ticks at which
  // SpotTick asks it.
  schedule.CallsignChanged(now_ms);
  form.EnableTimer(Timer::SendSpot, true);
}

OutboxEntry OutboxEntryOf(const Spot& spot, Destination destination, std::int64_t now,
                          const std::string& note) {
  // The id is left for SpotOutbox::Add to give, and the state stays at its default.
  OutboxEntry entry;
  entry.destination = destination;
  entry.heard_at = now;
  entry.first_due = now;
  entry.callsign = spot.callsign;
  entry.frequency_hertz = spot.frequency_hertz;
  entry.frequency_khz = spot.frequency_kilohertz;
  entry.my_call = spot.my_call;
  entry.my_grid = spot.my_grid;
  entry.note = note;
  return entry;
}

SpotAttempt SendSpot(const SpotRoute& route) {
  Form& form = route.form;
  SpotChecks& checks = route.checks;
  SpotLedger& ledger = route.ledger;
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
    // Nothing has been numbered or counted yet, so a bad frequency leaves no trace in the ledger.
    // When the error is thrown on, SpotTick puts the schedule back to waiting before passing it
    // further; later tries end quietly.
    if (checks.FirstBadFrequency(Trim(form.EditText(Edit::Callsign)),
                                 Trim(form.EditText(Edit::Freq)))) {
      throw;
    }
    return SpotAttempt::NoNumber;  // told already; the timer stays armed for the next try
  }
  checks.FrequencyRead();
  // Set before any destination is served, so DX Summit and the cluster get the same text: "SSTV
  // {RST}" with the report 595 gives "SSTV 595".
  spot.comment = CommentToSend(checks.settings().comment, spot.rst);
  route.state.FrequencyValue = spot.hertz;
  const std::string note = GatesOffNote(spot, checks.settings());
  const std::uint64_t number = ledger.BeginSpot(spot, note);
  const SpotMade made{number, ledger.MadeAt(number), note};
  if (form.IsChecked(CheckBox::PskReporter)) {
    ToPskReporter(spot, made, checks.ForPskReporter(spot), route);
  }
  if (form.IsChecked(CheckBox::DxSummit)) {
    ToDxSummit(spot, made, checks.ForDxSummit(spot), route);
    // For 14230000 Hz the value ends as 14230 when DX Summit is ticked, even if its gate skipped
    // the spot, and stays 14230000 when it is not.
    route.state.FrequencyValue = spot.hertz / 1000;  // the working value ends in kilohertz
  }
  ToDxCluster(spot, made, checks.ForDxCluster(spot), route);
  CountSpot(form, route.state);
  form.EnableTimer(Timer::SendSpot, false);
  // The spot is journalled and counted by now; this only tells SpotTick whether a new frequency is
  // worth waiting for. If the own station has a problem too, the result is Sent and the schedule
  // ends.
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
      // Reached for any exception, not just a bad frequency. The timer is set here because the
      // last line of the function is not reached.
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
  // The schedule has the last word on the timer: SendSpot switches it off even for NoBand, and
  // this turns it on again while the schedule waits.
  form.EnableTimer(Timer::SendSpot, schedule.Waiting());
}

// True means that a waiting spot was stopped, whether or not rows were written. Only one still
// counting down gets skip rows, both under one number, and it is not added to the spot count.
bool DontSpot(Form& form, SpotSchedule& schedule, SpotLedger& ledger) {
  if (!schedule.Waiting()) return false;
  // Read before Done, which ends the waiting that this state belongs to.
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
    // A stopped spot gets its rows even when the frequency cannot be read. Zero only serves to
    // build it, and clearing the text keeps that zero out of the journal.
    spot = MakeSpot(form.EditText(Edit::Callsign), form.EditText(Edit::MyCall),
                    form.EditText(Edit::MyGrid), 0);
    spot.frequency_kilohertz.clear();
  }
  const std::uint64_t number = ledger.BeginSpot(spot, {});
  if (psk) ledger.Skipped(number, Destination::PskReporter, kStoppedByOperator);
  if (dx) ledger.Skipped(number, Destination::DxSummit, kStoppedByOperator);
  return true;
}

void SpotAgain(const Spot& again, Destination destination, const SpotRoute& route) {
  if (route.ledger.closed()) return;
  // A copy, because the comment is made anew from the present settings and the report the spot
  // itself carries. The fields, the timer and the working frequency stay untouched.
  Spot spot = again;
  spot.comment = CommentToSend(route.checks.settings().comment, spot.rst);
  const std::string note = GatesOffNote(spot, route.checks.settings());
  const std::uint64_t number = route.ledger.BeginSpot(spot, note);
  const SpotMade made{number, route.ledger.MadeAt(number), note};
  if (destination == Destination::PskReporter) {
    ToPskReporter(spot, made, route.checks.ForPskReporter(spot), route);
  } else if (destination == Destination::DxCluster) {
    // Repeats are let through here as for DX Summit, while PSK Reporter keeps its usual gates.
    ToDxCluster(spot, made, route.checks.ForDxClusterBesidesRepeats(spot), route);
  } else {
    ToDxSummit(spot, made, route.checks.ForDxSummitBesidesRepeats(spot), route);
  }
  CountSpot(route.form, route.state);
}

}  // namespace spotwright
