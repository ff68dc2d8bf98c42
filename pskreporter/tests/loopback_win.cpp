// Loopback check of PSKReporter.dll under Windows (or Wine): a UDP socket on 127.0.0.1 plays the
// collector, the DLL reports two stations for two local records, and the datagrams that arrive are
// walked strictly. Exit code 0 when everything holds.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "pskreporter.h"

namespace {

// Check only counts a failed condition and lets the run go on; main turns the count into the exit
// code.
int failures = 0;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
  if (!ok) ++failures;
}

// Each text is closed by its own NUL and one more NUL closes the record, so {CALL, K1ABC} becomes
// 4+1+5+1+1 = 12 units. Names and values must alternate in the list. Callers pass c_str() of the
// temporary string, which lives until the end of the full call expression.
std::wstring Record(std::initializer_list<const wchar_t*> texts) {
  std::wstring record;
  for (const wchar_t* text : texts) {
    record += text;
    record += L'\0';
  }
  record += L'\0';
  return record;
}

struct Datagram {
  std::vector<std::uint8_t> bytes;
  std::uint16_t source_port = 0;
};

class Collector {
 public:
  // Port 0 in the zeroed address lets the system choose a free port, and getsockname then reads
  // back which one it was. The socket is bound before the DLL is given the port, so no datagram
  // can arrive ahead of it.
  Collector() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Bounds each recvfrom at 5 seconds, so a datagram that does not come turns into a failed
    // check instead of a hang.
    const DWORD timeout_ms = 5000;
    setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout_ms),
               sizeof(timeout_ms));
  }
  ~Collector() {
    closesocket(socket_);
    WSACleanup();
  }
  std::uint16_t port() const { return port_; }
  // Returns false on timeout, on error and for an empty datagram, and leaves out untouched in
  // those cases. Winsock also reports an error when a datagram is longer than the buffer, so a
  // truncated one is not taken as whole.
  bool Receive(Datagram& out) {
    std::uint8_t buffer[2048];
    sockaddr_in from{};
    int from_length = sizeof(from);
    const int got = recvfrom(socket_, reinterpret_cast<char*>(buffer), sizeof(buffer), 0,
                             reinterpret_cast<sockaddr*>(&from), &from_length);
    if (got <= 0) return false;
    out.bytes.assign(buffer, buffer + got);
    out.source_port = ntohs(from.sin_port);
    return true;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
};

// Reads size bytes in network order, highest first: 00 0A gives 10. A position past the end throws
// through at().
std::uint64_t Number(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | bytes.at(at + i);
  return value;
}

// Reads one length byte and then that many characters, and moves at past both. For 05 "K1ABC" it
// moves at by 6, which is why calls in a row read neighbouring fields.
std::string Text(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  const std::size_t size = bytes.at(at);
  std::string text(bytes.begin() + at + 1, bytes.begin() + at + 1 + size);
  at += 1 + size;
  return text;
}

// Walks the sets (lengths and zero padding) and returns the receiver and first sender it carries.
struct Walked {
  // Stays false on each early return of Walk, although fields read before that point keep their
  // values.
  bool well_formed = false;
  bool with_templates = false;
  std::string receiver;
  std::string locator;
  std::string software;
  // Starts as a non-empty text so that an empty antenna proves an empty field was read, not that
  // none was read.
  std::string antenna = "unset";
  std::string sender;
  std::uint64_t frequency = 0;
  std::string mode;
  std::uint64_t source = 0;
};

Walked Walk(const std::vector<std::uint8_t>& bytes) {
  Walked out;
  // The size test comes first because the two reads after it need those header bytes to exist.
  if (bytes.size() < 16 || Number(bytes, 0, 2) != 10 || Number(bytes, 2, 2) != bytes.size())
    return out;
  std::size_t at = 16;
  while (at < bytes.size()) {
    const std::uint64_t id = Number(bytes, at, 2);
    const std::uint64_t length = Number(bytes, at + 2, 2);
    // A length below 4 would not even cover the set's own header, and a length of 0 would keep the
    // loop at the same place forever.
    if (length < 4 || length % 4 != 0 || at + length > bytes.size()) return out;
    std::size_t field = at + 4;
    if (id == 2 || id == 3) out.with_templates = true;
    // The record layouts of these two set ids are fixed here, not taken from the templates in the
    // datagram. The reads must therefore follow the order in which the fields are sent.
    if (id == 0x9992) {
      out.receiver = Text(bytes, field);
      out.locator = Text(bytes, field);
      out.software = Text(bytes, field);
      out.antenna = Text(bytes, field);
    } else if (id == 0x9993) {
      out.sender = Text(bytes, field);
      // Five bytes are needed because 10489540000 does not fit in 32 bits, whose largest value is
      // 4294967295.
      out.frequency = Number(bytes, field, 5);
      field += 5;
      out.mode = Text(bytes, field);
      out.source = Number(bytes, field, 1);
      // Steps over the source byte just read and four more bytes that are not examined, so that
      // field stands at the end of the record.
      field += 1 + 4;
    }
    if (id >= 256) {
      // The subtraction is unsigned, so a record that ran past its set wraps to a huge value and
      // is refused here too. A data set with another id leaves field just behind the set header,
      // so it passes only when it has no content.
      if (at + length - field >= 4) return out;  // only one record per set expected here
      for (; field < at + length; ++field) {
        if (bytes[field] != 0) return out;
      }
    }
    at += length;
  }
  out.well_formed = at == bytes.size();
  return out;
}

}  // namespace

int main() {
  Collector collector;
  const std::wstring port = std::to_wstring(collector.port());
  // Refused calls are numbered as well: this one becomes report 1 in the outcomes read at the end.
  Check(ReporterSeenCallsign(Record({L"CALL", L"K1ABC"}).c_str(), nullptr, 1) != 0,
        "report before start refused");
  Check(ReporterInitialize(L"127.0.0.1", port.c_str()) == 0, "ReporterInitialize returns 0");

  const std::wstring home = Record({L"STATION_CALLSIGN", L"DL1ABC", L"MY_GRIDSQUARE", L"JO62qm",
                                    L"PROGRAMID", L"Spotwright", L"PROGRAMVERSION", L"1.0.0.6"});
  // Differs from home in call and locator, so its report is expected in a datagram with a receiver
  // record of its own.
  const std::wstring portable =
      Record({L"STATION_CALLSIGN", L"DL1ABC/P", L"MY_GRIDSQUARE", L"JO50", L"PROGRAMID",
              L"Spotwright", L"PROGRAMVERSION", L"1.0.0.6"});
  Check(ReporterSeenCallsign(
            Record({L"CALL", L"K1ABC", L"MODE", L"SSTV", L"FREQ", L"14230000"}).c_str(),
            home.c_str(), 1) == 0,
        "first report queued");
  Check(ReporterSeenCallsign(Record({L"CALL", L"K2ABC", L"FREQ", L"14230000"}).c_str(),
                             home.c_str(), 1) != 0,
        "report without MODE refused");
  Check(ReporterSeenCallsign(
            Record({L"CALL", L"K2ABC", L"MODE", L"SSTV", L"FREQ", L"10489540000"}).c_str(),
            portable.c_str(), 1) == 0,
        "second report queued");
  ReporterTickle();

  // Only the stop is timed, on a clock that changes to the system time do not move.
  const auto before = std::chrono::steady_clock::now();
  Check(ReporterUninitialize() == 0, "ReporterUninitialize returns 0");
  Check(std::chrono::steady_clock::now() - before < std::chrono::milliseconds(2500),
        "stop took under 2.5 s");

  Datagram first;
  Datagram second;
  // Both datagrams are read after the stop; until then they wait in the socket's receive buffer.
  Check(collector.Receive(first), "first datagram arrived");
  Check(collector.Receive(second), "second datagram arrived at the stop");
  const Walked a = Walk(first.bytes);
  const Walked b = Walk(second.bytes);
  Check(a.well_formed && b.well_formed, "datagrams well formed");
  Check(a.with_templates && b.with_templates, "templates in the first datagrams");
  // IPFIX counts the data records sent before the datagram. The first datagram holds one receiver
  // and one sender record, so the second starts at 2. The sequence number is at byte 8 of the
  // header and the observation domain at byte 12.
  Check(Number(first.bytes, 8, 4) == 0 && Number(second.bytes, 8, 4) == 2,
        "sequence numbers 0 and 2");
  Check(Number(first.bytes, 12, 4) == Number(second.bytes, 12, 4),
        "one observation domain for the run");
  Check(first.source_port == second.source_port, "one source port for the run");
  Check(a.receiver == "DL1ABC" && a.locator == "JO62qm" && a.software == "Spotwright 1.0.0.6" &&
            a.antenna.empty(),
        "first receiver");
  Check(a.sender == "K1ABC" && a.frequency == 14230000 && a.mode == "SSTV" && a.source == 1,
        "first sender");
  Check(b.receiver == "DL1ABC/P" && b.locator == "JO50", "second receiver");
  Check(b.sender == "K2ABC" && b.frequency == 10489540000u, "second sender, on 10 GHz");

  // What became of the four calls, read through the export the program looks up by name.
  using ReadOutcome = uint32_t(__cdecl*)(PskReportOutcome*);
  // GetModuleHandleW finds the DLL that is already loaded and adds no reference, so there is
  // nothing to free.
  const auto read_outcome = reinterpret_cast<ReadOutcome>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"PSKReporter.dll"), "ReporterReadOutcome")));
  Check(read_outcome != nullptr, "ReporterReadOutcome exported by name");
  if (read_outcome != nullptr) {
    // This call must not use up an outcome either: one lost here would be missing from the
    // comparison below.
    Check(read_outcome(nullptr) == 0, "no outcome into a null pointer");
    // Grouping by report keeps the order of steps within a report but ignores how the steps of
    // different reports interleave.
    std::map<uint32_t, std::string> by_report;  // "state/detail" steps of each report
    std::string seen;
    PskReportOutcome outcome{};
    while (read_outcome(&outcome) == 1) {
      const std::string step =
          std::to_string(outcome.state) + "/" + std::to_string(outcome.detail) + " ";
      by_report[outcome.report] += step;
      seen += std::to_string(outcome.report) + ":" + step;
      Check(outcome.reserved == 0 && outcome.unix_time > 1'600'000'000,
            "outcome reserved 0, time now");
    }
    std::printf("outcomes: %s\n", seen.c_str());
    // 1 refused (not started), 2 queued then sent, 3 refused (no MODE), 4 queued then sent.
    const std::map<uint32_t, std::string> expected{
        {1, "4/1 "}, {2, "1/0 3/0 "}, {3, "4/5 "}, {4, "1/0 3/0 "}};
    // Whole maps are compared, so an unexpected report number or an extra step fails as well.
    Check(by_report == expected, "outcome of every call");
  }
  std::printf("%d datagram bytes, then %d\n", static_cast<int>(first.bytes.size()),
              static_cast<int>(second.bytes.size()));
  // PASS has no conversion in its format, so printf ignores the extra argument.
  std::printf(failures == 0 ? "PASS\n" : "FAILED %d\n", failures);
  return failures == 0 ? 0 : 1;
}
