// PSKReporter.dll, imported at load time.
#pragma once

#include "spots/psk_reporter.h"

namespace spotwright {

class PskReporterDll : public PskReporterLibrary {
 public:
  std::uint32_t Initialize(std::u16string_view host, std::u16string_view port) override;
  std::uint32_t SeenCallsign(std::u16string_view remote, std::u16string_view local,
                             std::uint32_t flags) override;
  void Tickle() override;
  void Uninitialize() override;
};

}  // namespace spotwright
