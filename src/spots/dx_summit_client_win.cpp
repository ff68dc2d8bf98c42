#include "spots/dx_summit_client_win.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/handles_win.h"
#include "common/run_async.h"
#include "common/wide_text_win.h"

namespace spotwright {

namespace {

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { WinHttpCloseHandle(handle); }
};
using InternetHandle = UniqueHandle<InternetHandleTraits>;

// What a request's own thread shares with the thread waiting for its result. When the time is
// up the waiting thread closes the request handle, which is how WinHTTP cancels a call under
// way, and goes on without the result; the request's thread ends whenever its call returns.
struct RequestState {
  std::mutex mutex;
  std::condition_variable ended;
  std::optional<HttpResult> result;
  HINTERNET request = nullptr;  // open while set; whichever thread closes it clears it
  bool given_up = false;
  bool sent = false;  // the request's sending completed

  void CloseRequestLocked() {
    if (request != nullptr) WinHttpCloseHandle(request);
    request = nullptr;
  }
};

// The request handle, closed when the request's thread is done with it unless the waiting
// thread closed it first.
class SharedRequestHandle {
 public:
  SharedRequestHandle(RequestState& state, HINTERNET request) : state_(state), value_(request) {
    std::lock_guard lock(state_.mutex);
    if (state_.given_up) {
      WinHttpCloseHandle(request);
      value_ = nullptr;
    } else {
      state_.request = request;
    }
  }
  ~SharedRequestHandle() {
    std::lock_guard lock(state_.mutex);
    state_.CloseRequestLocked();
  }
  SharedRequestHandle(const SharedRequestHandle&) = delete;
  SharedRequestHandle& operator=(const SharedRequestHandle&) = delete;

  // The handle as it was opened: once the waiting thread has closed it, calls on it fail.
  HINTERNET get() const { return value_; }

 private:
  RequestState& state_;
  HINTERNET value_;
};

// One GET on the calling thread, each phase limited to `phase_limit`: the body is read up to
// its first 64 KiB and discarded, the status or the failure returned.
HttpResult Get(const HttpAddress& address, std::chrono::milliseconds phase_limit,
               RequestState& state) {
  bool sent = false;
  const auto failed = [&sent] {
    return HttpResult{0, static_cast<std::uint32_t>(GetLastError()), sent};
  };
  const InternetHandle session(WinHttpOpen(L"Spotwright/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return failed();
  // A redirect is never followed: the spot goes to the host the operator named, or nowhere.
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never)) {
    return failed();
  }
  const int phase_ms = static_cast<int>(std::min<long long>(phase_limit.count(), 0x7fffffff));
  WinHttpSetTimeouts(session.get(), phase_ms, phase_ms, phase_ms, phase_ms);

  const InternetHandle connection(
      WinHttpConnect(session.get(), Wide(address.host).c_str(), address.port, 0));
  if (!connection) return failed();
  HINTERNET opened = WinHttpOpenRequest(
      connection.get(), L"GET", Wide(address.path_and_query).c_str(), L"HTTP/1.0",
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
      WINHTTP_FLAG_ESCAPE_DISABLE);  // the address is encoded already: send it as it is
  if (opened == nullptr) return failed();
  const SharedRequestHandle request(state, opened);
  if (!request.get()) return {0, ERROR_WINHTTP_TIMEOUT};

  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, 0)) {
    return failed();
  }
  sent = true;
  {
    std::lock_guard lock(state.mutex);
    state.sent = true;
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr)) return failed();

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return failed();
  }
  // The status is what counts; the body is taken (so the host sees its answer read) only so far.
  char discard[4096];
  std::size_t body = 0;
  DWORD read = 0;
  while (body < WinHttpDxSummitClient::kLongestBody &&
         WinHttpReadData(request.get(), discard, sizeof discard, &read) && read > 0) {
    body += read;
  }
  return {static_cast<std::uint32_t>(status), 0, true};
}

// The GET on a thread of its own, waited for at most `longest` all told: each phase of a
// WinHTTP request has its own limit, so an answer trickling in would otherwise take longer.
HttpResult GetWithin(const HttpAddress& address, std::chrono::milliseconds longest,
                     const ThreadStarter& start_thread) {
  auto state = std::make_shared<RequestState>();
  const bool started = start_thread([state, address, longest] {
    const HttpResult result = Get(address, longest, *state);
    std::lock_guard lock(state->mutex);
    state->result = result;
    state->ended.notify_all();
  });
  if (!started) return {0, kNoThreadForRequest};
  std::unique_lock lock(state->mutex);
  if (state->ended.wait_for(lock, longest, [&] { return state->result.has_value(); })) {
    return *state->result;
  }
  state->given_up = true;
  state->CloseRequestLocked();
  return {0, ERROR_WINHTTP_TIMEOUT, state->sent};
}

}  // namespace

WinHttpDxSummitClient::~WinHttpDxSummitClient() {
  requests_.DropWaiting();
  requests_.WaitForAll(kGraceAtClose);
}

bool WinHttpDxSummitClient::SendSpot(const HttpAddress& address, std::uint64_t spot) {
  // Without a thread the request never leaves: its outcome is final now.
  const auto no_thread = [&] { deliver_({spot, {0, kNoThreadForRequest}}); };
  return requests_.Run(
      [address, spot, deliver = deliver_, longest = longest_request_,
       start_thread = start_thread_] {
        deliver({spot, GetWithin(address, longest, start_thread)});
      },
      no_thread);
}

}  // namespace spotwright
