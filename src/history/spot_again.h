// "Spot again" on a line of the spot history: whether the line's spot may go again, and how.
// Only a spot that failed, was refused or was skipped goes again, to the line's destination
// only, as the station it was (callsign and frequency) spotted by the station in My Call and My
// Grid now. It meets every gate but DX Summit's repeat guard, as the gates are set now (a gate
// switched off lets it through): where that guard would hold it back, the operator is asked
// once first.
#pragma once

#include <string>
#include <string_view>

#include "history/spot_history.h"
#include "spots/spot.h"
#include "spots/spot_checks.h"
#include "spots/spot_outcome.h"

namespace spotwright {

struct SpotAgainPlan {
  enum class Step {
    Refuse,  // `text` tells why not
    Ask,     // `text` is the question; on yes, send
    Send,
  };
  Step step = Step::Refuse;
  std::u16string text;
  Spot spot;
  Destination destination = Destination::PskReporter;
};

// Whether the line's spot can go again.
bool CanSpotAgain(const HistoryLine& line);

SpotAgainPlan PlanSpotAgain(const HistoryLine& line, std::u16string_view my_call,
                            std::u16string_view my_grid, const SpotChecks& checks);

}  // namespace spotwright
