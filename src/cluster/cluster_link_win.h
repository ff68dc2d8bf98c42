// The one session with the DX cluster node while the destination is on, on a thread of its own
// (RunAsync): a Winsock connection that moves the bytes of a ClusterSession and times it. What
// becomes of each spot is told through `tell`, on the link's thread; the owner posts it back to
// the window's thread. The link's state is shared with its thread, so a close that runs out of
// its budget leaves a thread that ends by itself without touching what has gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cluster/cluster_session.h"
#include "cluster/cluster_settings.h"
#include "cluster/node_login.h"

namespace spotwright {

class ClusterLink {
 public:
  using Tell = std::function<void(std::vector<ClusterVerdict>)>;

  // Starts the session's thread; `started()` is false when no thread could be had.
  ClusterLink(NodeAddress node, NodeCredentials credentials, Tell tell);
  // Ends the line without waiting (a close that did not call Close).
  ~ClusterLink();
  ClusterLink(const ClusterLink&) = delete;
  ClusterLink& operator=(const ClusterLink&) = delete;

  bool started() const { return started_; }
  // A spot for the node: goes once a login reached the prompt.
  void Add(ClusterSpot spot);
  // Spot `id` was written ahead as leaving (after its Leaving verdict): it may go now.
  void Cleared(std::uint64_t id);
  // Sends "bye" when logged in and ends the line, waiting at most `budget_ms`; gives the spots
  // that surely did not reach the node (not sent yet), or nothing when the thread did not end
  // within the budget (then every spot without a verdict is as it was).
  std::optional<std::vector<std::uint64_t>> Close(std::uint32_t budget_ms);

  // Milliseconds since 1970, UTC: the clock of the session and of its spots' first_due_ms.
  static std::int64_t NowMs();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  bool started_ = false;
};

}  // namespace spotwright
