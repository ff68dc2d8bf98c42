#include "spots/dx_summit_client_win.h"

#include <windows.h>
#include <winhttp.h>

#include <string>

namespace spotwright {

namespace {

constexpr int kTimeoutMs = 90000;

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  ~InternetHandle() {
    if (handle_) WinHttpCloseHandle(handle_);
  }
  explicit operator bool() const { return handle_ != nullptr; }
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// One GET on the calling thread: reply, status and failures are all discarded.
void GetAndDiscard(const HttpAddress& address) {
  const InternetHandle session(WinHttpOpen(L"Spotwright/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return;
  WinHttpSetTimeouts(session.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);

  const InternetHandle connection(
      WinHttpConnect(session.get(), Wide(address.host).c_str(), address.port, 0));
  if (!connection) return;
  const InternetHandle request(WinHttpOpenRequest(
      connection.get(), L"GET", Wide(address.path_and_query).c_str(), L"HTTP/1.0",
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
      WINHTTP_FLAG_ESCAPE_DISABLE));  // the address is encoded already: send it as it is
  if (!request) return;
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                          WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    return;
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr)) return;

  char discard[4096];
  DWORD read = 0;
  while (WinHttpReadData(request.get(), discard, sizeof discard, &read) && read > 0) {
  }
}

}  // namespace

WinHttpDxSummitClient::~WinHttpDxSummitClient() { requests_.WaitForAll(kGraceAtClose); }

void WinHttpDxSummitClient::SendSpot(const HttpAddress& address) {
  requests_.Run([address] { GetAndDiscard(address); });
}

}  // namespace spotwright
