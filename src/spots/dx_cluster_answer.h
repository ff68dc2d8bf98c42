// What the DX cluster node's session tells of a spot, on the window's thread: Leaving writes
// ahead in the outbox that its command may leave from now on (and then it may go); every other
// verdict goes to the gates (whether the station stays held) and the ledger (and so the journal
// and the outbox).
#pragma once

#include "cluster/cluster_session.h"
#include "spots/spot_checks.h"
#include "spots/spot_ledger.h"
#include "spots/spot_outbox.h"

namespace spotwright {

struct DxClusterParts {
  SpotChecks& checks;
  SpotLedger& ledger;
  SpotOutbox& outbox;
};

// True when the session may send the spot now (a Leaving, written ahead; also when the ledger
// has closed, which it then never will: the link is closing).
bool TakeDxClusterVerdict(const ClusterVerdict& verdict, const DxClusterParts& parts);

}  // namespace spotwright
