#include "windows/dx_cluster_win.h"

#include "cluster/password_protection_win.h"
#include "core/text.h"

namespace spotwright {

void WinDxCluster::Start(const ClusterSettings& settings, std::u16string_view my_call,
                         std::string comment, ClusterLink::Tell deliver) {
  if (!settings.node || link_) return;
  const auto call = LoginCall(ToUtf8(settings.login), ToUtf8(Trim(my_call)));
  if (!call) return;
  NodeCredentials credentials{*call, {}};
  if (!settings.sealed_password.empty()) {
    // A password that cannot be read back (another user's, edited) is left out: the node then
    // asks for one, and the login fails with its words.
    credentials.password = UnprotectClusterPassword(settings.sealed_password).value_or("");
  }
  comment_ = std::move(comment);
  auto link = std::make_unique<ClusterLink>(*settings.node, std::move(credentials), std::move(deliver));
  if (link->started()) link_ = std::move(link);
}

void WinDxCluster::Close(std::uint32_t budget_ms) {
  if (link_) link_->Close(budget_ms);
}

bool WinDxCluster::SendSpot(const Spot& spot, std::uint64_t number, std::int64_t first_due) {
  if (!link_) return false;
  auto entry = ClusterSpotOf(spot, number, first_due, comment_);
  if (!entry) return false;
  link_->Add(std::move(*entry));
  return true;
}

void WinDxCluster::MayLeave(std::uint64_t number) {
  if (link_) link_->Cleared(number);
}

}  // namespace spotwright
