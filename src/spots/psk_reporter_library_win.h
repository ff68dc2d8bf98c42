// PSKReporter.dll, imported with a delayed import. Its outcome reader is optional: it is looked
// up in the loaded library, and a library without it reads no outcomes.
#pragma once

#include "spots/psk_reporter.h"

namespace spotwright {

class PskReporterDll : public PskReporterLibrary {
 public:
  PskReporterDll();

  std::uint32_t Initialize(std::u16string_view host, std::u16string_view port) override;
  std::uint32_t SeenCallsign(std::u16string_view remote, std::u16string_view local,
                             std::uint32_t flags) override;
  void Tickle() override;
  void Uninitialize() override;
  bool CanReadOutcomes() const override { return read_outcome_ != nullptr; }
  std::optional<ReportOutcome> ReadOutcome() override;
  bool NotifyOutcomes(std::function<void()> notify) override;
  ~PskReporterDll() override;

 private:
  void* read_outcome_ = nullptr;     // ReporterReadOutcome, or null when the library lacks it
  void* notify_outcomes_ = nullptr;  // ReporterNotifyOutcomes, or null
  std::function<void()> notify_;     // what the library's notify calls
};

}  // namespace spotwright
