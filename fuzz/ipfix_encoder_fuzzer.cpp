// The PSK Reporter library's IPFIX encoding: reports built from fuzzed fields go through the
// record parsing, the send policy and the datagram builder, and every datagram that comes out
// is read back by an independent reader (ipfix_reader.h). Each must be well formed, stay under
// the size cap, number its records in sequence, carry templates when the collector needs them,
// and, by the end, every report taken must have gone out exactly once, unchanged.
//
// The input is a small script, one step a line, fields separated by '|':
//   L|call|locator|program id|program version   the local record for the reports that follow
//   R|call|mode|frequency in Hz|flags             one heard station
//   N|count|call prefix|mode|frequency|flags      `count` stations, calls prefix0, prefix1, ...
//   W|seconds                                     time passes, then the library is polled
//   P                                             polled now
//   F                                             everything queued is sent
// An empty field is left out of its record. Everything queued is sent at the end.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/text.h"
#include "core/clock.h"
#include "core/datagram_builder.h"
#include "core/report_records.h"
#include "core/send_policy.h"
#include "core/station_values.h"
#include "fuzz_check.h"
#include "fuzz_text.h"
#include "ipfix_reader.h"

namespace {

using spotwright::fuzz::Require;
namespace fuzz = spotwright::fuzz;
namespace psk = spotwright::psk;

constexpr std::uint32_t kObservationDomain = 0x5EED0001;
constexpr std::uint32_t kUnixStart = 1'700'000'000;
constexpr std::int64_t kLongestWait = 1'000'000;
constexpr std::size_t kMostReports = 2'000;  // far below the queue's limit, so none is dropped
constexpr std::size_t kMostPerLine = 300;

class ScriptClock : public psk::Clock {
 public:
  std::int64_t SecondsSinceStart() const override { return now; }
  std::uint32_t UnixSeconds() const override { return static_cast<std::uint32_t>(kUnixStart + now); }
  std::int64_t now = 0;
};

struct Expected {
  fuzz::ReceiverFields receiver;
  fuzz::SenderFields sender;
};

// Checks each datagram as it leaves, against what was queued.
class DatagramChecker {
 public:
  explicit DatagramChecker(const ScriptClock& clock) : clock_(clock) {}

  void Expect(const psk::Receiver& receiver, const psk::HeardStation& station) {
    fuzz::SenderFields sender{station.callsign, std::nullopt, station.mode, station.information_source,
                              station.heard_at};
    if (station.frequency_hz && *station.frequency_hz <= std::numeric_limits<std::uint32_t>::max()) {
      sender.frequency_hz = static_cast<std::uint32_t>(*station.frequency_hz);
    }
    outstanding_.push_back({{receiver.callsign, receiver.locator, receiver.software}, sender});
  }

  void Check(const psk::Bytes& bytes) {
    fuzz::ReadDatagram datagram;
    try {
      datagram = reader_.Read(bytes);
    } catch (const std::runtime_error& error) {
      Require(false, error.what());
    }
    Require(datagram.size <= psk::kMaxDatagramBytes, "a datagram stays under the size cap");
    Require(datagram.export_time == clock_.UnixSeconds(), "the export time is the time of sending");
    Require(datagram.sequence == records_sent_, "the sequence number counts the data records sent before");
    Require(datagram.observation_domain == kObservationDomain, "the observation domain is the library's");
    const bool templates_due = datagrams_ < psk::kTemplateDatagrams ||
                               clock_.SecondsSinceStart() >= templates_at_ + psk::kTemplateRefreshSeconds;
    Require(!templates_due || datagram.carries_templates, "templates go out when the collector needs them");
    if (datagram.carries_templates) templates_at_ = clock_.SecondsSinceStart();

    for (const fuzz::SenderFields& sender : datagram.senders) {
      const auto match = std::find_if(outstanding_.begin(), outstanding_.end(), [&](const Expected& expected) {
        return expected.receiver == datagram.receiver && expected.sender == sender;
      });
      Require(match != outstanding_.end(), "every sender sent is a report taken, with its own receiver");
      outstanding_.erase(match);
    }
    records_sent_ += static_cast<std::uint32_t>(1 + datagram.senders.size());
    ++datagrams_;
  }

  bool AllSent() const { return outstanding_.empty(); }

 private:
  const ScriptClock& clock_;
  fuzz::IpfixReader reader_;
  std::vector<Expected> outstanding_;
  std::uint32_t records_sent_ = 0;
  int datagrams_ = 0;
  std::int64_t templates_at_ = 0;
};

std::u16string Record(const std::vector<std::pair<std::u16string, std::u16string>>& fields) {
  std::u16string record;
  for (const auto& [name, value] : fields) {
    if (value.empty()) continue;
    record += name + u'\0' + value + u'\0';
  }
  return record + u'\0';
}

std::u16string FieldOf(const std::vector<std::u16string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::u16string();
}

std::optional<std::uint64_t> NumberOf(const std::u16string& text) {
  const std::string ascii = spotwright::ToUtf8(text);
  std::uint64_t value = 0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) return std::nullopt;
  return value;
}

class Script {
 public:
  Script() : policy_(clock_, [this](psk::Bytes datagram) { checker_.Check(datagram); }, kObservationDomain) {}

  void Run(const std::vector<std::u16string>& lines) {
    for (const std::u16string& line : lines) {
      const std::vector<std::u16string> fields = fuzz::SplitAt(line, u'|');
      const std::u16string step = fields[0];
      if (step == u"L") {
        receiver_ = psk::ReceiverFromRecord(Record({{u"STATION_CALLSIGN", FieldOf(fields, 1)},
                                                    {u"MY_GRIDSQUARE", FieldOf(fields, 2)},
                                                    {u"PROGRAMID", FieldOf(fields, 3)},
                                                    {u"PROGRAMVERSION", FieldOf(fields, 4)}}));
      } else if (step == u"R") {
        Heard(FieldOf(fields, 1), FieldOf(fields, 2), FieldOf(fields, 3), FieldOf(fields, 4));
      } else if (step == u"N") {
        const std::uint64_t count = std::min<std::uint64_t>(NumberOf(FieldOf(fields, 1)).value_or(0), kMostPerLine);
        for (std::uint64_t i = 0; i < count; ++i) {
          Heard(FieldOf(fields, 2) + spotwright::Ascii(std::to_string(i)), FieldOf(fields, 3), FieldOf(fields, 4),
                FieldOf(fields, 5));
        }
      } else if (step == u"W") {
        clock_.now += static_cast<std::int64_t>(
            std::min<std::uint64_t>(NumberOf(FieldOf(fields, 1)).value_or(0), kLongestWait));
        policy_.Poll();
      } else if (step == u"P") {
        policy_.Poll();
      } else if (step == u"F") {
        policy_.Flush();
      }
    }
    policy_.Flush();
    Require(policy_.queued() == 0, "a flush leaves nothing queued");
    Require(checker_.AllSent(), "every report taken went out");
  }

 private:
  void Heard(const std::u16string& call, const std::u16string& mode, const std::u16string& frequency,
             const std::u16string& flags) {
    if (!receiver_ || reports_ >= kMostReports) return;
    std::optional<psk::HeardStation> station =
        psk::HeardStationFromRecord(Record({{u"CALL", call}, {u"MODE", mode}, {u"FREQ", frequency}}));
    const std::optional<std::uint64_t> flag_bits = NumberOf(flags);
    const std::optional<std::uint8_t> source =
        psk::InformationSourceFromFlags(static_cast<std::uint32_t>(flag_bits.value_or(1)));
    if (!station || !source) return;
    station->information_source = *source;
    station->heard_at = clock_.UnixSeconds();
    if (policy_.Add(*receiver_, *station)) {
      checker_.Expect(*receiver_, *station);
      ++reports_;
    }
  }

  ScriptClock clock_;
  DatagramChecker checker_{clock_};
  psk::SendPolicy policy_;
  std::optional<psk::Receiver> receiver_;
  std::size_t reports_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script;
  script.Run(fuzz::SplitLines(fuzz::TextFromBytes(data, size)));
  return 0;
}
