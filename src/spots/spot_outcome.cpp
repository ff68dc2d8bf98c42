/*
 * Turns what each destination reports (an HTTP result, a PSK Reporter status or event, a DX
 * cluster verdict) into one Outcome: a word, a detail, and whether it is settled. For DX Summit
 * and the DX cluster it also tells whether a spot may have arrived, which decides whether it
 * counts for repeats. The same question can be asked of the outcome text alone, so the wording
 * here is data as well: the journal tests look for phrases that the functions above them write,
 * and both must change together. The functions keep no state between calls.
 */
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
    // A status not listed is told by its number alone.
    default: return reason;
  }
}

constexpr std::uint32_t kNameNotResolved = 12007;       // ERROR_WINHTTP_NAME_NOT_RESOLVED
constexpr std::uint32_t kCannotConnect = 12029;         // ERROR_WINHTTP_CANNOT_CONNECT
constexpr std::uint32_t kTimedOut = 12002;              // ERROR_WINHTTP_TIMEOUT
constexpr std::uint32_t kConnectionReset = 12030;       // ERROR_WINHTTP_CONNECTION_ERROR
constexpr std::uint32_t kInvalidReply = 12152;          // ERROR_WINHTTP_INVALID_SERVER_RESPONSE
constexpr std::uint32_t kSecureChannel = 12157;         // ERROR_WINHTTP_SECURE_CHANNEL_ERROR
// This code and kCertRevoked are in CertificateNotTrusted's list too: the constants only give them
// their own wording in RequestError, while the list is what stops a retry.
constexpr std::uint32_t kCertRevocationFailed = 12057;  // ERROR_WINHTTP_SECURE_CERT_REV_FAILED
constexpr std::uint32_t kCertRevoked = 12170;           // ERROR_WINHTTP_SECURE_CERT_REVOKED

// The errors of a certificate found wanting (ERROR_WINHTTP_SECURE_*): its date, its name, its
// issuer, its revocation, its use, or "one or more errors in the certificate".
bool CertificateNotTrusted(std::uint32_t error) {
  switch (error) {
    case 12037:  // ..._CERT_DATE_INVALID
    case 12038:  // ..._CERT_CN_INVALID
    case 12045:  // ..._INVALID_CA
    case 12057:  // ..._CERT_REV_FAILED
    case 12169:  // ..._INVALID_CERT
    case 12170:  // ..._CERT_REVOKED
    case 12175:  // ..._FAILURE
    case 12179:  // ..._CERT_WRONG_USAGE
      return true;
    default: return false;
  }
}

// Why no reply came, for the failures an operator can act on.
std::string RequestError(const HttpResult& result) {
  switch (result.error) {
    case kNameNotResolved: return "host name not resolved";
    case kCannotConnect: return "could not connect (refused or unreachable)";
    case kTimedOut:
      // This must come before the plain test of `sent`: with both flags set, the row must not say
      // that only the answer was missing. The text has none of kNotArrivedMarks, so the row counts
      // for repeats.
      if (result.sent && result.connecting) {
        return "timed out while connecting; the request may have gone out all the same";
      }
      return result.sent ? "timed out waiting for the answer"
                         : "timed out before the request was sent";
    case kConnectionReset:
      return result.sent ? "connection reset or closed before the answer came"
                         : "connection reset or closed before the request was sent";
    case kInvalidReply: return "not a valid HTTP reply";
    case kSecureChannel:
      return result.sent ? "the secure connection failed after the request was sent"
                         : "no secure connection could be made (TLS handshake failed)";
    case kCertRevocationFailed:
      return "the host's certificate is not trusted: whether it was revoked could not be checked "
             "(its issuer's revocation list or responder could not be reached)";
    case kCertRevoked: return "the host's certificate is not trusted: its issuer revoked it";
    case kNoThreadForRequest: return "no thread for the request";
    case kNotSentAtClose: return "request not sent: Spotwright closed first";
    case 0: return "no reply";
    default:
      // The two revocation codes were answered above; the other certificate errors share this
      // text, whose "certificate is not trusted" is one of kNotArrivedMarks.
      if (CertificateNotTrusted(result.error)) return "the host's certificate is not trusted";
      // An error without its own case still tells whether the request left: unsent, 12345 reads
      // "error 12345; the request was not sent", and the journal test finds "request was not sent"
      // in it.
      return "error " + std::to_string(result.error) +
             (result.sent ? "" : "; the request was not sent");
  }
}

// DxSummitArrival and DxSummitOutcome both ask this, so a 429 or 503 is a failure worth retrying
// in both, and never a refusal.
bool ComeBackLater(std::uint32_t status) { return status == 429 || status == 503; }

// Words a failed row uses only when the request surely did not reach the host.
constexpr std::string_view kNotArrivedMarks[] = {
    "host name not resolved",    "could not connect",          "before the request was sent",
    "request was not sent",      "request not sent",           "come back later",
    "no thread for the request", "certificate is not trusted", "no secure connection"};

}  // namespace

std::u16string_view DestinationName(Destination destination) {
  switch (destination) {
    case Destination::PskReporter: return u"PSK Reporter";
    case Destination::DxSummit: return u"DX Summit";
    case Destination::DxCluster: return u"DX cluster";
  }
  return u"DX Summit";
}

std::string_view WordText(OutcomeWord word) {
  switch (word) {
    case OutcomeWord::Waiting: return "waiting";
    case OutcomeWord::Sent: return "sent";
    case OutcomeWord::Held: return "held";
    case OutcomeWord::Refused: return "refused";
    case OutcomeWord::Failed: return "failed";
    case OutcomeWord::Skipped: return "skipped";
    case OutcomeWord::Retrying: return "retrying";
  }
  return "waiting";
}

// With an empty detail the word stands alone. Otherwise Failed with "HTTP 503" gives "failed: HTTP
// 503". The word always comes first, which the journal tests rely on.
std::string Outcome::Text() const {
  std::string text(WordText(word));
  // "retrying in 60 s: ..." reads on from its word.
  if (!detail.empty()) text += (word == OutcomeWord::Retrying ? " " : ": ") + detail;
  return text;
}

// Status 0 means that no reply came, so the error and `sent` decide. A timeout (12002) after
// sending may have arrived; 12029 surely did not, even if `sent` is set. With a reply, 204 is
// delivered, 503 did not arrive, and 302, 404 or 500 is refused.
Arrival DxSummitArrival(const HttpResult& result) {
  if (result.status >= 200 && result.status < 300) return Arrival::Delivered;
  if (result.status == 0) {
    // A certificate is checked before the request goes.
    const bool no_connection = result.error == kNameNotResolved || result.error == kCannotConnect ||
                               CertificateNotTrusted(result.error);
    return result.sent && !no_connection ? Arrival::MayHaveArrived : Arrival::SurelyNotArrived;
  }
  return ComeBackLater(result.status) ? Arrival::SurelyNotArrived : Arrival::Refused;
}

// A spot that may have arrived is not retried, since it could then appear twice, and a refusal is
// final. A certificate error did not arrive either, but is left out of the retries. The error is
// looked at only when there is no status.
bool DxSummitWorthRetrying(const HttpResult& result) {
  return DxSummitArrival(result) == Arrival::SurelyNotArrived &&
         !(result.status == 0 && CertificateNotTrusted(result.error));
}

bool CountsForRepeats(Arrival arrival) {
  return arrival == Arrival::Delivered || arrival == Arrival::MayHaveArrived;
}

Outcome DxSummitOutcome(const HttpResult& result) {
  if (result.status == 0) return {OutcomeWord::Failed, RequestError(result), true};
  std::string detail = "HTTP " + std::to_string(result.status);
  if (result.status >= 200 && result.status < 300) return {OutcomeWord::Sent, detail, true};
  if (result.status >= 300 && result.status < 400) detail += " (redirect not followed)";
  if (ComeBackLater(result.status))
    return {OutcomeWord::Failed, detail + " (come back later)", true};
  return {OutcomeWord::Refused, detail, true};
}

// Only the detail is taken over, not its word, so Text() reads "retrying in 60 s: host name not
// resolved". It is not settled: a later try brings the last word.
Outcome DxSummitRetryOutcome(const HttpResult& result, std::int64_t seconds) {
  return {OutcomeWord::Retrying,
          "in " + std::to_string(seconds) + " s: " + DxSummitOutcome(result).detail, false};
}

Outcome DxSummitFinalOutcome(const HttpResult& result, int tries,
                             std::int64_t gave_up_after_minutes) {
  Outcome outcome = DxSummitOutcome(result);
  // Giving up takes precedence over the count of tries: 10 minutes and 3 tries add "; gave up
  // after 10 min, 3 tries". With 0 minutes, a second try adds " (2nd try)" and a first try adds
  // nothing.
  if (gave_up_after_minutes != 0) {
    outcome.detail += "; gave up after " + std::to_string(gave_up_after_minutes) + " min, " +
                      std::to_string(tries) + (tries == 1 ? " try" : " tries");
  } else if (tries > 1) {
    const char* suffix = tries == 2 ? "nd" : tries == 3 ? "rd" : "th";
    outcome.detail += " (" + std::to_string(tries) + suffix + " try)";
  }
  return outcome;
}

// The counterpart of CountsForRepeats for a row's text. A failed row counts unless it holds one of
// kNotArrivedMarks, so an unknown failure is taken as possibly arrived. "failed: timed out waiting
// for the answer" counts; "failed: HTTP 503 (come back later)" does not.
bool JournalOutcomeCountsForRepeats(std::string_view outcome) {
  if (outcome.rfind("sent", 0) == 0) return true;
  if (outcome.rfind("failed", 0) != 0) return false;  // refused, skipped
  for (std::string_view mark : kNotArrivedMarks) {
    if (outcome.find(mark) != std::string_view::npos) return false;
  }
  return true;
}

Outcome PskCallOutcome(std::uint32_t status, bool library_tells_outcomes) {
  if (status == kStatusLibraryStopping) {
    return {OutcomeWord::Failed, "not sent: the library was stopping as Spotwright closed", true};
  }
  if (status == PSK_STATUS_REPEATED) return {OutcomeWord::Skipped, kPskAlreadyReported, true};
  if (status != PSK_STATUS_OK) return {OutcomeWord::Refused, RefusalReason(status), true};
  // Not settled: PskLibraryOutcome gives the later words. A library that tells no outcomes will
  // say nothing more, so the next line settles the report at once.
  if (library_tells_outcomes) return {OutcomeWord::Waiting, "taken by the library", false};
  return {OutcomeWord::Sent, "taken by the library, which tells nothing further", true};
}

// What `detail` means depends on the state: a PSK_STATUS_ value for a refusal, a PSK_FAILED_ value
// for a failure. An unknown state gives nothing.
std::optional<Outcome> PskLibraryOutcome(const ReportOutcome& outcome) {
  switch (outcome.state) {
    case PSK_OUTCOME_QUEUED:
      return Outcome{OutcomeWord::Waiting, "queued for the next datagram", false};
    case PSK_OUTCOME_HELD:
      return Outcome{OutcomeWord::Held, "waiting for My Call and My Grid", false};
    case PSK_OUTCOME_SENT:
      return Outcome{OutcomeWord::Sent, "in a datagram at " + IsoUtcText(outcome.unix_time), true};
    case PSK_OUTCOME_REFUSED:
      return outcome.detail == PSK_STATUS_REPEATED
                 ? Outcome{OutcomeWord::Skipped, kPskAlreadyReported, true}
                 : Outcome{OutcomeWord::Refused, RefusalReason(outcome.detail), true};
    case PSK_OUTCOME_FAILED:
      switch (outcome.detail) {
        case PSK_FAILED_UNRESOLVED:
          // Failed but not settled, as the library tries again by itself: here the word alone does
          // not tell that an outcome is final.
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

Outcome DxClusterOutcome(const ClusterVerdict& verdict) {
  using Kind = ClusterVerdict::Kind;
  switch (verdict.kind) {
    case Kind::Confirmed: return {OutcomeWord::Sent, "confirmed by the node", true};
    case Kind::Refused: return {OutcomeWord::Refused, "the node said: " + verdict.detail, true};
    case Kind::Waiting:
      return {OutcomeWord::Retrying,
              "in " + std::to_string(verdict.retry_in_seconds) + " s: " + verdict.detail, false};
    case Kind::Leaving: return {OutcomeWord::Waiting, "the command is about to go", false};
    case Kind::MayHaveArrived:
    case Kind::GaveUp: break;
  }
  // MayHaveArrived and GaveUp both end here as failed, and only the verdict's detail tells them
  // apart in the row.
  return {OutcomeWord::Failed, verdict.detail, true};
}

bool DxClusterCountsForRepeats(ClusterVerdict::Kind kind) {
  return kind == ClusterVerdict::Kind::Confirmed || kind == ClusterVerdict::Kind::MayHaveArrived;
}

// The reverse of the DX Summit test: a failed row counts only if its text says "may have arrived".
// An empty text does not count.
bool DxClusterJournalOutcomeCountsForRepeats(std::string_view outcome) {
  return outcome.substr(0, 4) == "sent" ||
         outcome.find("may have arrived") != std::string_view::npos;
}

Outcome OutcomeAtClose(const Outcome& open) {
  if (open.settled) return open;
  if (open.word == OutcomeWord::Held) {
    return {OutcomeWord::Held, open.detail + ", still held when Spotwright closed", true};
  }
  // The last known text is quoted whole, so its marks survive: "failed: no final outcome when
  // Spotwright closed (last known: retrying in 60 s: host name not resolved)" still holds a
  // not-arrived mark and does not count for repeats.
  return {OutcomeWord::Failed,
          "no final outcome when Spotwright closed (last known: " + open.Text() + ")", true};
}

}  // namespace spotwright
