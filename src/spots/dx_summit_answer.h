// What one DX Summit answer does, on the window's thread: a final one settles its spot (the
// gates learn how it ended, the ledger writes its row); one that will be tried again shows when.
#pragma once

#include <cstdint>
#include <vector>

#include "spots/dx_summit_client.h"
#include "spots/dx_summit_retries.h"
#include "spots/spot_checks.h"
#include "spots/spot_ledger.h"

namespace spotwright {

void TakeDxSummitAnswer(const DxSummitAnswer& answer, RetryingDxSummit& retrying,
                        SpotChecks& checks, SpotLedger& ledger);

// At close: the requests that were still waiting to go, and now never will, surely did not
// arrive; while still news they wait for a next try (the outbox keeps them for the next start).
void TakeDroppedRequests(const std::vector<std::uint64_t>& spots, RetryingDxSummit& retrying,
                         SpotChecks& checks, SpotLedger& ledger);

}  // namespace spotwright
