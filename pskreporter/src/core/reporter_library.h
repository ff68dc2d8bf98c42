// The four calls of PSKReporter.dll, behind the C exports: checks the arguments, keeps the last
// local record, and runs one ReportingThread between ReporterInitialize and ReporterUninitialize.
// Arguments arrive as copies made with CopyRecord/CopyArgument; nullopt means the caller's text had
// no end within the bound.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/outcome_log.h"
#include "core/reporting_thread.h"
#include "core/station.h"
#include "core/status.h"
#include "core/transport.h"

namespace spotwright::psk {

inline constexpr char kDefaultHost[] = "report.pskreporter.info";
inline constexpr char kDefaultPort[] = "4739";
// How long ReporterUninitialize may wait for the last datagrams to leave.
inline constexpr std::chrono::milliseconds kStopBudget{2000};

using TransportFactory = std::function<std::unique_ptr<Transport>()>;

class ReporterLibrary {
 public:
  explicit ReporterLibrary(TransportFactory make_transport);

  // An empty host or port means the live collector. Returns kOk once the thread runs; the name
  // is looked up on the thread, once a report is due.
  Status Initialize(const std::optional<std::u16string>& host,
                    const std::optional<std::u16string>& port);
  // Queues a report. An empty local record stands for the last one seen since Initialize; before
  // any was seen the report is held until one comes. Every call gets the next report number and
  // an outcome.
  Status SeenCallsign(const std::optional<std::u16string>& remote,
                      const std::optional<std::u16string>& local, std::uint32_t flags);
  Status Tickle();
  // Sends what is queued (waiting at most kStopBudget) and stops; what could not be sent gets the
  // outcome failed (stopped).
  Status Uninitialize();
  // The oldest outcome not read yet.
  std::optional<ReportOutcome> ReadOutcome() { return outcomes_->Read(); }
  // Called each time an outcome is added (see OutcomeLog::SetNotify).
  void NotifyOutcomes(std::function<void()> notify) { outcomes_->SetNotify(std::move(notify)); }

 private:
  std::mutex mutex_;
  TransportFactory make_transport_;
  std::unique_ptr<ReportingThread> thread_;
  Status Take(const std::optional<std::u16string>& remote,
              const std::optional<std::u16string>& local, std::uint32_t flags,
              std::uint32_t report);

  std::optional<Receiver> last_receiver_;
  std::uint32_t reports_ = 0;  // numbered calls of SeenCallsign, for the life of the object
  const std::shared_ptr<OutcomeLog> outcomes_ = std::make_shared<OutcomeLog>();
};

}  // namespace spotwright::psk
