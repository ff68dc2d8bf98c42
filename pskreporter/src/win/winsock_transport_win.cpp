#include "win/winsock_transport_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace spotwright::psk {
namespace {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

struct AddressListFree {
  void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};
using AddressList = std::unique_ptr<ADDRINFOW, AddressListFree>;

}  // namespace

WinsockSession::WinsockSession() {
  WSADATA data;
  started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
  if (started_) WSACleanup();
}

UdpSocket::~UdpSocket() { Close(); }

void UdpSocket::Close() {
  if (is_open()) closesocket(socket_);
  socket_ = INVALID_SOCKET;
  family_ = AF_UNSPEC;
}

bool UdpSocket::OpenFor(int family) {
  if (is_open() && family_ == family) return true;
  Close();
  socket_ = socket(family, SOCK_DGRAM, IPPROTO_UDP);
  if (is_open()) family_ = family;
  return is_open();
}

std::vector<CollectorAddress> WinsockTransport::Lookup(const std::string& host, const std::string& port) {
  std::vector<CollectorAddress> out;
  if (!session_.started()) return out;
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  ADDRINFOW* found = nullptr;
  if (GetAddrInfoW(Widen(host).c_str(), Widen(port).c_str(), &hints, &found) != 0) return out;
  const AddressList addresses(found);
  for (const ADDRINFOW* address = addresses.get(); address != nullptr; address = address->ai_next) {
    if (address->ai_family != AF_INET && address->ai_family != AF_INET6) continue;
    if (address->ai_addr == nullptr || address->ai_addrlen > sizeof(sockaddr_storage)) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(address->ai_addr);
    CollectorAddress collector{address->ai_family == AF_INET6, Bytes(bytes, bytes + address->ai_addrlen)};
    if (std::find(out.begin(), out.end(), collector) == out.end()) out.push_back(std::move(collector));
  }
  return out;
}

bool WinsockTransport::Send(const CollectorAddress& to, const Bytes& datagram) {
  if (!socket_.OpenFor(to.ipv6 ? AF_INET6 : AF_INET)) return false;
  sockaddr_storage address{};
  if (to.system_form.size() > sizeof(address)) return false;
  std::memcpy(&address, to.system_form.data(), to.system_form.size());
  const int sent = sendto(socket_.get(), reinterpret_cast<const char*>(datagram.data()),
                          static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&address),
                          static_cast<int>(to.system_form.size()));
  return sent == static_cast<int>(datagram.size());
}

}  // namespace spotwright::psk
