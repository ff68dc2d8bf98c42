// The close step that writes the spots' last outcomes, once the library has stopped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "journal/spot_journal.h"
#include "spots/dx_summit_client.h"
#include "spots/psk_reporter.h"
#include "spots/spot_ledger.h"

namespace spotwright {

// Takes what the stopped library still tells and the DX Summit answers that came, writes every
// outcome still open as it stands, and closes the journal (its waiting rows go to the file or
// beside it). Returns the journal's message for the operator when rows were lost.
std::optional<std::string> WriteOutcomesAtClose(PskReporter& reporter, SpotLedger& ledger,
                                                SpotJournal& journal,
                                                const std::vector<DxSummitAnswer>& answers,
                                                std::int64_t unix_now);

}  // namespace spotwright
