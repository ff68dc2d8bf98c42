/*
 * Runs the start, report, wake and stop calls against one reporting thread. These calls hold the
 * same mutex from beginning to end, so they run one at a time, and a non-null thread_ is what
 * marks the library as started. A report is numbered, checked and handed to the thread object,
 * which logs it when accepted; refusals are logged here. The log outlives each run, so outcomes
 * can still be read after a stop.
 */
#include "core/reporter_library.h"

#include <chrono>
#include <random>

#include "core/record.h"
#include "core/report_records.h"
#include "core/station_values.h"
#include "common/port_number.h"
#include "common/utf8.h"

namespace spotwright::psk {
namespace {

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A new observation domain for every start, so the collector tells runs apart.
std::uint32_t RandomObservationDomain() {
  std::random_device random;
  return static_cast<std::uint32_t>(random());
}

}  // namespace

ReporterLibrary::ReporterLibrary(TransportFactory make_transport)
    : make_transport_(std::move(make_transport)) {}

Status ReporterLibrary::Initialize(const std::optional<std::u16string>& host,
                                   const std::optional<std::u16string>& port) {
  const std::lock_guard lock(mutex_);
  if (thread_) return Status::kAlreadyStarted;
  if (!host) return Status::kBadHost;
  if (!port) return Status::kBadPort;
  const std::string host_text = host->empty() ? kDefaultHost : ToUtf8(*host);
  const std::string port_text = port->empty() ? kDefaultPort : ToUtf8(*port);
  if (!ParsePort(port_text)) return Status::kBadPort;
  // A new run starts without a receiver, so an empty local record cannot pick up the one from the
  // run before.
  last_receiver_.reset();
  thread_ = std::make_unique<ReportingThread>(make_transport_(), host_text, port_text,
                                              RandomObservationDomain(), outcomes_);
  return Status::kOk;
}

Status ReporterLibrary::SeenCallsign(const std::optional<std::u16string>& remote,
                                     const std::optional<std::u16string>& local,
                                     std::uint32_t flags) {
  const std::lock_guard lock(mutex_);
  // Counted before any check, so refused calls use up a number too: if the second of three calls
  // is refused, the third is still report 3.
  const std::uint32_t report = ++reports_;
  const Status status = Take(remote, local, flags, report);
  if (status != Status::kOk)
    outcomes_->Refused(report, static_cast<std::uint32_t>(status), UnixNow());
  return status;
}

Status ReporterLibrary::Take(const std::optional<std::u16string>& remote,
                             const std::optional<std::u16string>& local, std::uint32_t flags,
                             std::uint32_t report) {
  if (!thread_) return Status::kNotStarted;
  if (!local) return Status::kBadLocalRecord;
  // No complete field means the last receiver is used; a record that has fields but no usable
  // callsign is refused.
  if (!SplitRecord(*local).empty()) {
    std::optional<Receiver> receiver = ReceiverFromRecord(*local);
    if (!receiver) return Status::kBadLocalRecord;
    // Kept from here on even when the remote record or the flags are refused below.
    last_receiver_ = std::move(receiver);
  }
  if (!remote) return Status::kBadRemoteRecord;
  std::optional<HeardStation> station = HeardStationFromRecord(*remote);
  if (!station) return Status::kBadRemoteRecord;
  const std::optional<std::uint8_t> source = InformationSourceFromFlags(flags);
  if (!source) return Status::kBadFlags;
  station->information_source = *source;
  const Taken taken = thread_->Add(last_receiver_, std::move(*station), report);
  return taken == Taken::kRepeated ? Status::kRepeated : Status::kOk;
}

Status ReporterLibrary::Tickle() {
  const std::lock_guard lock(mutex_);
  if (!thread_) return Status::kNotStarted;
  thread_->Wake();
  return Status::kOk;
}

Status ReporterLibrary::Uninitialize() {
  const std::lock_guard lock(mutex_);
  if (!thread_) return Status::kNotStarted;
  thread_->Stop(kStopBudget);
  thread_.reset();
  // Comes after Stop, so reports that its last flush got out in time are not marked as stopped.
  outcomes_->FailAllWaiting(FailedDetail::kStopped, UnixNow());
  return Status::kOk;
}

}  // namespace spotwright::psk
