/*
 * Builds the NUL-separated records and passes reports to the library, keeping its own count of
 * them so that an outcome can be matched to its report by number. SetLocalInformation fills the
 * record that later reports carry. Two flags gate the library: once stopping_ is set, reports and
 * tickles stay out, and outcomes can be read again when stopped_ follows.
 */
#include "spots/psk_reporter.h"

#include <initializer_list>

#include "core/text.h"
#include "pskreporter.h"

namespace spotwright {

namespace {

// The fields "MODE" and "FT8" give 10 characters: 4 and a NUL, 3 and a NUL, then the closing NUL.
// Names and values must alternate, as nothing here checks the pairs.
std::u16string BuildRecord(std::initializer_list<std::u16string_view> fields) {
  std::u16string record;
  for (std::u16string_view field : fields) {
    record += field;
    record += u'\0';
  }
  record += u'\0';
  return record;
}

}  // namespace

std::u16string BuildLocalRecord(std::u16string_view call, std::u16string_view grid,
                                std::u16string_view program_id,
                                std::u16string_view program_version) {
  return BuildRecord({u"STATION_CALLSIGN", call, u"MY_GRIDSQUARE", grid, u"PROGRAMID", program_id,
                      u"PROGRAMVERSION", program_version});
}

std::u16string BuildRemoteRecord(std::u16string_view call, std::u16string_view mode,
                                 std::u16string_view frequency_hertz,
                                 std::optional<std::int64_t> heard_at) {
  if (!heard_at) return BuildRecord({u"CALL", call, u"MODE", mode, u"FREQ", frequency_hertz});
  const std::u16string time = Ascii(std::to_string(*heard_at));
  return BuildRecord({u"CALL", call, u"MODE", mode, u"FREQ", frequency_hertz, u"TIME", time});
}

bool PskReporter::ReporterStart(std::u16string_view host, std::u16string_view port) {
  reporter_ready_ = library_.Initialize(host, port) == PSK_STATUS_OK;
  return reporter_ready_;
}

void PskReporter::SetLocalInformation(std::u16string_view call, std::u16string_view grid,
                                      std::u16string_view program_id,
                                      std::u16string_view program_version) {
  local_information_ = BuildLocalRecord(call, grid, program_id, program_version);
  local_call_ = call;
  local_grid_ = grid;
}

SeenCallsignResult PskReporter::SendSeenCallsign(std::u16string_view call, std::u16string_view mode,
                                                 std::u16string_view frequency_hertz,
                                                 std::uint32_t flags) {
  // Number 0 matches no report, since counting starts at 1, and reports_made_ stays put because
  // the library does not count this one either.
  if (stopping_) return {0, kStatusLibraryStopping};  // the library numbers no report now
  const std::u16string remote = BuildRemoteRecord(call, mode, frequency_hertz);
  const std::uint32_t status = library_.SeenCallsign(remote, local_information_, flags);
  last_reporter_result_ = static_cast<std::int32_t>(status);
  return {++reports_made_, status};
}

SeenCallsignResult PskReporter::SendSeenCallsignAgain(std::u16string_view call,
                                                      std::u16string_view mode,
                                                      std::u16string_view frequency_hertz,
                                                      std::uint32_t flags, std::int64_t heard_at,
                                                      std::u16string_view local_record) {
  if (stopping_) return {0, kStatusLibraryStopping};
  const std::u16string remote = BuildRemoteRecord(call, mode, frequency_hertz, heard_at);
  const std::uint32_t status = library_.SeenCallsign(
      remote, local_record.empty() ? local_information_ : local_record, flags);
  last_reporter_result_ = static_cast<std::int32_t>(status);
  // Both send methods share one counter, so numbers follow the order of calls: two new reports and
  // then one handed over again get 1, 2 and 3.
  return {++reports_made_, status};
}

void PskReporter::Tickle() {
  if (!stopping_) library_.Tickle();
}

std::optional<ReportOutcome> PskReporter::ReadOutcome() {
  // Reading is possible before the stop begins and after it has ended; in between this returns at
  // once without entering the library.
  if (stopping_ && !stopped_) return std::nullopt;
  return library_.ReadOutcome();
}

// Sets stopping_ itself, so it also holds without a BeginStop before it. stopped_ must come after
// Uninitialize has returned: set earlier, it would let ReadOutcome into the library during its
// stop.
void PskReporter::Stop() {
  stopping_ = true;
  library_.Uninitialize();
  stopped_ = true;
}

}  // namespace spotwright
