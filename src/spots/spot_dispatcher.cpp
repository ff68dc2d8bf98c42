#include "spots/spot_dispatcher.h"

#include <string>

#include "core/program_identity.h"
#include "core/text.h"
#include "core/user_error.h"
#include "spots/spot.h"
#include "spots/web_requests.h"

namespace spotwright {

namespace {

constexpr std::size_t kShortestCallsign = 3;

void ToPskReporter(const Spot& spot, std::uint64_t number, const SkipReason& skip,
                   PskReporter& reporter, SpotLedger& ledger) {
  if (skip) {
    ledger.Skipped(number, Destination::PskReporter, *skip);
    return;
  }
  const SeenCallsignResult result = ReportToPskReporter(spot, reporter);
  ledger.PskReportMade(number, result, reporter.CanReadOutcomes());
}

void ToDxSummit(const Spot& spot, std::uint64_t number, const SkipReason& skip,
                DxSummitClient& dx_summit, const ServerHosts& hosts, SpotChecks& checks,
                SpotLedger& ledger) {
  if (skip) {
    ledger.Skipped(number, Destination::DxSummit, *skip);
    return;
  }
  ledger.DxSummitRequestMade(number);
  if (!ReportToDxSummit(spot, dx_summit, hosts, number)) ledger.DxSummitRequestWaits(number);
  checks.SentToDxSummit(spot, number);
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

void SendSpot(Form& form, ProgramState& state, PskReporter& reporter, DxSummitClient& dx_summit,
              const ServerHosts& hosts, SpotChecks& checks, SpotLedger& ledger) {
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
    state.FrequencyValue = spot.hertz;
    const std::uint64_t number = ledger.BeginSpot(spot, GatesOffNote(spot, checks.settings()));
    if (form.IsChecked(CheckBox::PskReporter)) {
      ToPskReporter(spot, number, checks.ForPskReporter(spot), reporter, ledger);
    }
    if (form.IsChecked(CheckBox::DxSummit)) {
      ToDxSummit(spot, number, checks.ForDxSummit(spot), dx_summit, hosts, checks, ledger);
      state.FrequencyValue = spot.hertz / 1000;  // the working value ends in kilohertz
    }
    CountSpot(form, state);
  }
  form.EnableTimer(Timer::SendSpot, false);
}

void SpotAgain(const Spot& spot, Destination destination, Form& form, ProgramState& state,
               PskReporter& reporter, DxSummitClient& dx_summit, const ServerHosts& hosts,
               SpotChecks& checks, SpotLedger& ledger) {
  if (ledger.closed()) return;
  const std::uint64_t number = ledger.BeginSpot(spot, GatesOffNote(spot, checks.settings()));
  if (destination == Destination::PskReporter) {
    ToPskReporter(spot, number, checks.ForPskReporter(spot), reporter, ledger);
  } else {
    ToDxSummit(spot, number, checks.ForDxSummitBesidesRepeats(spot), dx_summit, hosts, checks,
               ledger);
  }
  CountSpot(form, state);
}

}  // namespace spotwright
