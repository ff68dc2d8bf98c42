#include "spots/dx_summit_client_win.h"

#include <windows.h>
#include <winhttp.h>

#include <string>

#include "common/handles_win.h"
#include "common/wide_text_win.h"

namespace spotwright {

namespace {

constexpr int kTimeoutMs = 90000;

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle handle) { WinHttpCloseHandle(handle); }
};
using InternetHandle = UniqueHandle<InternetHandleTraits>;

// One GET on the calling thread: the body is discarded, the status or the failure returned.
HttpResult Get(const HttpAddress& address) {
  const auto failed = [] { return HttpResult{0, static_cast<std::uint32_t>(GetLastError())}; };
  const InternetHandle session(WinHttpOpen(L"Spotwright/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return failed();
  WinHttpSetTimeouts(session.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs);

  const InternetHandle connection(
      WinHttpConnect(session.get(), Wide(address.host).c_str(), address.port, 0));
  if (!connection) return failed();
  const InternetHandle request(WinHttpOpenRequest(
      connection.get(), L"GET", Wide(address.path_and_query).c_str(), L"HTTP/1.0",
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
      WINHTTP_FLAG_ESCAPE_DISABLE));  // the address is encoded already: send it as it is
  if (!request) return failed();
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA,
                          0, 0, 0)) {
    return failed();
  }
  if (!WinHttpReceiveResponse(request.get(), nullptr)) return failed();

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
    return failed();
  }
  char discard[4096];
  DWORD read = 0;
  while (WinHttpReadData(request.get(), discard, sizeof discard, &read) && read > 0) {
  }
  return {static_cast<std::uint32_t>(status), 0};
}

}  // namespace

WinHttpDxSummitClient::~WinHttpDxSummitClient() { requests_.WaitForAll(kGraceAtClose); }

void WinHttpDxSummitClient::SendSpot(const HttpAddress& address, std::uint64_t spot) {
  requests_.Run([address, spot, deliver = deliver_] { deliver({spot, Get(address)}); });
}

}  // namespace spotwright
