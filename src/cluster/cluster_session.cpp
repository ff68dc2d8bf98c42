/*
 * Drives one node connection from events and times that the caller passes in, and collects the
 * results in outgoing_ and verdicts_ until the caller takes them. Received feeds the line reader,
 * and Line gives each finished line to the login or, once logged in, compares it with the command
 * in out_. Only SendDue moves a spot from waiting_ to out_; LoginMoved, Line, Tick, Add and
 * Cleared call it. Dropped sets the link back to Down, keeps waiting_ and sets the next connection
 * time.
 */
#include "cluster/cluster_session.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace spotwright {

namespace {

constexpr std::string_view kNoEcho =
    "may have arrived: no echo from the node within 20 s; its set/dx and spot filters may hide "
    "our own spots";

std::int64_t Seconds(std::int64_t ms) { return (ms + 999) / 1000; }

}  // namespace

std::optional<std::int64_t> ClusterSession::ConnectAt() const {
  if (link_ != Link::Down) return std::nullopt;
  return connect_at_;
}

void ClusterSession::Connecting() { link_ = Link::Opening; }

void ClusterSession::Connected(std::int64_t now) {
  link_ = Link::LoggingIn;
  login_.emplace(credentials_);
  reader_ = NodeLineReader{};
  connected_ms_ = now;
  last_sent_ms_ = now;
  wants_close_ = false;
  close_reason_.clear();
}

void ClusterSession::Dropped(std::int64_t now, std::string_view reason) {
  // A close the session asked for keeps its own reason, such as a failed login, over the one the
  // caller reports. It must be read before wants_close_ is reset below.
  const std::string why = wants_close_ ? close_reason_ : std::string(reason);
  if (out_) {
    Verdict(out_->spot.id, ClusterVerdict::Kind::MayHaveArrived,
            "may have arrived: the line to the node ended before it answered (" + why + ")");
    out_.reset();
  }
  if (link_ == Link::LoggedIn) failures_ = 0;
  // failures_ is used as the index before it is raised: 0 gives 30 s, 1 gives 60 s, 2 gives 120 s,
  // and 3 or more is held at the last entry, 240 s.
  const std::size_t pause =
      std::min<std::size_t>(static_cast<std::size_t>(failures_), std::size(kReconnectPausesMs) - 1);
  ++failures_;
  connect_at_ = now + kReconnectPausesMs[pause];
  link_ = Link::Down;
  login_.reset();
  wants_close_ = false;
  last_failure_ = why;
  asked_ = false;
  for (ClusterSpot& spot : waiting_) {
    // A clearance does not outlive the connection: with asked_ false too, SendDue asks with a new
    // Leaving verdict after the next login.
    spot.cleared = false;
    Verdict(spot.id, ClusterVerdict::Kind::Waiting, why, Seconds(connect_at_ - now));
  }
}

void ClusterSession::Received(std::string_view bytes, std::int64_t now) {
  while (!bytes.empty()) {
    // Feed stops early when the reader's queue is full. Emptying the queue on each pass lets the
    // next Feed take at least one byte, so the loop ends.
    bytes.remove_prefix(reader_.Feed(bytes));
    std::string line;
    while (reader_.TakeLine(line)) Line(line, now);
  }
  if (link_ == Link::LoggingIn && !reader_.Unfinished().empty()) {
    Send(login_->Unfinished(reader_.Unfinished()), now);
    LoginMoved(now);
  }
}

void ClusterSession::Line(std::string_view line, std::int64_t now) {
  if (link_ == Link::LoggingIn) {
    Send(login_->Line(line), now);
    LoginMoved(now);
    return;
  }
  if (link_ != Link::LoggedIn || !out_) return;
  const auto reply = ClassifyNodeLine(line, out_->spot.echo);
  if (!reply) return;
  if (reply->kind == NodeReply::Kind::Echo) {
    Verdict(out_->spot.id, ClusterVerdict::Kind::Confirmed, reply->text);
  } else {
    Verdict(out_->spot.id, ClusterVerdict::Kind::Refused, reply->text);
  }
  out_.reset();
  SendDue(now);
}

void ClusterSession::LoginMoved(std::int64_t now) {
  // Once the close is wanted, a late prompt changes nothing: the session cannot become logged in
  // after Tick has timed the login out.
  if (!login_ || wants_close_) return;
  if (login_->state() == NodeLogin::State::LoggedIn) {
    link_ = Link::LoggedIn;
    failures_ = 0;
    SendDue(now);
  } else if (login_->state() == NodeLogin::State::Failed) {
    wants_close_ = true;
    close_reason_ = "login failed: " + login_->failure();
  }
}

void ClusterSession::Send(std::string text, std::int64_t now) {
  if (text.empty()) return;
  outgoing_ += text;
  last_sent_ms_ = now;
}

void ClusterSession::SendDue(std::int64_t now) {
  if (link_ != Link::LoggedIn || out_ || waiting_.empty()) return;
  // The spacing is tested before the owner is asked, so Leaving is given only when the command
  // could go at once. After a command sent at 10,000 ms, the next can leave from 12,000 ms.
  if (last_command_ms_ && now < *last_command_ms_ + kCommandSpacingMs) return;
  if (!waiting_.front().cleared) {
    if (!asked_) Verdict(waiting_.front().id, ClusterVerdict::Kind::Leaving, {});
    asked_ = true;
    return;
  }
  asked_ = false;
  out_ = OutCommand{std::move(waiting_.front()), now};
  waiting_.erase(waiting_.begin());
  last_command_ms_ = now;
  Send(out_->spot.command, now);
}

void ClusterSession::Tick(std::int64_t now) {
  if (link_ == Link::LoggingIn && !wants_close_ && now >= connected_ms_ + kLoginWaitMs) {
    wants_close_ = true;
    close_reason_ = "login failed: no prompt from the node within 30 s";
  }
  if (out_ && now >= out_->sent_ms + kEchoWaitMs) {
    Verdict(out_->spot.id, ClusterVerdict::Kind::MayHaveArrived, std::string(kNoEcho));
    out_.reset();
  }
  if (link_ != Link::LoggedIn) {
    while (!waiting_.empty() && now >= waiting_.front().first_due_ms + kNewsMs) {
      asked_ = false;
      Verdict(waiting_.front().id, ClusterVerdict::Kind::GaveUp,
              (last_failure_.empty() ? std::string("not connected to the node") : last_failure_) +
                  "; gave up after 10 min");
      waiting_.erase(waiting_.begin());
    }
  }
  if (link_ == Link::LoggedIn && now >= last_sent_ms_ + kKeepaliveIdleMs) Send("\r\n", now);
  SendDue(now);
}

// Mirrors the conditions in Tick and SendDue, so a wait changed there must be changed here too.
// While asked_ is set, no time is offered for the next command, since Cleared and not the clock
// moves it on.
std::optional<std::int64_t> ClusterSession::NextTick() const {
  std::optional<std::int64_t> next;
  const auto consider = [&next](std::int64_t at) { next = next ? std::min(*next, at) : at; };
  if (link_ == Link::LoggingIn && !wants_close_) consider(connected_ms_ + kLoginWaitMs);
  if (out_) consider(out_->sent_ms + kEchoWaitMs);
  if (link_ == Link::LoggedIn) {
    consider(last_sent_ms_ + kKeepaliveIdleMs);
    if (!out_ && !waiting_.empty() && !asked_ && last_command_ms_) {
      consider(*last_command_ms_ + kCommandSpacingMs);
    }
  } else if (!waiting_.empty()) {
    consider(waiting_.front().first_due_ms + kNewsMs);
  }
  return next;
}

void ClusterSession::Add(ClusterSpot spot, std::int64_t now) {
  const std::uint64_t id = spot.id;
  waiting_.push_back(std::move(spot));
  if (link_ == Link::LoggedIn) {
    SendDue(now);
  } else if (!last_failure_.empty() && link_ == Link::Down) {
    Verdict(id, ClusterVerdict::Kind::Waiting, last_failure_,
            Seconds(std::max<std::int64_t>(connect_at_ - now, 0)));
  }
}

void ClusterSession::Cleared(std::uint64_t id, std::int64_t now) {
  for (ClusterSpot& spot : waiting_) {
    if (spot.id == id) spot.cleared = true;
  }
  SendDue(now);
}

std::string ClusterSession::TakeOutgoing() { return std::exchange(outgoing_, {}); }

std::vector<ClusterVerdict> ClusterSession::TakeVerdicts() { return std::exchange(verdicts_, {}); }

std::string ClusterSession::Bye() const { return link_ == Link::LoggedIn ? "bye\r\n" : ""; }

// Leaves out the spot in out_, whose command was already queued for sending and may have arrived.
std::vector<std::uint64_t> ClusterSession::Unsent() const {
  std::vector<std::uint64_t> ids;
  for (const ClusterSpot& spot : waiting_) ids.push_back(spot.id);
  return ids;
}

void ClusterSession::Verdict(std::uint64_t spot, ClusterVerdict::Kind kind, std::string detail,
                             std::int64_t retry_in_seconds) {
  verdicts_.push_back({spot, kind, std::move(detail), retry_in_seconds});
}

}  // namespace spotwright
