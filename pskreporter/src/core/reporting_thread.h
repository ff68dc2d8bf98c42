// The library's own thread: hands what the send policy releases to the collector link. Callers
// only queue and wake it, so no call from the program waits on the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/outcome_log.h"
#include "core/send_policy.h"
#include "core/station.h"
#include "core/transport.h"

namespace spotwright::psk {

class ReportingThread {
 public:
  ReportingThread(std::unique_ptr<Transport> transport, std::string host, std::string port,
                  std::uint32_t observation_domain, std::shared_ptr<OutcomeLog> outcomes);
  ~ReportingThread();
  ReportingThread(const ReportingThread&) = delete;
  ReportingThread& operator=(const ReportingThread&) = delete;

  // Queues report number `report`, heard at station.heard_at or, when that is 0, now (held while
  // `receiver` is unknown), and notes its first outcome unless it is a repeat.
  Taken Add(const std::optional<Receiver>& receiver, HeardStation station, std::uint32_t report);
  // Lets the thread check whether something is due.
  void Wake();
  // Asks the thread to send everything still queued (looking the collector up first if needed)
  // and to end, and waits for that up to `budget`. A thread still busy then, in a name lookup
  // that hangs, finishes on its own; it owns everything it uses.
  void Stop(std::chrono::milliseconds budget);

 private:
  struct Shared;
  static void Run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace spotwright::psk
