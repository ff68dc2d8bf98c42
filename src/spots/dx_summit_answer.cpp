/*
 * Routes each outcome by the verdict of RetryingDxSummit, which is asked first; requests dropped
 * at close take the same path as real answers.
 */
#include "spots/dx_summit_answer.h"

namespace spotwright {

void TakeDxSummitAnswer(const DxSummitAnswer& answer, RetryingDxSummit& retrying,
                        SpotChecks& checks, SpotLedger& ledger) {
  const RetryingDxSummit::Verdict verdict = retrying.Answered(answer);
  if (verdict.final) {
    checks.DxSummitAnswered(answer.spot, answer.result);
    // The last argument is the news limit in whole minutes when retrying gave up, otherwise 0.
    ledger.TakeDxSummitAnswer(answer, verdict.tries,
                              verdict.gave_up ? RetryingDxSummit::kNewsSeconds / 60 : 0);
  } else {
    ledger.DxSummitRetrying(answer.spot, answer.result, verdict.retry_in);
  }
}

void TakeDroppedRequests(const std::vector<std::uint64_t>& spots, RetryingDxSummit& retrying,
                         SpotChecks& checks, SpotLedger& ledger) {
  for (const std::uint64_t spot : spots) {
    TakeDxSummitAnswer({spot, HttpResult{0, kNotSentAtClose, false}}, retrying, checks, ledger);
  }
}

}  // namespace spotwright
