/*
 * Resolves the collector's name into raw socket addresses and sends datagrams to them over one UDP
 * socket. Lookup stores each sockaddr as bytes, port included, and Send copies those bytes back
 * into a sockaddr, so the port is not passed again. Winsock has to be started first: without it
 * Lookup returns an empty list.
 */
#include "win/winsock_transport_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/utf8.h"
#include "common/wide_text_win.h"

namespace spotwright::psk {
namespace {

struct AddressListTraits {
  using Handle = ADDRINFOW*;
  static Handle Invalid() { return nullptr; }
  static void Close(Handle list) { FreeAddrInfoW(list); }
};
using AddressList = UniqueHandle<AddressListTraits>;

}  // namespace

WinsockSession::WinsockSession() {
  WSADATA data;
  started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
  // Only a successful WSAStartup may be paired with WSACleanup. WinsockTransport declares its
  // session before its socket, so the socket is closed before this runs.
  if (started_) WSACleanup();
}

bool UdpSocket::OpenFor(int family) {
  // Reusing the open socket keeps the source port, under which the collector remembers the
  // templates.
  if (is_open() && family_ == family) return true;
  socket_.reset();
  // If opening fails, the family stays AF_UNSPEC and the next call tries again.
  family_ = AF_UNSPEC;
  socket_.reset(socket(family, SOCK_DGRAM, IPPROTO_UDP));
  if (is_open()) family_ = family;
  return is_open();
}

std::vector<CollectorAddress> WinsockTransport::Lookup(const std::string& host,
                                                       const std::string& port) {
  std::vector<CollectorAddress> out;
  if (!session_.started()) return out;
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  ADDRINFOW* found = nullptr;
  const std::wstring wide_host = Wide(FromUtf8(host));
  const std::wstring wide_port = Wide(FromUtf8(port));
  if (GetAddrInfoW(wide_host.c_str(), wide_port.c_str(), &hints, &found) != 0) return out;
  // Owns the list from here on, so it is freed even if filling the vector throws.
  const AddressList addresses(found);
  for (const ADDRINFOW* address = addresses.get(); address != nullptr; address = address->ai_next) {
    if (address->ai_family != AF_INET && address->ai_family != AF_INET6) continue;
    // Send copies the address into a sockaddr_storage, so a longer one could not be used.
    if (address->ai_addr == nullptr || address->ai_addrlen > sizeof(sockaddr_storage)) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(address->ai_addr);
    CollectorAddress collector{address->ai_family == AF_INET6,
                               Bytes(bytes, bytes + address->ai_addrlen)};
    // Drops repeated addresses but keeps the resolver's order.
    if (std::find(out.begin(), out.end(), collector) == out.end())
      out.push_back(std::move(collector));
  }
  return out;
}

bool WinsockTransport::Send(const CollectorAddress& to, const Bytes& datagram) {
  if (!socket_.OpenFor(to.ipv6 ? AF_INET6 : AF_INET)) return false;
  sockaddr_storage address{};
  if (to.system_form.size() > sizeof(address)) return false;
  std::memcpy(&address, to.system_form.data(), to.system_form.size());
  const int sent =
      sendto(socket_.get(), reinterpret_cast<const char*>(datagram.data()),
             static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&address),
             static_cast<int>(to.system_form.size()));
  // An error returns SOCKET_ERROR (-1), which cannot equal a datagram's size.
  return sent == static_cast<int>(datagram.size());
}

}  // namespace spotwright::psk
