// The Transport over Winsock: GetAddrInfoW for the lookup, one UDP socket opened with the first
// datagram and kept while the collector's address family stays, and sendto for every datagram.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>
#include <vector>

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

// A socket closed when the object goes.
class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  // Opens a socket of `family`, closing one of another family first; keeps an open one of the same.
  bool OpenFor(int family);
  bool is_open() const { return socket_ != INVALID_SOCKET; }
  SOCKET get() const { return socket_; }

 private:
  void Close();

  SOCKET socket_ = INVALID_SOCKET;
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
