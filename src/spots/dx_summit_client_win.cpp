#include "spots/dx_summit_client_win.h"

#include <windows.h>
#include <winhttp.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "common/handles_win.h"
#include "common/wide_text_win.h"
#include "spots/request_book.h"

namespace spotwright {

static_assert(kRequestTimedOut == ERROR_WINHTTP_TIMEOUT);

namespace {

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { WinHttpCloseHandle(handle); }
};
using InternetHandle = UniqueHandle<InternetHandleTraits>;

RequestBook::Millis SteadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct WinHttpDxSummitClient::Shared {
  Shared(DxSummitDelivery deliver_to, std::chrono::milliseconds longest)
      : deliver(std::move(deliver_to)), book(kMostAtOnce, longest.count(), kLongestBody) {}

  const DxSummitDelivery deliver;
  std::mutex mutex;
  std::condition_variable changed;
  RequestBook book;
  bool running = false;   // the requests' thread has been started
  bool stopping = false;  // the client has gone: no more outcomes are delivered
  bool finished = false;  // the requests' thread is done
};

namespace {

using Shared = WinHttpDxSummitClient::Shared;
using Step = RequestBook::Step;

// A request's context for WinHTTP's notices: freed at its handle's closing, the last of them.
struct RequestContext {
  std::shared_ptr<Shared> shared;
  RequestBook::Id id = 0;
  char buffer[16 * 1024];  // the body is read into it, and discarded
};

// Called by WinHTTP on its own threads: nothing may be thrown out of it into WinHTTP's code.
void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information,
                       DWORD length) noexcept {
  // The session's and the connections' notices, and a request's before it has its context.
  if (context == 0) return;
  auto* request = reinterpret_cast<RequestContext*>(context);
  Shared& shared = *request->shared;
  {
    std::lock_guard lock(shared.mutex);
    RequestBook& book = shared.book;
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_RESOLVING_NAME: book.Resolving(request->id); break;
      case WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER: book.Connecting(request->id); break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_SENT: book.Left(request->id); break;
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE: book.Sent(request->id); break;
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: book.HeadersIn(request->id); break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: book.ReadDone(request->id, length); break;
      case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
        book.SecureFailure(request->id, information != nullptr && length >= sizeof(DWORD)
                                            ? *static_cast<const DWORD*>(information)
                                            : 0);
        break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        book.Failed(request->id, static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError);
        break;
      case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: book.Gone(request->id, SteadyNow()); break;
      default: break;
    }
  }
  shared.changed.notify_all();
  if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) delete request;
}

// The requests' thread: the only one that calls WinHTTP. It carries out the bookkeeping's steps
// until the client has gone and WinHTTP is done with every request.
class RequestsThread {
 public:
  explicit RequestsThread(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  void Run() {
    OpenSession();
    for (;;) {
      std::vector<Step> steps;
      {
        std::unique_lock lock(shared_->mutex);
        for (;;) {
          shared_->book.Expire(SteadyNow());
          steps = shared_->book.TakeSteps();
          if (!steps.empty()) break;
          if (shared_->stopping && shared_->book.Idle()) {
            session_.reset();
            shared_->finished = true;
            shared_->changed.notify_all();
            return;
          }
          if (const auto deadline = shared_->book.NextDeadline()) {
            shared_->changed.wait_for(lock, std::chrono::milliseconds(*deadline - SteadyNow()));
          } else {
            shared_->changed.wait(lock);
          }
        }
      }
      for (const Step& step : steps) CarryOut(step);
    }
  }

 private:
  struct Handles {
    InternetHandle connection;
    HINTERNET request = nullptr;  // null once closed
    RequestContext* context = nullptr;
  };

  void OpenSession() {
    session_.reset(WinHttpOpen(L"Spotwright/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session_) {
      session_error_ = GetLastError();
      return;
    }
    if (WinHttpSetStatusCallback(
            session_.get(), OnStatus,
            WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_SEND_REQUEST |
                WINHTTP_CALLBACK_FLAG_HANDLES | WINHTTP_CALLBACK_FLAG_SECURE_FAILURE |
                WINHTTP_CALLBACK_FLAG_RESOLVE_NAME | WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER,
            0) == WINHTTP_INVALID_STATUS_CALLBACK) {
      session_error_ = GetLastError();
      session_.reset();
      return;
    }
    // Each phase may take the whole time; the deadline ends the request as a whole.
    const int longest = static_cast<int>(WinHttpDxSummitClient::kLongestRequest.count());
    WinHttpSetTimeouts(session_.get(), longest, longest, longest, longest);
    // TLS 1.2 (and 1.3 where the system knows it). A system that knows neither flag (Windows 7
    // without its TLS 1.2 update for WinHTTP) refuses the option and keeps its own set.
    for (DWORD protocols :
         {DWORD{WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3},
          DWORD{WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2}}) {
      if (WinHttpSetOption(session_.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols,
                           sizeof protocols)) {
        break;
      }
    }
  }

  void CarryOut(const Step& step) {
    if (step.kind == Step::Open) return Open(step.id, step.address);
    if (step.kind == Step::Deliver) return Deliver(step.answer);
    const auto found = handles_.find(step.id);
    if (found == handles_.end()) return;
    Handles& handles = found->second;
    switch (step.kind) {
      case Step::Receive:
        if (!WinHttpReceiveResponse(handles.request, nullptr)) Failed(step.id);
        break;
      case Step::QueryStatus: {
        DWORD status = 0;
        DWORD size = sizeof status;
        if (WinHttpQueryHeaders(
                handles.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
          Tell([&](RequestBook& book) { book.Status(step.id, status); });
        } else {
          Failed(step.id);
        }
        break;
      }
      case Step::Read:
        if (!WinHttpReadData(handles.request, handles.context->buffer,
                             sizeof handles.context->buffer, nullptr)) {
          Failed(step.id);
        }
        break;
      case Step::Close:
        // Once: the handle is forgotten before it is closed. Should the close itself fail, no
        // notice will end the request, so it ends here (its context is left, not freed, in case
        // WinHTTP holds it all the same).
        if (!WinHttpCloseHandle(std::exchange(handles.request, nullptr))) {
          Tell([&](RequestBook& book) { book.Gone(step.id, SteadyNow()); });
        }
        break;
      case Step::Forget: handles_.erase(found); break;
      default: break;
    }
  }

  void Open(RequestBook::Id id, const HttpAddress& address) {
    const auto not_opened = [&](DWORD error) {
      Tell([&](RequestBook& book) { book.NotOpened(id, error, SteadyNow()); });
    };
    if (!session_) return not_opened(session_error_);
    InternetHandle connection(
        WinHttpConnect(session_.get(), Wide(address.host).c_str(), address.port, 0));
    if (!connection) return not_opened(GetLastError());
    const HINTERNET request =
        WinHttpOpenRequest(connection.get(), L"GET", Wide(address.path_and_query).c_str(),
                           L"HTTP/1.0", WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                           // The address is encoded already: it is sent as it is.
                           WINHTTP_FLAG_ESCAPE_DISABLE | (address.https ? WINHTTP_FLAG_SECURE : 0));
    if (request == nullptr) return not_opened(GetLastError());
    auto* context = new RequestContext{shared_, id, {}};
    auto value = reinterpret_cast<DWORD_PTR>(context);
    if (!WinHttpSetOption(request, WINHTTP_OPTION_CONTEXT_VALUE, &value, sizeof value)) {
      // Without its context no notice of this handle reaches the bookkeeping.
      const DWORD error = GetLastError();
      WinHttpCloseHandle(request);
      delete context;
      return not_opened(error);
    }
    handles_[id] = {std::move(connection), request, context};
    // A redirect is never followed: the spot goes to the host the operator named, or nowhere.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    // A certificate its issuer revoked is not trusted; one whose revocation cannot be checked
    // (the issuer's list or responder out of reach) is not either.
    DWORD revocation = WINHTTP_ENABLE_SSL_REVOCATION;
    if (!WinHttpSetOption(request, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never) ||
        (address.https && !WinHttpSetOption(request, WINHTTP_OPTION_ENABLE_FEATURE, &revocation,
                                            sizeof revocation)) ||
        !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                            0, value)) {
      Failed(id);
    }
  }

  // A call failed at once: no notice follows for it.
  void Failed(RequestBook::Id id) {
    const DWORD error = GetLastError();
    Tell([&](RequestBook& book) { book.Failed(id, error); });
  }

  template <typename Telling>
  void Tell(Telling telling) {
    std::lock_guard lock(shared_->mutex);
    telling(shared_->book);
  }

  void Deliver(const DxSummitAnswer& answer) {
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->stopping) return;
    }
    try {
      shared_->deliver(answer);
    } catch (...) {
    }
  }

  std::shared_ptr<Shared> shared_;
  InternetHandle session_;
  DWORD session_error_ = 0;
  std::map<RequestBook::Id, Handles> handles_;
};

}  // namespace

WinHttpDxSummitClient::WinHttpDxSummitClient(DxSummitDelivery deliver,
                                             std::chrono::milliseconds longest_request,
                                             ThreadStarter start_thread)
    : shared_(std::make_shared<Shared>(std::move(deliver), longest_request)),
      start_thread_(std::move(start_thread)) {}

WinHttpDxSummitClient::~WinHttpDxSummitClient() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->book.CloseAll();
  shared_->changed.notify_all();
  if (shared_->running) {
    shared_->changed.wait_for(lock, kGraceAtClose, [this] { return shared_->finished; });
  }
}

bool WinHttpDxSummitClient::SendSpot(const HttpAddress& address, std::uint64_t spot) {
  bool start = false;
  {
    std::lock_guard lock(shared_->mutex);
    start = !shared_->running;
    shared_->running = true;
  }
  if (start && !start_thread_([shared = shared_] { RequestsThread(shared).Run(); })) {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->running = false;
    }
    // Without the thread the request never leaves: its outcome is final now.
    shared_->deliver({spot, {0, kNoThreadForRequest}});
    return true;
  }
  bool goes_now = false;
  {
    std::lock_guard lock(shared_->mutex);
    goes_now = shared_->book.Add(address, spot, SteadyNow());
  }
  shared_->changed.notify_all();
  return goes_now;
}

std::vector<std::uint64_t> WinHttpDxSummitClient::DropWaiting() {
  std::lock_guard lock(shared_->mutex);
  return shared_->book.DropWaiting();
}

}  // namespace spotwright
