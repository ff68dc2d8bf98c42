// The DX cluster destination of the running program: off while [Cluster] names no node; else one
// ClusterLink for the whole run, started at start with the My Call kept in the settings (or, when
// none is kept yet, with the first spot's My Call), whose verdicts `deliver` posts to the
// window's thread.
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
  // Windows protected for this user.
  void Start(ClusterSettings settings, std::u16string_view my_call, ClusterLink::Tell deliver);
  // At close: "bye" when logged in, within `budget_ms`.
  void Close(std::uint32_t budget_ms);

  bool On() const override { return settings_.node.has_value() && !closed_; }
  bool SendSpot(const Spot& spot, std::uint64_t number, std::int64_t first_due) override;
  void MayLeave(std::uint64_t number) override;

 private:
  // Starts the link when it is not running yet and a login call can be had.
  void Link(std::u16string_view my_call);

  ClusterSettings settings_;
  ClusterLink::Tell deliver_;
  std::unique_ptr<ClusterLink> link_;
  bool closed_ = false;
};

}  // namespace spotwright
