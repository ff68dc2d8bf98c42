#include "spots/psk_reporter_library_win.h"

#include <windows.h>

#include <string>

#include "common/wide_text_win.h"
#include "pskreporter.h"

namespace spotwright {

namespace {

// A NUL-terminated copy of the text for the library; an empty text is passed as a null pointer.
class LibraryText {
 public:
  explicit LibraryText(std::u16string_view text) : text_(Wide(text)) {}
  const PskChar* get() const { return text_.empty() ? nullptr : text_.c_str(); }

 private:
  std::wstring text_;
};

using ReadOutcomeCall = uint32_t(PSKREPORTER_CALL*)(PskReportOutcome*);
using NotifyOutcomesCall = void(PSKREPORTER_CALL*)(PskOutcomeNotify, void*);

// The library's notify: calls the function the program gave. It runs on the library's threads,
// called from its code, so nothing may be thrown out of it (it would end the program there).
void PSKREPORTER_CALL CallNotify(void* notify) noexcept {
  (*static_cast<const std::function<void()>*>(notify))();
}

}  // namespace

PskReporterDll::PskReporterDll() {
  // The library is loaded by the time the window is made (see RequireReporterLibrary).
  if (HMODULE library = GetModuleHandleW(L"PSKReporter.dll")) {
    read_outcome_ = reinterpret_cast<void*>(GetProcAddress(library, "ReporterReadOutcome"));
    notify_outcomes_ = reinterpret_cast<void*>(GetProcAddress(library, "ReporterNotifyOutcomes"));
  }
}

PskReporterDll::~PskReporterDll() { NotifyOutcomes({}); }

bool PskReporterDll::NotifyOutcomes(std::function<void()> notify) {
  if (notify_outcomes_ == nullptr || read_outcome_ == nullptr) return false;
  const auto set = reinterpret_cast<NotifyOutcomesCall>(notify_outcomes_);
  set(nullptr, nullptr);  // from here on the notify held so far is not called
  notify_ = std::move(notify);
  if (notify_) set(CallNotify, &notify_);
  return true;
}

std::optional<ReportOutcome> PskReporterDll::ReadOutcome() {
  if (read_outcome_ == nullptr) return std::nullopt;
  PskReportOutcome outcome = {};
  if (reinterpret_cast<ReadOutcomeCall>(read_outcome_)(&outcome) == 0) return std::nullopt;
  return ReportOutcome{outcome.report, outcome.state, outcome.detail, outcome.unix_time};
}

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
