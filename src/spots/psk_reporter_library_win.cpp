#include "spots/psk_reporter_library_win.h"

#include <string>

#include "pskreporter.h"

namespace spotwright {

namespace {

// A NUL-terminated copy of the text for the library; an empty text is passed as a null pointer.
class LibraryText {
 public:
  explicit LibraryText(std::u16string_view text) : text_(text.begin(), text.end()) {}
  const PskChar* get() const { return text_.empty() ? nullptr : text_.c_str(); }

 private:
  std::wstring text_;
};

}  // namespace

std::uint32_t PskReporterDll::Initialize(std::u16string_view host, std::u16string_view port) {
  return ReporterInitialize(LibraryText(host).get(), LibraryText(port).get());
}

std::uint32_t PskReporterDll::SeenCallsign(std::u16string_view remote, std::u16string_view local,
                                           std::uint32_t flags) {
  return ReporterSeenCallsign(LibraryText(remote).get(), LibraryText(local).get(), flags);
}

void PskReporterDll::Tickle() { ReporterTickle(); }

void PskReporterDll::Uninitialize() { ReporterUninitialize(); }

}  // namespace spotwright
