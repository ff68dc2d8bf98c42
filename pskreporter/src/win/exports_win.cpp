// The C exports of PSKReporter.dll (the four calls, the outcome reader and its notify). Each copies its
// arguments within bounds, hands them to the one ReporterLibrary of the process, and never lets
// an exception cross into the caller.
#include "pskreporter.h"

#include <memory>
#include <optional>

#include "core/record.h"
#include "core/reporter_library.h"
#include "win/winsock_transport_win.h"

namespace {

using spotwright::psk::CopyArgument;
using spotwright::psk::CopyRecord;
using spotwright::psk::ReporterLibrary;
using spotwright::psk::ReportOutcome;
using spotwright::psk::Status;

// The library instance of the process. Made on first use and never destroyed: at process exit a
// reporting thread may still be finishing a name lookup, and the instance must outlive it.
ReporterLibrary& TheLibrary() {
  static ReporterLibrary* const library =
      new ReporterLibrary([] { return std::make_unique<spotwright::psk::WinsockTransport>(); });
  return *library;
}

template <typename Call>
uint32_t Guarded(Call call) {
  try {
    return static_cast<uint32_t>(call());
  } catch (...) {
    return static_cast<uint32_t>(Status::kFailed);
  }
}

}  // namespace

extern "C" {

PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterInitialize(const PskChar* host,
                                                             const PskChar* port) {
  return Guarded([&] { return TheLibrary().Initialize(CopyArgument(host), CopyArgument(port)); });
}

PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterSeenCallsign(const PskChar* remote,
                                                               const PskChar* local,
                                                               uint32_t flags) {
  return Guarded(
      [&] { return TheLibrary().SeenCallsign(CopyRecord(remote), CopyRecord(local), flags); });
}

PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterTickle(void) {
  return Guarded([] { return TheLibrary().Tickle(); });
}

PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterUninitialize(void) {
  return Guarded([] { return TheLibrary().Uninitialize(); });
}

PSKREPORTER_API uint32_t PSKREPORTER_CALL ReporterReadOutcome(PskReportOutcome* outcome) {
  if (outcome == nullptr) return 0;
  try {
    const std::optional<ReportOutcome> oldest = TheLibrary().ReadOutcome();
    if (!oldest) return 0;
    *outcome = PskReportOutcome{oldest->report, static_cast<uint32_t>(oldest->state),
                                oldest->detail, 0, oldest->unix_time};
    return 1;
  } catch (...) {
    return 0;
  }
}

PSKREPORTER_API void PSKREPORTER_CALL ReporterNotifyOutcomes(PskOutcomeNotify notify,
                                                             void* context) {
  try {
    if (notify == nullptr) {
      TheLibrary().NotifyOutcomes({});
    } else {
      TheLibrary().NotifyOutcomes([notify, context] { notify(context); });
    }
  } catch (...) {
    // No memory for the notify: outcomes are still there to be read.
  }
}

}  // extern "C"
