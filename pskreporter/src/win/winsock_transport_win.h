// The Transport over Winsock: GetAddrInfoW for the lookup, one UDP socket opened with the first
// datagram and kept while the collector's address family stays, and sendto for every datagram.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>
#include <vector>

#include "common/handles_win.h"
#include "core/transport.h"

namespace spotwright::psk {

// Winsock started for as long as the object lives.
class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

struct SocketTraits {
  using Handle = SOCKET;
  static Handle Invalid() { return INVALID_SOCKET; }
  static void Close(Handle socket) { closesocket(socket); }
};

// A socket closed when the object goes.
class UdpSocket {
 public:
  // Opens a socket of `family`, closing one of another family first; keeps an open one of the same.
  bool OpenFor(int family);
  bool is_open() const { return static_cast<bool>(socket_); }
  SOCKET get() const { return socket_.get(); }

 private:
  UniqueHandle<SocketTraits> socket_;
  int family_ = AF_UNSPEC;
};

class WinsockTransport : public Transport {
 public:
  std::vector<CollectorAddress> Lookup(const std::string& host, const std::string& port) override;
  bool Send(const CollectorAddress& to, const Bytes& datagram) override;

 private:
  WinsockSession session_;
  UdpSocket socket_;
};

}  // namespace spotwright::psk
