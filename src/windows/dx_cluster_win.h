// The DX cluster destination of the running program: off until Start finds a node in [Cluster],
// then one ClusterLink for the whole run, whose verdicts `deliver` posts to the window's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cluster/cluster_link_win.h"
#include "cluster/cluster_settings.h"
#include "spots/dx_cluster_client.h"

namespace spotwright {

class WinDxCluster : public DxClusterClient {
 public:
  // The node of `settings`, logged in as LoginCall(settings.login, my_call) with the password
  // Windows protected for this user; nothing starts without a node, or without a login call.
  void Start(const ClusterSettings& settings, std::u16string_view my_call, std::string comment,
             ClusterLink::Tell deliver);
  // At close: "bye" when logged in, within `budget_ms`.
  void Close(std::uint32_t budget_ms);

  bool On() const override { return link_ != nullptr; }
  bool SendSpot(const Spot& spot, std::uint64_t number, std::int64_t first_due) override;
  void MayLeave(std::uint64_t number) override;

 private:
  std::unique_ptr<ClusterLink> link_;
  std::string comment_ = "SSTV";
};

}  // namespace spotwright
