// The library's own thread: looks the collector up, then sends what the send policy releases.
// Callers only queue and wake it, so no call from the program waits on the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "core/station.h"
#include "core/transport.h"

namespace spotwright::psk {

// A collector that does not resolve is looked up again after this long; reports wait meanwhile.
inline constexpr std::int64_t kResolveRetrySeconds = 60;

class ReportingThread {
 public:
  ReportingThread(std::unique_ptr<Transport> transport, std::string host, std::string port,
                  std::uint32_t observation_domain);
  ~ReportingThread();
  ReportingThread(const ReportingThread&) = delete;
  ReportingThread& operator=(const ReportingThread&) = delete;

  // Queues a report heard now; false when it repeats a callsign on the same band within the hour.
  bool Add(const Receiver& receiver, HeardStation station);
  // Lets the thread check whether something is due.
  void Wake();
  // Asks the thread to send everything still queued (looking the collector up first if that has
  // not succeeded yet) and to end, and waits for that up to `budget`. A thread still busy then, in
  // a name lookup that hangs, finishes on its own; it owns everything it uses.
  void Stop(std::chrono::milliseconds budget);

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace spotwright::psk
