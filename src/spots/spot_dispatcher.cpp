#include "spots/spot_dispatcher.h"

#include <string>

#include "app/text.h"
#include "spots/number_format.h"
#include "spots/web_requests.h"

namespace spotwright {

namespace {

constexpr std::size_t kShortestCallsign = 3;

SeenCallsignResult ReportToPskReporter(const Form& form, ProgramState& state,
                                       PskReporter& reporter) {
  const std::u16string my_call = form.EditText(Edit::MyCall);
  const std::u16string my_grid = form.EditText(Edit::MyGrid);
  const std::u16string callsign = form.EditText(Edit::Callsign);
  // Without all three the local record stays as last set (none at all until then).
  if (!my_call.empty() && !my_grid.empty() && !callsign.empty()) {
    reporter.SetLocalInformation(Trim(my_call), Trim(my_grid), kProgramId, kProgramVersion);
  }
  const SeenCallsignResult result = reporter.SendSeenCallsign(
      Trim(callsign), kSpotMode, FormatGeneral(state.FrequencyValue), kSeenAutomatically);
  reporter.Tickle();
  return result;
}

void ReportToDxSummit(const Form& form, ProgramState& state, DxSummitClient& dx_summit,
                      const ServerHosts& hosts, std::uint64_t spot) {
  state.FrequencyValue /= 1000;  // kilohertz from here on
  dx_summit.SendSpot(DxSummitSpotAddress(hosts.dx_summit, Trim(form.EditText(Edit::MyCall)),
                                         Trim(form.EditText(Edit::Callsign)),
                                         FormatGeneral(state.FrequencyValue)),
                     spot);
}

}  // namespace

void ArmSpotTimer(Form& form) { form.EnableTimer(Timer::SendSpot, true); }

void SendSpot(Form& form, ProgramState& state, PskReporter& reporter, DxSummitClient& dx_summit,
              const ServerHosts& hosts, SpotLedger* ledger) {
  if (form.EditText(Edit::Callsign).size() >= kShortestCallsign) {
    state.FrequencyValue = ParseFloat(Trim(form.EditText(Edit::Freq))) * 1000000;
    const std::uint64_t spot =
        ledger ? ledger->BeginSpot(Trim(form.EditText(Edit::Callsign)),
                                   FormatGeneral(state.FrequencyValue / 1000))
               : 0;
    if (form.IsChecked(CheckBox::PskReporter)) {
      const SeenCallsignResult result = ReportToPskReporter(form, state, reporter);
      if (ledger) ledger->PskReportMade(spot, result, reporter.CanReadOutcomes());
    }
    if (form.IsChecked(CheckBox::DxSummit)) {
      if (ledger) ledger->DxSummitRequestMade(spot);
      ReportToDxSummit(form, state, dx_summit, hosts, spot);
    }
    state.SpotCount += 1;
    form.SetSpotCountText(Ascii(std::to_string(state.SpotCount)));
  }
  form.EnableTimer(Timer::SendSpot, false);
}

void OpenMapPage(const Form& form, Desktop& desktop, const ServerHosts& hosts) {
  desktop.ShellOpen(MapPageAddress(hosts.web, Trim(form.EditText(Edit::MyCall))));
}

}  // namespace spotwright
