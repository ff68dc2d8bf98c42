// The PSK Reporter unit: starts and stops the client library, keeps the description of our
// station (the local record) and turns one spot into one seen-callsign report.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace spotwright {

// One outcome the library tells about a report (its fifth, optional, function).
struct ReportOutcome {
  std::uint32_t report = 0;  // the report's number: 1 for the library's first seen-callsign call
  std::uint32_t state = 0;   // PSK_OUTCOME_... of pskreporter.h
  std::uint32_t detail = 0;  // refused: the call's status; failed: why (PSK_FAILED_...)
  std::int64_t unix_time = 0;
};

// The functions of PSKReporter.dll. An empty text reaches the library as a null pointer.
class PskReporterLibrary {
 public:
  virtual ~PskReporterLibrary() = default;
  virtual std::uint32_t Initialize(std::u16string_view host, std::u16string_view port) = 0;
  // `remote` and `local` are records (see BuildRemoteRecord) with embedded NULs.
  virtual std::uint32_t SeenCallsign(std::u16string_view remote, std::u16string_view local,
                                     std::uint32_t flags) = 0;
  virtual void Tickle() = 0;
  virtual void Uninitialize() = 0;
  // The outcome reader, which an older library lacks.
  virtual bool CanReadOutcomes() const { return false; }
  // The oldest outcome not read yet; nullopt when none waits (or there is no reader).
  virtual std::optional<ReportOutcome> ReadOutcome() { return std::nullopt; }
  // Has `notify` called (on any thread) each time an outcome can be read; an empty one stops the
  // calls. False when the library cannot tell (an older one): then the caller asks now and then.
  virtual bool NotifyOutcomes(std::function<void()> /*notify*/) { return false; }
};

// What one seen-callsign report got: its number, as the library counts them, and the status
// the call returned (0 taken).
struct SeenCallsignResult {
  std::uint32_t report = 0;
  std::uint32_t status = 0;
};

// What we tell the network about a report: heard automatically (the low bits' source 1).
inline constexpr std::uint32_t kSeenAutomatically = 1;

// The status a report gets, without a call into the library, once the close has begun to stop
// it (the library's own statuses are small numbers).
inline constexpr std::uint32_t kStatusLibraryStopping = 1000;

// Name and value fields, each followed by one NUL, the whole by one more NUL. Values go in
// unchanged (a NUL inside a value would split it; the callers pass trimmed edit texts).
std::u16string BuildLocalRecord(std::u16string_view call, std::u16string_view grid,
                                std::u16string_view program_id,
                                std::u16string_view program_version);
// `heard_at`, when given, adds the TIME field (Unix seconds): for a report handed over again
// after Spotwright stopped, which keeps the time it was heard.
std::u16string BuildRemoteRecord(std::u16string_view call, std::u16string_view mode,
                                 std::u16string_view frequency_hertz,
                                 std::optional<std::int64_t> heard_at = std::nullopt);

class PskReporter {
 public:
  explicit PskReporter(PskReporterLibrary& library) : library_(library) {}

  // Starts the library; true when it answered 0. Nobody acts on the outcome: reports are
  // made even after a failed start.
  bool ReporterStart(std::u16string_view host, std::u16string_view port);
  // Builds and keeps the local record; the library is not called.
  void SetLocalInformation(std::u16string_view call, std::u16string_view grid,
                           std::u16string_view program_id, std::u16string_view program_version);
  // Reports one heard station with the local record last set (none yet: a null pointer).
  SeenCallsignResult SendSeenCallsign(std::u16string_view call, std::u16string_view mode,
                                      std::u16string_view frequency_hertz, std::uint32_t flags);
  // A report made before Spotwright stopped, handed over again: heard at `heard_at`, with the
  // local record it went with then (empty: the one last set, none yet being a null pointer).
  // The local record kept here stays as it is.
  SeenCallsignResult SendSeenCallsignAgain(std::u16string_view call, std::u16string_view mode,
                                           std::u16string_view frequency_hertz, std::uint32_t flags,
                                           std::int64_t heard_at, std::u16string_view local_record);
  void Tickle();
  bool CanReadOutcomes() const { return library_.CanReadOutcomes(); }
  bool NotifyOutcomes(std::function<void()> notify) {
    return library_.NotifyOutcomes(std::move(notify));
  }
  // The oldest outcome the library has not told yet; nothing while the library stops.
  std::optional<ReportOutcome> ReadOutcome();

  // The close stops the library in two halves. BeginStop, on the window's thread: from now on
  // no report or tickle reaches the library (a report is answered at once with
  // kStatusLibraryStopping), and no outcome is read until Stop has returned, so that nothing
  // on the window's thread waits on the library while it sends what it holds. Stop, on a
  // thread of its own: the library's stop, which may take a few seconds.
  void BeginStop() { stopping_ = true; }
  void Stop();

  // Kept as the program's state; nothing in the program reads the last two.
  const std::u16string& LocalInformation() const { return local_information_; }
  // The call and grid of the local record last set; empty before the first.
  const std::u16string& LocalCall() const { return local_call_; }
  const std::u16string& LocalGrid() const { return local_grid_; }
  bool ReporterReady() const { return reporter_ready_; }
  std::int32_t LastReporterResult() const { return last_reporter_result_; }

 private:
  PskReporterLibrary& library_;
  std::u16string local_information_;
  std::u16string local_call_;
  std::u16string local_grid_;
  bool reporter_ready_ = false;
  std::int32_t last_reporter_result_ = 0;
  // Seen-callsign calls made, whatever they returned: the library numbers reports the same way.
  std::uint32_t reports_made_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> stopped_{false};
};

}  // namespace spotwright
