/*
 * Makes the cluster link on demand and passes spots to it. Start and SendSpot both go through
 * Link, which does nothing once a link exists, so a start without a usable call is made good by a
 * later spot's call.
 */
#include "windows/dx_cluster_win.h"

#include "cluster/cluster_command.h"
#include "cluster/password_protection_win.h"
#include "core/text.h"

namespace spotwright {

void WinDxCluster::Start(ClusterSettings settings, std::u16string_view my_call,
                         ClusterLink::Tell deliver) {
  settings_ = std::move(settings);
  deliver_ = std::move(deliver);
  Link(my_call);
}

void WinDxCluster::Link(std::u16string_view my_call) {
  if (link_ || closed_ || !settings_.node) return;
  const auto call = LoginCall(ToUtf8(settings_.login), ToUtf8(Trim(my_call)));
  if (!call) return;
  NodeCredentials credentials{*call, {}};
  if (!settings_.sealed_password.empty()) {
    // A password that cannot be read back (another user's, edited) is left out: the node then
    // asks for one, and the login fails with its words.
    credentials.password = UnprotectClusterPassword(settings_.sealed_password).value_or("");
  }
  // deliver_ is not moved, as a later attempt needs it again when this link does not start.
  auto link = std::make_unique<ClusterLink>(*settings_.node, std::move(credentials), deliver_);
  if (link->started()) link_ = std::move(link);
}

void WinDxCluster::Close(std::uint32_t budget_ms) {
  // Set even without a link, so that a late spot cannot start one.
  closed_ = true;
  if (link_) link_->Close(budget_ms);
}

bool WinDxCluster::SendSpot(const Spot& spot, std::uint64_t number, std::int64_t first_due) {
  Link(spot.my_call);
  if (!link_) return false;
  // No entry means nothing is queued, and the caller gets false as it does without a link.
  auto entry = ClusterSpotOf(spot, number, first_due, ClusterComment(spot.comment));
  if (!entry) return false;
  link_->Add(std::move(*entry));
  return true;
}

void WinDxCluster::MayLeave(std::uint64_t number) {
  if (link_) link_->Cleared(number);
}

}  // namespace spotwright
