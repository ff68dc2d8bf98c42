#include "win/winsock_transport_win.h"

#include <windows.h>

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

UdpSocket::~UdpSocket() {
  if (is_open()) closesocket(socket_);
}

bool UdpSocket::Open(int family) {
  socket_ = socket(family, SOCK_DGRAM, IPPROTO_UDP);
  return is_open();
}

bool WinsockTransport::Resolve(const std::string& host, const std::string& port) {
  if (socket_.is_open()) return true;  // one socket, one collector address, for the whole run
  if (!session_.started()) return false;
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  ADDRINFOW* found = nullptr;
  if (GetAddrInfoW(Widen(host).c_str(), Widen(port).c_str(), &hints, &found) != 0) return false;
  const AddressList addresses(found);
  for (const ADDRINFOW* address = addresses.get(); address != nullptr; address = address->ai_next) {
    if (address->ai_addrlen > sizeof(collector_)) continue;
    if (!socket_.Open(address->ai_family)) continue;
    std::memcpy(&collector_, address->ai_addr, address->ai_addrlen);
    collector_length_ = static_cast<int>(address->ai_addrlen);
    return true;
  }
  return false;
}

void WinsockTransport::Send(const Bytes& datagram) {
  if (!socket_.is_open()) return;
  sendto(socket_.get(), reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0,
         reinterpret_cast<const sockaddr*>(&collector_), collector_length_);
}

}  // namespace spotwright::psk
