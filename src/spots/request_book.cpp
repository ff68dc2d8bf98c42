/*
 * Decides what happens to HTTP requests without doing any of it: events come in as calls, and the
 * work they lead to is queued as steps that the caller fetches with TakeSteps. A request normally
 * goes through Open, Sent, Receive, HeadersIn, QueryStatus, Status and Read until ReadDone ends it
 * with Close and Deliver. It keeps its place among those out until Gone reports its handle gone,
 * which then lets a waiting one start. Times are passed in by the caller.
 */
#include "spots/request_book.h"

#include <algorithm>
#include <utility>

namespace spotwright {

namespace {

constexpr std::uint32_t kSecureFailure = 12175;          // ERROR_WINHTTP_SECURE_FAILURE
constexpr std::uint32_t kSecureChannelError = 12157;     // ERROR_WINHTTP_SECURE_CHANNEL_ERROR
constexpr std::uint32_t kChannelErrorFlag = 0x80000000;  // ..._FLAG_SECURITY_CHANNEL_ERROR
constexpr std::uint32_t kRevocationFailedFlag = 0x1;     // ..._FLAG_CERT_REV_FAILED
constexpr std::uint32_t kRevokedFlag = 0x4;              // ..._FLAG_CERT_REVOKED
constexpr std::uint32_t kCertRevocationFailed = 12057;   // ERROR_WINHTTP_SECURE_CERT_REV_FAILED
constexpr std::uint32_t kCertRevoked = 12170;            // ERROR_WINHTTP_SECURE_CERT_REVOKED

}  // namespace

// The order and the kind of test matter: flags 0x5 contain the revoked bit and give 12170, 0x1
// alone gives 12057, while 0x9 stays 12175 because something besides revocation was wrong.
std::uint32_t SecureFailureError(std::uint32_t error, std::uint32_t flags) {
  // Only the secure channel failed, no certificate was found wanting.
  if (error == kSecureFailure && flags == kChannelErrorFlag) return kSecureChannelError;
  // The certificate was found wanting for its revocation alone: revoked, or not to be checked.
  if (error == kSecureFailure && (flags & kRevokedFlag) != 0) return kCertRevoked;
  if (error == kSecureFailure && flags == kRevocationFailedFlag) return kCertRevocationFailed;
  return error;
}

// At least one request may be out, or the waiting ones would never start.
RequestBook::RequestBook(int most_at_once, Millis longest, std::size_t longest_body)
    : most_at_once_(std::max(most_at_once, 1)), longest_(longest), longest_body_(longest_body) {}

bool RequestBook::Add(const HttpAddress& address, std::uint64_t spot, Millis now) {
  // A new request also queues when others already wait, so that it cannot overtake them. False
  // means queued, not refused.
  if (static_cast<int>(out_.size()) >= most_at_once_ || !waiting_.empty()) {
    waiting_.push_back({address, spot});
    return false;
  }
  Go(address, spot, now);
  return true;
}

void RequestBook::Go(const HttpAddress& address, std::uint64_t spot, Millis now) {
  const Id id = next_id_++;
  Request request;
  request.spot = spot;
  // The time limit runs from the start of the request; time spent waiting does not count.
  request.deadline = now + longest_;
  out_.emplace(id, request);
  Step step;
  step.kind = Step::Open;
  step.id = id;
  step.address = address;
  steps_.push_back(std::move(step));
}

std::vector<std::uint64_t> RequestBook::DropWaiting() {
  std::vector<std::uint64_t> spots;
  for (const Queued& queued : waiting_) spots.push_back(queued.spot);
  waiting_.clear();
  return spots;
}

// Nothing is delivered for the requests dropped or closed here. Those out stay in the book, marked
// as closing, until Gone removes them.
void RequestBook::CloseAll() {
  waiting_.clear();
  for (auto& [id, request] : out_) {
    if (!request.closing) {
      request.closing = true;
      steps_.push_back({Step::Close, id, {}, {}});
    }
  }
}

// Null for an unknown id and for a request already closing, so late events are ignored and no
// second result is delivered.
RequestBook::Request* RequestBook::Live(Id id) {
  const auto found = out_.find(id);
  if (found == out_.end() || found->second.closing) return nullptr;
  return &found->second;
}

// The entry is not erased here: its handle still exists and holds its place until Gone. This also
// lets Expire call it while looping over the map.
void RequestBook::Finish(Id id, Request& request, const HttpResult& result) {
  request.closing = true;
  steps_.push_back({Step::Close, id, {}, {}});
  steps_.push_back({Step::Deliver, id, {}, {request.spot, result}});
}

void RequestBook::NotOpened(Id id, std::uint32_t error, Millis now) {
  Request* request = Live(id);
  if (request == nullptr) return;
  // No handle: nothing to close, and the stack tells nothing more of it.
  steps_.push_back({Step::Deliver, id, {}, {request->spot, {0, error, false}}});
  out_.erase(id);
  StartWaiting(now);
}

void RequestBook::Resolving(Id id) {
  if (Request* request = Live(id)) request->resolving = true;
}

void RequestBook::Connecting(Id id) {
  if (Request* request = Live(id)) request->connecting = true;
}

void RequestBook::Left(Id id) {
  if (Request* request = Live(id)) request->sent = true;
}

void RequestBook::Sent(Id id) {
  if (Request* request = Live(id)) {
    request->sent = true;
    steps_.push_back({Step::Receive, id, {}, {}});
  }
}

void RequestBook::HeadersIn(Id id) {
  if (Live(id) != nullptr) steps_.push_back({Step::QueryStatus, id, {}, {}});
}

void RequestBook::Status(Id id, std::uint32_t status) {
  if (Request* request = Live(id)) {
    request->status = status;
    steps_.push_back({Step::Read, id, {}, {}});
  }
}

void RequestBook::ReadDone(Id id, std::size_t bytes) {
  Request* request = Live(id);
  if (request == nullptr) return;
  request->body += bytes;
  // The status is what counts; the body is read (so the host sees its answer taken) only so far.
  if (bytes == 0 || request->body >= longest_body_) {
    Finish(id, *request, {request->status, 0, true});
  } else {
    steps_.push_back({Step::Read, id, {}, {}});
  }
}

void RequestBook::SecureFailure(Id id, std::uint32_t flags) {
  // Flags add up and are only used by Failed, so they must arrive before it.
  if (Request* request = Live(id)) request->secure_flags |= flags;
}

void RequestBook::Failed(Id id, std::uint32_t error) {
  if (Request* request = Live(id)) {
    Finish(id, *request, {0, SecureFailureError(error, request->secure_flags), request->sent});
  }
}

void RequestBook::Gone(Id id, Millis now) {
  const auto found = out_.find(id);
  if (found == out_.end()) return;
  // A handle that went without being closed here (it should not) still ends the request.
  if (!found->second.closing) {
    steps_.push_back({Step::Deliver, id, {}, {found->second.spot, {0, 0, found->second.sent}}});
  }
  // Erased before StartWaiting, which counts the entries to find a free place.
  out_.erase(found);
  steps_.push_back({Step::Forget, id, {}, {}});
  StartWaiting(now);
}

void RequestBook::StartWaiting(Millis now) {
  while (!waiting_.empty() && static_cast<int>(out_.size()) < most_at_once_) {
    Queued next = std::move(waiting_.front());
    waiting_.pop_front();
    Go(next.address, next.spot, now);
  }
}

void RequestBook::Expire(Millis now) {
  for (auto& [id, request] : out_) {
    if (!request.closing && request.deadline <= now) {
      // Looking up the name without going on to connect proves that nothing left: both last values
      // are false. Once connecting, but with no word of sending, both are true, for it may have
      // left. After sending they are true and false.
      const bool never_opened = request.resolving && !request.connecting;
      Finish(id, request,
             {0, kRequestTimedOut, request.sent || !never_opened, !request.sent && !never_opened});
    }
  }
}

std::optional<RequestBook::Millis> RequestBook::NextDeadline() const {
  std::optional<Millis> next;
  for (const auto& [id, request] : out_) {
    // Closing requests are passed over as in Expire, or the caller would keep waking for a
    // deadline that has nothing left to do.
    if (!request.closing && (!next || request.deadline < *next)) next = request.deadline;
  }
  return next;
}

// Hands over the steps in the order they were queued and leaves the list empty, so each is taken
// once.
std::vector<RequestBook::Step> RequestBook::TakeSteps() { return std::exchange(steps_, {}); }

}  // namespace spotwright
