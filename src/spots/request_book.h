// The bookkeeping of the DX Summit requests made through an HTTP stack that works on its own
// threads and tells of each step's completion afterwards (WinHTTP's asynchronous mode): which
// request goes next, what is to be done with each one when a step completes, when its time is
// up, and what its outcome is. It makes no call itself: it hands out steps for one thread (the
// requests' thread) to carry out, and is told what came of them. Not thread-safe: its owner
// keeps it under one lock.
//
// The rules that keep the stack's handles safe live here:
// - a request is closed at most once (one Close step), and no step for it follows its Close;
// - once the close is decided (the answer is in, a step failed, or the time is up), whatever
//   else the stack still reports for the request is ignored, until it reports the handle gone
//   (Gone): only then does the request's place free up for the next one waiting;
// - the outcome is decided once, when the close is, and handed out at once: a late completion
//   or the error of a cancelled step never changes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "spots/dx_summit_client.h"
#include "spots/web_requests.h"

namespace spotwright {

// ERROR_WINHTTP_TIMEOUT: the outcome of a request whose time was up.
inline constexpr std::uint32_t kRequestTimedOut = 12002;

// The error a request failed with when the stack also told of a secure failure with these
// flags (WINHTTP_CALLBACK_STATUS_FLAG_*): a failure of the secure channel alone (no common
// protocol, a broken handshake) is told apart from a certificate that is not trusted, and a
// certificate that was revoked, or whose revocation could not be checked, from other faults.
std::uint32_t SecureFailureError(std::uint32_t error, std::uint32_t flags);

class RequestBook {
 public:
  using Id = std::uint64_t;
  using Millis = std::int64_t;  // a steady clock, in milliseconds

  struct Step {
    enum Kind {
      Open,         // open the request and send it
      Receive,      // the request is sent: wait for the answer's head
      QueryStatus,  // the head is in: read its status (then Status or Failed)
      Read,         // read the next part of the body
      Close,        // close the request's handle (once)
      Forget,       // the handle is gone: free what else the request held
      Deliver,      // hand the outcome on
    };
    Kind kind = Open;
    Id id = 0;
    HttpAddress address;    // Open
    DxSummitAnswer answer;  // Deliver
  };

  RequestBook(int most_at_once, Millis longest, std::size_t longest_body);

  // A new request: it goes now (an Open step) when fewer than `most_at_once` are out, else it
  // waits behind the others. True when it goes now. Its time runs from when it goes.
  bool Add(const HttpAddress& address, std::uint64_t spot, Millis now);
  // The requests still waiting never go; returns their spots, in their order.
  std::vector<std::uint64_t> DropWaiting();
  // The owner goes: every request still out is closed, without an outcome (nobody is left to
  // hear it); none waiting goes.
  void CloseAll();

  // What became of a step, or what the stack told of a request.
  // Open failed before there was a handle. `now`: for the next waiting request's time.
  void NotOpened(Id id, std::uint32_t error, Millis now);
  // The stack resolves the host's name, then begins to connect. A request whose time runs out
  // after it began resolving and before it began connecting surely never opened a connection;
  // one told neither, or told that it connects, may still open one and send (see Expire).
  void Resolving(Id id);
  void Connecting(Id id);
  // The request's bytes have gone out: from now on it may reach the host, whatever follows.
  void Left(Id id);
  // The send step has completed (the request has left; a stack may wait for the answer's head
  // before it says so, as Wine's does).
  void Sent(Id id);
  void HeadersIn(Id id);                     // the answer's head has come
  void Status(Id id, std::uint32_t status);  // QueryStatus's result
  void ReadDone(Id id, std::size_t bytes);   // 0: the body has ended
  void SecureFailure(Id id, std::uint32_t flags);
  void Failed(Id id, std::uint32_t error);  // a step failed at once, or the stack said so later
  // The handle is closed and the stack is done with it: the next waiting request may go.
  void Gone(Id id, Millis now);

  // Closes the requests whose time is up at `now`. One cut before its bytes went out counts as
  // surely not arrived only when it was still resolving the host's name: the close cancels the
  // call on Windows, but Wine's WinHTTP goes on connecting and sends the request all the same.
  void Expire(Millis now);
  // When the next request still open runs out of time; nothing when none is open.
  std::optional<Millis> NextDeadline() const;

  // The steps to carry out, in order; taking them empties the list.
  std::vector<Step> TakeSteps();
  // No request out or waiting.
  bool Idle() const { return out_.empty() && waiting_.empty(); }
  int Out() const { return static_cast<int>(out_.size()); }
  int Waiting() const { return static_cast<int>(waiting_.size()); }

 private:
  struct Request {
    std::uint64_t spot = 0;
    Millis deadline = 0;
    bool sent = false;
    bool resolving = false;   // the stack began resolving the host's name
    bool connecting = false;  // ... and then began to connect
    bool closing = false;     // the close is decided: only Gone counts now
    std::uint32_t status = 0;
    std::size_t body = 0;
    std::uint32_t secure_flags = 0;
  };
  struct Queued {
    HttpAddress address;
    std::uint64_t spot = 0;
  };

  void Go(const HttpAddress& address, std::uint64_t spot, Millis now);
  // The request still open with this id, or null (unknown, or its close decided already).
  Request* Live(Id id);
  // Decides the request's outcome, closes it and hands the outcome out.
  void Finish(Id id, Request& request, const HttpResult& result);
  // Starts the waiting requests that may go now.
  void StartWaiting(Millis now);

  const int most_at_once_;
  const Millis longest_;
  const std::size_t longest_body_;
  Id next_id_ = 1;
  std::map<Id, Request> out_;  // opened and not gone yet
  std::deque<Queued> waiting_;
  std::vector<Step> steps_;
};

}  // namespace spotwright
