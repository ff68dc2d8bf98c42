#include "history/spot_again.h"

#include <optional>

#include "core/text.h"
#include "core/user_error.h"
#include "spots/number_format.h"

namespace spotwright {

namespace {

std::optional<Destination> DestinationOf(const std::string& name) {
  for (Destination destination : kAllDestinations) {
    if (FromUtf8(name) == DestinationName(destination)) return destination;
  }
  return std::nullopt;
}

SpotAgainPlan Refused(std::string text) {
  SpotAgainPlan plan;
  plan.text = FromUtf8(text);
  return plan;
}

}  // namespace

bool CanSpotAgain(const HistoryLine& line) {
  const std::string_view word = OutcomeWordOf(line);
  return (word == "failed" || word == "refused" || word == "skipped") &&
         DestinationOf(line.destination).has_value();
}

SpotAgainPlan PlanSpotAgain(const HistoryLine& line, std::u16string_view my_call,
                            std::u16string_view my_grid, const SpotChecks& checks) {
  if (!CanSpotAgain(line)) {
    return Refused("Only a spot that failed, was refused or was skipped can be spotted again; " +
                   line.callsign + " to " + line.destination + " reads \"" + line.outcome + "\".");
  }
  long double kilohertz = 0;
  try {
    kilohertz = ParseFloat(Ascii(line.frequency_khz));
  } catch (const UserError&) {
    return Refused(line.callsign + " cannot be spotted again: its frequency \"" +
                   line.frequency_khz + "\" is not a number.");
  }
  SpotAgainPlan plan;
  plan.destination = *DestinationOf(line.destination);
  plan.spot = MakeSpot(FromUtf8(line.callsign), my_call, my_grid, kilohertz * 1000);
  plan.step = SpotAgainPlan::Step::Send;
  // A spot another gate holds back goes as it is, and its line tells why; only a repeat the
  // guard alone would hold back is asked about.
  if (plan.destination == Destination::DxSummit && !checks.ForDxSummitBesidesRepeats(plan.spot)) {
    if (const auto repeat = checks.RepeatForDxSummit(plan.spot)) {
      plan.step = SpotAgainPlan::Step::Ask;
      // A spot the callsign check (switched off) let through is named as it was typed.
      const std::string call =
          plan.spot.heard_call ? *plan.spot.heard_call : ToUtf8(plan.spot.callsign);
      plan.text = FromUtf8(*repeat + ".\r\n\r\nSpot " + call + " to DX Summit again all the same?");
    }
  }
  return plan;
}

}  // namespace spotwright
