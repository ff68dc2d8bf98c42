// The DX Summit spot request over WinHTTP in its asynchronous mode, so the window keeps
// answering while a slow or silent host makes a request wait. At most 4 requests are out at
// once, later spots wait in order; each request ends within 90 s all told (name lookup,
// connect, TLS, send, answer and at most 64 KiB of the answer's body), however slowly the host
// trickles its answer. An "https" address goes over TLS with the host's certificate checked in
// full, its revocation included; a redirect is never followed.
//
// How the handles stay safe. One thread of the client's own (the requests' thread, started with
// the first spot) makes every WinHTTP call: it opens, sends, reads and closes each request. The
// status callback, on WinHTTP's threads, and the deadline make no call at all: the callback
// only tells the bookkeeping (spots/request_book.h) what completed, under its lock, and the
// deadline is the time the requests' thread waits for such news at most. So:
// - no call can meet a handle closed by another thread: there is no other thread that calls;
// - a request handle is closed once, by the requests' thread, when its outcome is decided: the
//   answer read, a step failed, or its time up. That is the documented way to cancel a call
//   under way in the asynchronous mode;
// - the deadline, a completion and the handle's closing may come in any order. Whichever the
//   bookkeeping sees first decides the outcome; after that only the handle's closing counts. A
//   completion that crossed the close (a read that ended just as the time ran out) is ignored,
//   as is the cancelled call's error;
// - WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING is the last notice for a handle: only then are the
//   request's context and its read buffer (which WinHTTP may write into until then) freed, its
//   connection closed, and the next waiting request let go. The callback may come inside the
//   requests' thread's own WinHttpCloseHandle: that thread holds no lock while it calls.
// The answer is delivered as soon as the outcome is decided, on the requests' thread (or at
// once, on the caller's, when that thread cannot be had). Windows ends a closed request's
// connection at once; Wine's WinHTTP (8) lets a receive under way run on until the host answers,
// ends the connection or WinHTTP's own receive timeout passes, and only then tells the handle's
// closing: under Wine a request cut at its deadline keeps its place among the 4 until then. Nor
// does Wine cancel a connection being made: the request goes out after its handle was closed. So
// a request cut while connecting may have arrived; only one cut while the host's name was still
// being resolved surely did not (see RequestBook::Expire).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "common/run_async.h"
#include "spots/dx_summit_client.h"

namespace spotwright {

class WinHttpDxSummitClient : public DxSummitClient {
 public:
  static constexpr int kMostAtOnce = 4;
  static constexpr std::chrono::milliseconds kLongestRequest{90000};
  static constexpr std::size_t kLongestBody = 64 * 1024;
  // How long requests still going at the end may hold up the program's exit: the close has
  // waited for their answers already.
  static constexpr std::chrono::milliseconds kGraceAtClose{250};

  // `deliver` must be safe to call from any thread. `longest_request` and `start_thread` are
  // there for tests; the program keeps the defaults.
  explicit WinHttpDxSummitClient(DxSummitDelivery deliver,
                                 std::chrono::milliseconds longest_request = kLongestRequest,
                                 ThreadStarter start_thread = RunAsync);
  // Drops the requests still waiting, unsent, and closes those out without delivering their
  // outcomes; waits at most kGraceAtClose for WinHTTP to be done with them, then leaves the
  // rest to the requests' thread, which owns all it uses.
  ~WinHttpDxSummitClient() override;
  WinHttpDxSummitClient(const WinHttpDxSummitClient&) = delete;
  WinHttpDxSummitClient& operator=(const WinHttpDxSummitClient&) = delete;

  bool SendSpot(const HttpAddress& address, std::uint64_t spot) override;
  // The requests still waiting to go are never sent: for the close, before the outcomes are
  // written, so that none goes out after its row said it had not. Returns their spots.
  std::vector<std::uint64_t> DropWaiting();

  struct Shared;  // what the requests' thread and WinHTTP's callback share with the client

 private:
  std::shared_ptr<Shared> shared_;
  ThreadStarter start_thread_;
};

}  // namespace spotwright
