#include "spots/spot_outcome.h"

#include "core/utc_text.h"
#include "pskreporter.h"

namespace spotwright {

namespace {

// Why ReporterSeenCallsign did not take a report, by the status it returned.
std::string RefusalReason(std::uint32_t status) {
  std::string reason = "status " + std::to_string(status);
  switch (status) {
    case PSK_STATUS_NOT_STARTED: return reason + ", the library was not running";
    case PSK_STATUS_BAD_REMOTE_RECORD:
      return reason + ", the heard station's call, mode or frequency was not usable";
    case PSK_STATUS_BAD_LOCAL_RECORD: return reason + ", My Call is not a callsign";
    case PSK_STATUS_NO_LOCAL_RECORD: return reason + ", no station (My Call and My Grid) given yet";
    case PSK_STATUS_BAD_FLAGS: return reason + ", bad flags";
    case PSK_STATUS_REPEATED:
      return reason + ", that callsign was reported on that band within the hour";
    case PSK_STATUS_FAILED: return reason + ", the system refused (no memory or no network)";
    default: return reason;
  }
}

// WinHTTP's error codes for the failures an operator can act on, and Spotwright's own for a
// request that never left.
std::string RequestError(std::uint32_t error) {
  switch (error) {
    case 12007: return "host name not resolved";
    case 12029: return "could not connect (refused or unreachable)";
    case 12002: return "timed out";
    case 12030: return "connection reset or closed";
    case 12152: return "not a valid HTTP reply";
    case kNoThreadForRequest: return "no thread for the request";
    case 0: return "no reply";
    default: return "error " + std::to_string(error);
  }
}

}  // namespace

std::u16string_view DestinationName(Destination destination) {
  return destination == Destination::PskReporter ? u"PSK Reporter" : u"DX Summit";
}

std::string_view WordText(OutcomeWord word) {
  switch (word) {
    case OutcomeWord::Waiting: return "waiting";
    case OutcomeWord::Sent: return "sent";
    case OutcomeWord::Held: return "held";
    case OutcomeWord::Refused: return "refused";
    case OutcomeWord::Failed: return "failed";
    case OutcomeWord::Skipped: return "skipped";
  }
  return "waiting";
}

std::string Outcome::Text() const {
  std::string text(WordText(word));
  if (!detail.empty()) text += ": " + detail;
  return text;
}

Outcome DxSummitOutcome(const HttpResult& result) {
  if (result.status == 0) return {OutcomeWord::Failed, RequestError(result.error), true};
  const std::string detail = "HTTP " + std::to_string(result.status);
  if (result.status >= 200 && result.status < 300) return {OutcomeWord::Sent, detail, true};
  if (result.status >= 400 && result.status < 500) return {OutcomeWord::Refused, detail, true};
  return {OutcomeWord::Failed, detail, true};
}

Outcome PskCallOutcome(std::uint32_t status, bool library_tells_outcomes) {
  if (status == kStatusLibraryStopping) {
    return {OutcomeWord::Failed, "not sent: the library was stopping as Spotwright closed", true};
  }
  if (status != PSK_STATUS_OK) return {OutcomeWord::Refused, RefusalReason(status), true};
  if (library_tells_outcomes) return {OutcomeWord::Waiting, "taken by the library", false};
  return {OutcomeWord::Sent, "taken by the library, which tells nothing further", true};
}

std::optional<Outcome> PskLibraryOutcome(const ReportOutcome& outcome) {
  switch (outcome.state) {
    case PSK_OUTCOME_QUEUED:
      return Outcome{OutcomeWord::Waiting, "queued for the next datagram", false};
    case PSK_OUTCOME_HELD:
      return Outcome{OutcomeWord::Held, "waiting for My Call and My Grid", false};
    case PSK_OUTCOME_SENT:
      return Outcome{OutcomeWord::Sent, "in a datagram at " + IsoUtcText(outcome.unix_time), true};
    case PSK_OUTCOME_REFUSED:
      return Outcome{OutcomeWord::Refused, RefusalReason(outcome.detail), true};
    case PSK_OUTCOME_FAILED:
      switch (outcome.detail) {
        case PSK_FAILED_UNRESOLVED:
          return Outcome{OutcomeWord::Failed, "collector name not resolved, will retry", false};
        case PSK_FAILED_UNREACHABLE:
          return Outcome{OutcomeWord::Failed, "datagram could not be sent, will retry", false};
        case PSK_FAILED_QUEUE_FULL:
          return Outcome{OutcomeWord::Failed, "dropped, the queue was full", true};
        case PSK_FAILED_STOPPED:
          return Outcome{OutcomeWord::Failed, "still unsent when Spotwright closed", true};
        default:
          return Outcome{OutcomeWord::Failed, "reason " + std::to_string(outcome.detail), true};
      }
    default: return std::nullopt;
  }
}

Outcome OutcomeAtClose(const Outcome& open) {
  if (open.settled) return open;
  if (open.word == OutcomeWord::Held) {
    return {OutcomeWord::Held, open.detail + ", still held when Spotwright closed", true};
  }
  return {OutcomeWord::Failed,
          "no final outcome when Spotwright closed (last known: " + open.Text() + ")", true};
}

}  // namespace spotwright
