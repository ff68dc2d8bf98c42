/*
 * Drains the reporter's outcomes into the ledger, adds the DX Summit answers, then closes the
 * ledger and the journal.
 */
#include "app/close_outcomes.h"

namespace spotwright {

std::optional<std::string> WriteOutcomesAtClose(PskReporter& reporter, SpotLedger& ledger,
                                                SpotJournal& journal,
                                                const std::vector<DxSummitAnswer>& answers,
                                                std::int64_t unix_now) {
  while (const auto outcome = reporter.ReadOutcome()) ledger.TakePskOutcome(*outcome);
  for (const DxSummitAnswer& answer : answers) ledger.TakeDxSummitAnswer(answer);
  // Only after both sources are taken, or outcomes already known would be written as still open.
  ledger.CloseAll();
  return journal.Close(unix_now);
}

}  // namespace spotwright
