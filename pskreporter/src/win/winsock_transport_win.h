// The Transport over Winsock: one UDP socket for the run, created once the collector's address
// is known, and sendto for every datagram.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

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
  bool Open(int family);
  bool is_open() const { return socket_ != INVALID_SOCKET; }
  SOCKET get() const { return socket_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

class WinsockTransport : public Transport {
 public:
  bool Resolve(const std::string& host, const std::string& port) override;
  void Send(const Bytes& datagram) override;

 private:
  WinsockSession session_;
  UdpSocket socket_;
  sockaddr_storage collector_{};
  int collector_length_ = 0;
};

}  // namespace spotwright::psk
