// The PSK Reporter library's IPFIX encoding. Reports built from fuzzed fields go through the
// record parsing, the send policy and the datagram builder, and every datagram that comes out
// is read back by an independent reader (ipfix_reader.h). Each must be well formed and under the
// size cap, number its records in sequence, carry templates when the collector needs them, and
// take its reports from the head of the queue; a datagram leaves early only when full and never
// late. Repeats within the hour are refused and new callsigns never are; by the end every report
// taken has gone out exactly once, unchanged. Fields may also go to the datagram builder
// directly, unchecked by the record parsing but within the sizes it lets through, with long
// texts cut to 254 bytes.
//
// The input is a small script, one step a line, fields separated by '|':
//   L|call|locator|program id|program version   the local record for the reports that follow
//   R|call|mode|frequency in Hz|flags             one heard station
//   N|count|call prefix|mode|frequency|flags      `count` stations, calls prefix0, prefix1, ...
//   W|seconds                                     time passes, then the library is polled
//   P                                             polled now
//   F                                             everything queued is sent
//   A                                             the collector is reached at a new address: the
//                                                 templates are renewed
//   U                                             the network refuses datagrams from now on, or
//                                                 takes them again (each U switches)
//   D|call|locator|software                       a datagram built directly, for this receiver
//   S|call|mode|frequency|source|time             a sender added to it (a full one goes out first)
// An empty field is left out of its record; a local record that is not usable leaves the last
// one in force, and reports before the first usable one are held until it comes. Everything that
// can go is sent at the end, with the network taking datagrams again.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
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
constexpr std::size_t kMostReports = 600;  // far below the queue's limit, so none is dropped
constexpr std::size_t kMostPerLine = 100;
// The longest texts the record parsing lets through to the builder.
constexpr std::size_t kLongestCallsign = 32;
constexpr std::size_t kLongestLocator = 10;
constexpr std::size_t kLongestText = 254;

class ScriptClock : public psk::Clock {
 public:
  std::int64_t SecondsSinceStart() const override { return now; }
  std::uint32_t UnixSeconds() const override {
    return static_cast<std::uint32_t>(kUnixStart + now);
  }
  std::int64_t now = 0;
};

struct Expected {
  std::optional<fuzz::ReceiverFields> receiver;  // none while held
  fuzz::SenderFields sender;
};

// The longest prefix of valid UTF-8 of at most `bytes` bytes that ends between characters.
std::string CutAtCharacter(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = 0;
  for (std::size_t next = 0; next <= bytes;) {
    end = next;
    if (next == text.size()) break;
    const auto lead = static_cast<unsigned char>(text[next]);
    next += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  return text.substr(0, end);
}

fuzz::SenderFields SenderOf(const psk::HeardStation& station) {
  fuzz::SenderFields sender{CutAtCharacter(station.callsign, kLongestText), std::nullopt,
                            CutAtCharacter(station.mode, kLongestText), station.information_source,
                            station.heard_at};
  if (station.frequency_hz && *station.frequency_hz <= psk::kLargestFrequencyHz) {
    sender.frequency_hz = *station.frequency_hz;
  }
  return sender;
}

fuzz::ReceiverFields ReceiverOf(const psk::Receiver& receiver) {
  return {CutAtCharacter(receiver.callsign, kLongestText),
          CutAtCharacter(receiver.locator, kLongestText),
          CutAtCharacter(receiver.software, kLongestText), ""};
}

// A sender record's bytes: texts with their length byte, frequency, source and time.
std::size_t RecordBytes(const fuzz::SenderFields& sender) {
  return 1 + sender.callsign.size() + (sender.frequency_hz ? psk::kFrequencyBytes : 0) + 1 +
         sender.mode.size() + 1 + 4;
}

fuzz::ReadDatagram ReadOrFail(fuzz::IpfixReader& reader, const psk::Bytes& bytes) {
  try {
    return reader.Read(bytes);
  } catch (const std::runtime_error& error) {
    Require(false, error.what());
  }
  return {};
}

// Checks each datagram the send policy lets go, against what was queued.
class DatagramChecker {
 public:
  explicit DatagramChecker(const ScriptClock& clock) : clock_(clock) {}

  // A report taken; without a receiver it is held, and the next receiver becomes that of every
  // report held so far.
  void Expect(const std::optional<psk::Receiver>& receiver, const psk::HeardStation& station) {
    if (receiver) {
      for (Expected& held : queued_) {
        if (!held.receiver) held.receiver = ReceiverOf(*receiver);
      }
    }
    queued_.push_back(
        {receiver ? std::optional(ReceiverOf(*receiver)) : std::nullopt, SenderOf(station)});
  }

  void Check(const psk::Bytes& bytes) {
    const fuzz::ReadDatagram datagram = ReadOrFail(reader_, bytes);
    const std::int64_t now = clock_.SecondsSinceStart();
    Require(datagram.size <= psk::kMaxDatagramBytes, "a datagram stays under the size cap");
    Require(datagram.export_time == clock_.UnixSeconds(), "the export time is the time of sending");
    Require(datagram.sequence == records_sent_,
            "the sequence number counts the data records sent before");
    Require(datagram.observation_domain == kObservationDomain,
            "the observation domain is the library's");
    // Templates in the first datagrams, then in as many consecutive ones every refresh interval.
    if (template_datagrams_left_ == 0 &&
        now >= templates_renewed_at_ + psk::kTemplateRefreshSeconds) {
      template_datagrams_left_ = psk::kTemplateDatagrams;
      templates_renewed_at_ = now;
    }
    Require(datagram.carries_templates == (template_datagrams_left_ > 0),
            "templates go out exactly when the collector needs them");
    if (datagram.carries_templates) --template_datagrams_left_;

    // The reports at the head of the queue, those with frequency in one set and those without in
    // the other, so in any order among themselves.
    Require(datagram.senders.size() <= queued_.size(), "a datagram sends only what was queued");
    const auto head_end = queued_.begin() + static_cast<std::ptrdiff_t>(datagram.senders.size());
    for (const fuzz::SenderFields& sender : datagram.senders) {
      const auto match = std::find_if(queued_.begin(), head_end, [&](const Expected& expected) {
        return expected.receiver == datagram.receiver && expected.sender == sender &&
               !expected.sender.mode.empty();
      });
      Require(match != head_end,
              "a datagram sends the head of the queue, unchanged, with its receiver");
      match->sender.mode.clear();  // taken: a mode is never empty
    }
    queued_.erase(queued_.begin(), head_end);

    // Before the spacing allows, only a datagram that could not take the next report leaves
    // (a flush aside).
    if (!flushing_ && sent_before_ && now < last_sent_at_ + psk::kSpacingSeconds) {
      Require(!queued_.empty() && queued_.front().receiver == datagram.receiver,
              "a datagram leaves early only with more reports of its receiver waiting");
      // The next record would have grown the datagram by at most its bytes, a set header and padding.
      Require(datagram.size + 4 + 3 + RecordBytes(queued_.front().sender) > psk::kMaxDatagramBytes,
              "a datagram leaves early only when the next report does not fit");
    }
    sent_before_ = true;
    last_sent_at_ = now;
    records_sent_ += static_cast<std::uint32_t>(1 + datagram.senders.size());
  }

  // Every report taken went out but those still held.
  // The collector may not know our templates: they go out in the next few datagrams.
  void TemplatesRenewed() {
    template_datagrams_left_ = psk::kTemplateDatagrams;
    templates_renewed_at_ = clock_.SecondsSinceStart();
  }

  bool AllSent() const {
    return std::all_of(queued_.begin(), queued_.end(),
                       [](const Expected& e) { return !e.receiver; });
  }
  std::size_t Waiting() const { return queued_.size(); }
  void SetFlushing(bool flushing) { flushing_ = flushing; }

  // After a poll: nothing queued is left waiting once the spacing allows a datagram, and the
  // policy names the time of the next one.
  // (While the network refuses datagrams, everything stays queued.)
  void CheckAfterPoll(const psk::SendPolicy& policy, bool network_refuses) const {
    const bool spacing_allows =
        !sent_before_ || clock_.SecondsSinceStart() >= last_sent_at_ + psk::kSpacingSeconds;
    const bool sendable = !queued_.empty() && queued_.front().receiver;
    Require(!sendable || !spacing_allows || network_refuses,
            "a poll sends once the spacing allows");
    const std::optional<std::int64_t> due =
        !sendable
            ? std::nullopt
            : std::optional<std::int64_t>(sent_before_ ? last_sent_at_ + psk::kSpacingSeconds : 0);
    Require(policy.NextDue() == due, "the policy names when the next datagram is due");
  }

 private:
  const ScriptClock& clock_;
  fuzz::IpfixReader reader_;
  std::vector<Expected> queued_;
  std::uint32_t records_sent_ = 0;
  int template_datagrams_left_ = psk::kTemplateDatagrams;
  std::int64_t templates_renewed_at_ = 0;
  bool sent_before_ = false;
  std::int64_t last_sent_at_ = 0;
  bool flushing_ = false;
};

// Datagrams built straight through DatagramBuilder, read back by their own reader.
class DirectDatagrams {
 public:
  void Start(const psk::Receiver& receiver) {
    Finish();
    receiver_ = receiver;
    builder_.emplace(datagrams_ == 0, receiver);
  }

  void Add(const psk::HeardStation& station) {
    if (!builder_) return;
    if (!builder_->TryAdd(station)) {
      const std::size_t size = builder_->Finish(0, 0, 0).size();
      Require(size + 4 + 3 + RecordBytes(SenderOf(station)) > psk::kMaxDatagramBytes,
              "the builder refuses a sender only when it would pass the cap");
      Finish();
      builder_.emplace(false, receiver_);
      Require(builder_->TryAdd(station), "an empty datagram takes any sender");
    }
    senders_.push_back(SenderOf(station));
  }

  void Finish() {
    if (!builder_) return;
    if (builder_->sender_count() > 0) {
      const psk::Bytes bytes = builder_->Finish(1, sequence_, kObservationDomain);
      Require(bytes.size() == builder_->size(), "the builder knows its datagram's size");
      const fuzz::ReadDatagram datagram = ReadOrFail(reader_, bytes);
      Require(datagram.size <= psk::kMaxDatagramBytes, "a built datagram stays under the size cap");
      Require(datagram.sequence == sequence_, "the sequence number is the one given");
      Require(datagram.receiver == ReceiverOf(receiver_),
              "the receiver goes out cut to 254 bytes a text");
      Require(datagram.senders.size() == senders_.size(), "every sender taken goes out");
      for (const fuzz::SenderFields& sender : datagram.senders) {
        const auto match = std::find(senders_.begin(), senders_.end(), sender);
        Require(match != senders_.end(), "a sender goes out as given, texts cut to 254 bytes");
        senders_.erase(match);
      }
      sequence_ += builder_->data_record_count();
      ++datagrams_;
    }
    senders_.clear();
    builder_.reset();
  }

 private:
  fuzz::IpfixReader reader_;
  std::optional<psk::DatagramBuilder> builder_;
  psk::Receiver receiver_;
  std::vector<fuzz::SenderFields> senders_;
  std::uint32_t sequence_ = 0;
  int datagrams_ = 0;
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

std::string TextOf(const std::vector<std::u16string>& fields, std::size_t index,
                   std::size_t longest) {
  return CutAtCharacter(spotwright::ToUtf8(FieldOf(fields, index)), longest);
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
  Script() : policy_(clock_, CheckedSink(), kObservationDomain, outcomes_) {}

  void Run(const std::vector<std::u16string>& lines) {
    for (const std::u16string& line : lines) {
      const std::vector<std::u16string> fields = fuzz::SplitAt(line, u'|');
      const std::u16string& step = fields[0];
      if (step == u"L") {
        if (auto receiver =
                psk::ReceiverFromRecord(Record({{u"STATION_CALLSIGN", FieldOf(fields, 1)},
                                                {u"MY_GRIDSQUARE", FieldOf(fields, 2)},
                                                {u"PROGRAMID", FieldOf(fields, 3)},
                                                {u"PROGRAMVERSION", FieldOf(fields, 4)}}))) {
          receiver_ = std::move(receiver);
        }
      } else if (step == u"A") {
        policy_.RenewTemplates();
        checker_.TemplatesRenewed();
      } else if (step == u"U") {
        network_refuses_ = !network_refuses_;
      } else if (step == u"R") {
        Heard(FieldOf(fields, 1), FieldOf(fields, 2), FieldOf(fields, 3), FieldOf(fields, 4));
      } else if (step == u"N") {
        const std::uint64_t count =
            std::min<std::uint64_t>(NumberOf(FieldOf(fields, 1)).value_or(0), kMostPerLine);
        for (std::uint64_t i = 0; i < count; ++i) {
          Heard(FieldOf(fields, 2) + spotwright::Ascii(std::to_string(i)), FieldOf(fields, 3),
                FieldOf(fields, 4), FieldOf(fields, 5));
        }
      } else if (step == u"W") {
        clock_.now += static_cast<std::int64_t>(
            std::min<std::uint64_t>(NumberOf(FieldOf(fields, 1)).value_or(0), kLongestWait));
        Poll();
      } else if (step == u"P") {
        Poll();
      } else if (step == u"F") {
        Flush();
      } else if (step == u"D") {
        direct_.Start({TextOf(fields, 1, kLongestCallsign), TextOf(fields, 2, kLongestLocator),
                       TextOf(fields, 3, kLongestText)});
      } else if (step == u"S") {
        psk::HeardStation station{
            TextOf(fields, 1, kLongestCallsign), TextOf(fields, 2, 1000),
            NumberOf(FieldOf(fields, 3)),
            static_cast<std::uint8_t>(NumberOf(FieldOf(fields, 4)).value_or(1)),
            static_cast<std::uint32_t>(NumberOf(FieldOf(fields, 5)).value_or(0))};
        if (!station.mode.empty()) direct_.Add(station);
      }
    }
    direct_.Finish();
    network_refuses_ = false;
    Flush();
    Require(policy_.queued() == checker_.Waiting(), "a flush leaves only held reports queued");
    Require(checker_.AllSent(), "every report taken went out, held ones aside");
  }

 private:
  psk::DatagramSink CheckedSink() {
    return [this](const psk::Bytes& datagram) {
      if (network_refuses_) return false;
      checker_.Check(datagram);
      return true;
    };
  }

  void Poll() {
    const bool delivered = policy_.Poll();
    Require(delivered || network_refuses_, "a poll fails only when the network refuses");
    checker_.CheckAfterPoll(policy_, network_refuses_);
  }

  void Flush() {
    checker_.SetFlushing(true);
    policy_.Flush();
    checker_.SetFlushing(false);
  }

  void Heard(const std::u16string& call, const std::u16string& mode,
             const std::u16string& frequency, const std::u16string& flags) {
    if (reports_ >= kMostReports) return;
    std::optional<psk::HeardStation> station = psk::HeardStationFromRecord(
        Record({{u"CALL", call}, {u"MODE", mode}, {u"FREQ", frequency}}));
    const std::optional<std::uint64_t> flag_bits = NumberOf(flags);
    const std::optional<std::uint8_t> source =
        psk::InformationSourceFromFlags(static_cast<std::uint32_t>(flag_bits.value_or(1)));
    if (!station || !source) return;
    station->information_source = *source;
    station->heard_at = clock_.UnixSeconds();

    const psk::Taken outcome =
        policy_.Add(receiver_, *station, static_cast<std::uint32_t>(reports_ + 1));
    const bool taken = outcome != psk::Taken::kRepeated;
    Require(!taken || (outcome == psk::Taken::kHeld) == !receiver_,
            "a report is held exactly while no receiver is known");
    // A callsign not taken within the hour is always new; the same callsign on the same frequency
    // within the hour is always a repeat (other frequencies depend on the band plan).
    const auto last = last_taken_.find(station->callsign);
    const bool call_recent =
        last != last_taken_.end() && clock_.now < last->second + psk::kRepeatWindowSeconds;
    const auto same = last_taken_on_.find({station->callsign, station->frequency_hz});
    const bool repeat =
        same != last_taken_on_.end() && clock_.now < same->second + psk::kRepeatWindowSeconds;
    Require(call_recent || taken, "a callsign not taken within the hour is taken");
    Require(!repeat || !taken, "a callsign on the same frequency within the hour is refused");
    if (!taken) return;
    last_taken_[station->callsign] = clock_.now;
    last_taken_on_[{station->callsign, station->frequency_hz}] = clock_.now;
    checker_.Expect(receiver_, *station);
    ++reports_;
  }

  ScriptClock clock_;
  DatagramChecker checker_{clock_};
  psk::OutcomeLog outcomes_;
  psk::SendPolicy policy_;
  DirectDatagrams direct_;
  std::optional<psk::Receiver> receiver_;
  bool network_refuses_ = false;
  std::size_t reports_ = 0;
  std::map<std::string, std::int64_t> last_taken_;
  std::map<std::pair<std::string, std::optional<std::uint64_t>>, std::int64_t> last_taken_on_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script;
  script.Run(fuzz::SplitLines(fuzz::TextFromBytes(data, size)));
  return 0;
}
