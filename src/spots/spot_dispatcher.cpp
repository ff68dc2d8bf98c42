#include "spots/spot_dispatcher.h"

#include <string>
#include <utility>

#include "core/program_identity.h"
#include "core/text.h"
#include "core/user_error.h"
#include "spots/spot.h"
#include "spots/web_requests.h"

namespace spotwright {

namespace {

constexpr std::size_t kShortestCallsign = 3;

// One spot on its way to its destinations, besides the spot itself.
struct SpotMade {
  std::uint64_t number = 0;  // the spot's number in the ledger
  std::int64_t made_at = 0;
  const std::string& note;
};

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
  route.outbox.Bind(entry, Destination::PskReporter, result.report);
  route.ledger.PskReportMade(made.number, result, route.reporter.CanReadOutcomes());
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
  route.ledger.DxSummitRequestMade(made.number);
  if (!ReportToDxSummit(spot, route.dx_summit, route.hosts, made.number)) {
    route.ledger.DxSummitRequestWaits(made.number);
  }
  route.checks.SentToDxSummit(spot, made.number);
}

void ToDxCluster(const Spot& spot, const SpotMade& made, const SkipReason& skip,
                 const SpotRoute& route) {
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
    route.ledger.TakeDxClusterVerdict({made.number, ClusterVerdict::Kind::GaveUp,
                                       "the DX command could not be written for this spot"});
    return;
  }
  route.checks.SentToDxCluster(spot, made.number);
}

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

bool ReportToDxSummit(const Spot& spot, DxSummitClient& dx_summit, const ServerHosts& hosts,
                      std::uint64_t number) {
  return dx_summit.SendSpot(
      DxSummitSpotAddress(hosts.dx_summit, spot.my_call, spot.callsign, spot.frequency_kilohertz),
      number);
}

void ArmSpotTimer(Form& form) { form.EnableTimer(Timer::SendSpot, true); }

OutboxEntry OutboxEntryOf(const Spot& spot, Destination destination, std::int64_t now,
                          const std::string& note) {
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

void SendSpot(const SpotRoute& route) {
  Form& form = route.form;
  SpotChecks& checks = route.checks;
  SpotLedger& ledger = route.ledger;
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
        throw;
      }
      return;  // told already; the timer stays armed for the next try
    }
    checks.FrequencyRead();
    route.state.FrequencyValue = spot.hertz;
    const std::string note = GatesOffNote(spot, checks.settings());
    const std::uint64_t number = ledger.BeginSpot(spot, note);
    const SpotMade made{number, ledger.MadeAt(number), note};
    if (form.IsChecked(CheckBox::PskReporter)) {
      ToPskReporter(spot, made, checks.ForPskReporter(spot), route);
    }
    if (form.IsChecked(CheckBox::DxSummit)) {
      ToDxSummit(spot, made, checks.ForDxSummit(spot), route);
      route.state.FrequencyValue = spot.hertz / 1000;  // the working value ends in kilohertz
    }
    ToDxCluster(spot, made, checks.ForDxCluster(spot), route);
    CountSpot(form, route.state);
  }
  form.EnableTimer(Timer::SendSpot, false);
}

void SpotAgain(const Spot& spot, Destination destination, const SpotRoute& route) {
  if (route.ledger.closed()) return;
  const std::string note = GatesOffNote(spot, route.checks.settings());
  const std::uint64_t number = route.ledger.BeginSpot(spot, note);
  const SpotMade made{number, route.ledger.MadeAt(number), note};
  if (destination == Destination::PskReporter) {
    ToPskReporter(spot, made, route.checks.ForPskReporter(spot), route);
  } else if (destination == Destination::DxCluster) {
    ToDxCluster(spot, made, route.checks.ForDxClusterBesidesRepeats(spot), route);
  } else {
    ToDxSummit(spot, made, route.checks.ForDxSummitBesidesRepeats(spot), route);
  }
  CountSpot(route.form, route.state);
}

}  // namespace spotwright
