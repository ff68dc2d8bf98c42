// The PSK Reporter unit: starts and stops the client library, keeps the description of our
// station (the local record) and turns one spot into one seen-callsign report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace spotwright {

// The four functions of PSKReporter.dll. An empty text reaches the library as a null pointer.
class PskReporterLibrary {
 public:
  virtual ~PskReporterLibrary() = default;
  virtual std::uint32_t Initialize(std::u16string_view host, std::u16string_view port) = 0;
  // `remote` and `local` are records (see BuildRemoteRecord) with embedded NULs.
  virtual std::uint32_t SeenCallsign(std::u16string_view remote, std::u16string_view local,
                                     std::uint32_t flags) = 0;
  virtual void Tickle() = 0;
  virtual void Uninitialize() = 0;
};

// What we tell the network about a report: heard automatically (the low bits' source 1).
inline constexpr std::uint32_t kSeenAutomatically = 1;

// Name and value fields, each followed by one NUL, the whole by one more NUL. Values go in
// unchanged (a NUL inside a value would split it; the callers pass trimmed edit texts).
std::u16string BuildLocalRecord(std::u16string_view call, std::u16string_view grid,
                                std::u16string_view program_id,
                                std::u16string_view program_version);
std::u16string BuildRemoteRecord(std::u16string_view call, std::u16string_view mode,
                                 std::u16string_view frequency_hertz);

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
  void SendSeenCallsign(std::u16string_view call, std::u16string_view mode,
                        std::u16string_view frequency_hertz, std::uint32_t flags);
  void Tickle() { library_.Tickle(); }
  void Uninitialize() { library_.Uninitialize(); }

  // Kept as the program's state; nothing in the program reads the last two.
  const std::u16string& LocalInformation() const { return local_information_; }
  bool ReporterReady() const { return reporter_ready_; }
  std::int32_t LastReporterResult() const { return last_reporter_result_; }

 private:
  PskReporterLibrary& library_;
  std::u16string local_information_;
  bool reporter_ready_ = false;
  std::int32_t last_reporter_result_ = 0;
};

}  // namespace spotwright
