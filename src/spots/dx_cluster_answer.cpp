/*
 * Routes a verdict by its kind: only a Leaving can return true, and only after the outbox has been
 * told.
 */
#include "spots/dx_cluster_answer.h"

namespace spotwright {

bool TakeDxClusterVerdict(const ClusterVerdict& verdict, const DxClusterParts& parts) {
  if (verdict.kind == ClusterVerdict::Kind::Leaving) {
    // With the ledger closed nothing is written ahead, so permission is refused.
    if (parts.ledger.closed()) return false;
    parts.outbox.HandingOver(verdict.spot, Destination::DxCluster);
    return true;
  }
  parts.checks.DxClusterAnswered(verdict.spot, verdict.kind);
  parts.ledger.TakeDxClusterVerdict(verdict);
  return false;
}

}  // namespace spotwright
